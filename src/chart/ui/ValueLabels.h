#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QList>
#include <QRectF>
#include <QString>

class QChart;
class QXYSeries;

namespace chart {

// The value labels ("marks") of one series, drawn above its points inside the plot area in
// the series' colour, with at most `decimals` decimals. Only the points in view are drawn;
// the chart window hides the labels while too many points are in view to read them.
class ValueLabels : public QGraphicsItem {
public:
    ValueLabels(QChart* chart, QXYSeries* series, int decimals);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Distance of the text above its point, in pixels (half the marker height and a gap).
    void setOffset(qreal offset);
    void plotAreaChanged();

    struct Label {
        QRectF box; // in chart coordinates, inside the plot area
        QString text;
    };
    // The labels of the points in view, where they are drawn.
    QList<Label> labels() const;
    // The labels' font: a pixel size, so that a printer or PDF draws it at the size the
    // screen shows, scaled with the rest of the chart.
    const QFont& font() const { return m_font; }

private:
    QChart* m_chart;
    QXYSeries* m_series;
    int m_decimals;
    qreal m_offset = 4;
    QRectF m_bounds;
    QFont m_font;
};

} // namespace chart
