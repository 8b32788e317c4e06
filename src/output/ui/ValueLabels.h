#pragma once

#include <QGraphicsItem>

class QChart;
class QXYSeries;

namespace output::ui {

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

private:
    QChart* m_chart;
    QXYSeries* m_series;
    int m_decimals;
    qreal m_offset = 4;
    QRectF m_bounds;
};

} // namespace output::ui
