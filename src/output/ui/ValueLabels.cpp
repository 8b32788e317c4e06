/*
 * Draws each point's y value as text above the point of one chart series, clipped to the chart's
 * plot area. The item keeps the plot area as its bounding rect, so plotAreaChanged must run
 * whenever the plot area moves or resizes. paint maps the plot area's corners back to values and
 * draws only the points whose x lies between them.
 */
#include "output/ui/ValueLabels.h"

#include "output/ChartData.h"

#include <QAbstractAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QPainter>
#include <QXYSeries>

namespace output::ui {

ValueLabels::ValueLabels(QChart* chart, QXYSeries* series, int decimals)
    : QGraphicsItem(chart), m_chart(chart), m_series(series), m_decimals(decimals) {
    setZValue(100); // above the curves
    setAcceptedMouseButtons(Qt::NoButton);
    // Sets the bounds at construction, so the first paint already has the plot area.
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

void ValueLabels::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!m_series->isVisible() || m_bounds.isEmpty())
        return;
    const QList<QPointF> points = m_series->points();
    const QPointF low = m_chart->mapToValue(m_bounds.bottomLeft(), m_series);
    const QPointF high = m_chart->mapToValue(m_bounds.topRight(), m_series);
    const auto byX = [](const QPointF& p, double x) { return p.x() < x; };
    // lower_bound needs the points ordered by x; it finds the first point at or right of the
    // visible left edge, and the loop stops past the right edge.
    auto it = std::lower_bound(points.cbegin(), points.cend(), low.x(), byX);

    painter->save();
    painter->setClipRect(m_bounds);
    painter->setPen(m_series->color());
    const QFontMetricsF metrics(painter->font());
    for (; it != points.cend() && it->x() <= high.x(); ++it) {
        const QString text = formatChartNumber(it->y(), m_decimals);
        const QPointF at = m_chart->mapToPosition(*it, m_series);
        const qreal width = metrics.horizontalAdvance(text);
        // Centres the text on the point. With a width of 20 at x 100, drawing starts at x 90. The
        // baseline is raised by the offset plus the descent, so descenders stay above the gap.
        painter->drawText(QPointF(at.x() - width / 2, at.y() - m_offset - metrics.descent()), text);
    }
    painter->restore();
}

} // namespace output::ui
