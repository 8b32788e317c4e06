/*
 * Turns mouse input on the chart into zoom requests for its owner. Each wheel notch becomes one
 * zoom step anchored at the pointer, and a left drag that starts inside the plot area is left to
 * Qt's rectangle rubber band and reported after Qt has zoomed. A right click asks for a reset, and
 * m_banding carries the press's verdict over to the release.
 */
#include "chart/ui/ChartView.h"

#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>

namespace chart {
namespace {

constexpr double kWheelZoomIn = 120.0;
constexpr double kWheelZoomOut = 66.666;

} // namespace

ChartView::ChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    setRubberBand(QChartView::RectangleRubberBand);
    setCursor(Qt::CrossCursor);
    setToolTip(tr("Ziehen: Bereich vergrößern, Mausrad: Zoom, Rechtsklick: Zoom zurücksetzen"));
    // The zoom rectangle is drawn grey.
    if (auto* band = findChild<QRubberBand*>()) {
        QPalette palette = band->palette();
        palette.setColor(QPalette::Highlight, Qt::gray);
        band->setPalette(palette);
    }
}

void ChartView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    const QRectF plot = chart()->plotArea();
    // An empty plot area would make the anchor below divide by a zero width or height.
    if (steps == 0 || plot.isEmpty()) {
        event->ignore();
        return;
    }
    // Viewport position to scene to chart coordinates, the system plotArea() is given in.
    const QPointF at = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    // Example: plot left 50, width 400, pointer at x 150 gives 0.25.
    const QPointF anchor((at.x() - plot.left()) / plot.width(),
                         (plot.bottom() - at.y()) / plot.height());
    // Only the sign of the delta counts, so each event is one step. Clamping anchors a wheel over
    // the axes or margins at the plot's edge.
    emit wheelZoomRequested(steps > 0 ? kWheelZoomIn : kWheelZoomOut,
                            QPointF(qBound(0.0, anchor.x(), 1.0), qBound(0.0, anchor.y(), 1.0)));
    event->accept();
}

void ChartView::mousePressEvent(QMouseEvent* event) {
    // The press is swallowed so the base class starts nothing; the release does the reset.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    m_banding = event->button() == Qt::LeftButton &&
                chart()->plotArea().contains(chart()->mapFromScene(mapToScene(event->pos())));
    QChartView::mousePressEvent(event);
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // Qt's own right click zooms out one step; a reset is what users of charts expect.
        emit zoomResetRequested();
        event->accept();
        return;
    }
    const auto* band = findChild<QRubberBand*>();
    // A click without a drag leaves no band wider than one pixel and is not reported as a zoom.
    const bool zooming =
        m_banding && band && band->isVisible() && band->width() > 1 && band->height() > 1;
    m_banding = false;
    QChartView::mouseReleaseEvent(event);
    // Emitted after the base class, so Qt's rubber-band zoom has already set the new ranges.
    if (zooming)
        emit rubberBandZoomed();
}

} // namespace chart
