#include "chart/ui/ValueLabels.h"

#include "chart/ChartData.h"

#include <QAbstractAxis>
#include <QChart>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QXYSeries>

#include <algorithm>

namespace chart {

ValueLabels::ValueLabels(QChart* chart, QXYSeries* series, int decimals)
    : QGraphicsItem(chart), m_chart(chart), m_series(series), m_decimals(decimals),
      m_font(chart->font()) {
    // A point size would be resolved at the device's resolution: 1200 dpi on a printer, while
    // the chart is scaled to the page as a whole.
    m_font.setPixelSize(QFontInfo(m_font).pixelSize());
    setZValue(100); // above the curves
    setAcceptedMouseButtons(Qt::NoButton);
    plotAreaChanged();
}

QRectF ValueLabels::boundingRect() const {
    return m_bounds;
}

void ValueLabels::setOffset(qreal offset) {
    m_offset = offset;
    update();
}

void ValueLabels::plotAreaChanged() {
    prepareGeometryChange();
    m_bounds = m_chart->plotArea();
}

QList<ValueLabels::Label> ValueLabels::labels() const {
    QList<Label> labels;
    if (!m_series->isVisible() || m_bounds.isEmpty())
        return labels;
    const QList<QPointF> points = m_series->points();
    const QPointF low = m_chart->mapToValue(m_bounds.bottomLeft(), m_series);
    const QPointF high = m_chart->mapToValue(m_bounds.topRight(), m_series);
    const auto byX = [](const QPointF& p, double x) { return p.x() < x; };
    const QFontMetricsF metrics(m_font);
    for (auto it = std::lower_bound(points.cbegin(), points.cend(), low.x(), byX);
         it != points.cend() && it->x() <= high.x(); ++it) {
        const QPointF at = m_chart->mapToPosition(*it, m_series);
        if (!m_bounds.contains(at))
            continue; // above or below the values in view
        const QString text = formatChartNumber(it->y(), m_decimals);
        const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        // The whole text stays inside the plot: below its point where there is no room above
        // it, and moved in from the edges where it would still leave the plot (a short plot,
        // a point near a side).
        QRectF box(QPointF(at.x() - size.width() / 2, at.y() - m_offset - size.height()), size);
        if (box.top() < m_bounds.top())
            box.moveTop(at.y() + m_offset);
        box.moveTopLeft(
            QPointF(std::clamp(box.left(), m_bounds.left(),
                               std::max(m_bounds.left(), m_bounds.right() - size.width())),
                    std::clamp(box.top(), m_bounds.top(),
                               std::max(m_bounds.top(), m_bounds.bottom() - size.height()))));
        labels.append({box, text});
    }
    return labels;
}

void ValueLabels::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QList<Label> shown = labels();
    if (shown.isEmpty())
        return;
    painter->save();
    painter->setPen(m_series->color());
    painter->setFont(m_font);
    for (const Label& label : shown)
        painter->drawText(label.box, Qt::AlignCenter, label.text);
    painter->restore();
}

} // namespace chart
