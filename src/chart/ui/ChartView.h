#pragma once

#include <QChartView>

namespace chart {

// The chart's view: rubber-band zoom with the left button, wheel zoom about the mouse
// position, and a right click to return to the unzoomed ranges. The zoom arithmetic itself
// belongs to the chart window; the view only reports what the user asked for.
class ChartView : public QChartView {
    Q_OBJECT
public:
    explicit ChartView(QChart* chart, QWidget* parent = nullptr);

signals:
    // percent as in the zoom buttons; anchor as fractions of the plot area (0,0 bottom left).
    void wheelZoomRequested(double percent, QPointF anchor);
    void rubberBandZoomed();
    void zoomResetRequested();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_banding = false;
};

} // namespace chart
