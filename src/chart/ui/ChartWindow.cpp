/*
 * Builds and drives the modal chart dialog. The constructor assembles the tool bar, the chart with
 * two value axes and a swappable horizontal axis, the forecast overlays and their controls; load
 * then fetches the rows once per series, builds curves for the chosen axis, applies automatic
 * ranges and records them as m_home. Every zoom goes through currentRanges and setRanges, with
 * m_zoomed telling whether the view differs from home. Range and plot-area changes funnel into
 * scheduleRefresh, whose single queued refreshView redraws thinned curves and decides markers,
 * labels and time ticks from the points in view.
 */
#include "chart/ui/ChartWindow.h"

#include "chart/ChartScale.h"
#include "chart/DryingTargets.h"
#include "chart/ui/ChartExport.h"
#include "chart/ui/ChartView.h"
#include "chart/ui/CurveLine.h"
#include "chart/ui/ForecastOverlay.h"
#include "chart/ui/ObjectForecast.h"
#include "chart/ui/ValueLabels.h"
#include "support/Language.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace chart {
namespace {

// The same percents as the view's wheel steps, so a button click and a wheel notch zoom alike.
constexpr double kZoomIn = 120.0;
constexpr double kZoomOut = 66.666;
constexpr int kStartupDelayMs = 100;
constexpr int kLabelsAngle = 45; // 315° counter-clockwise, as Qt counts clockwise
// Target tick counts handed to roundTimeTicks and niceStep.
constexpr int kTimeTicks = 9;
constexpr int kValueTicks = 8;
// One second of padding on each side of a time axis.
constexpr double kMsecsPerSecond = 1000.0;
// Even a narrow plot is thinned to at least this many columns.
constexpr int kMinimumColumns = 200;

QImage rectangleMarker(const QColor& color) {
    // A 7×7 filled square. The rectangle is shrunk by one pixel, as a one-pixel pen draws one
    // pixel beyond the right and bottom edges.
    QImage image(7, 7, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    QPainter painter(&image);
    painter.setPen(color.darker(160));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

QImage diamondMarker(const QColor& color) {
    QImage image(9, 9, QImage::Format_ARGB32_Premultiplied);
    // Transparent outside the diamond; half-pixel vertices put the antialiased outline on pixel
    // centres.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath diamond;
    diamond.moveTo(4.5, 0.5);
    diamond.lineTo(8.5, 4.5);
    diamond.lineTo(4.5, 8.5);
    diamond.lineTo(0.5, 4.5);
    diamond.closeSubpath();
    painter.setPen(color.darker(160));
    painter.setBrush(color);
    painter.drawPath(diamond);
    return image;
}

// Keeps the value axis' labels on round numbers for whatever range it shows.
void followRangeWithTicks(QValueAxis* axis, double minimumStep) {
    // Anchored at 0, dynamic ticks fall on multiples of the interval.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    QObject::connect(
        axis, &QValueAxis::rangeChanged, axis, [axis, minimumStep](qreal min, qreal max) {
            // Recomputed on every range change. Where niceStep returns less than minimumStep, the
            // step is minimumStep, which keeps the position axis from fractional ticks.
            axis->setTickInterval(std::max(minimumStep, niceStep(max - min, kValueTicks)));
        });
}

void setAxisRange(QAbstractAxis* axis, const ValueRange& range) {
    // QCategoryAxis derives from QValueAxis, so the time axis is set here too; any other axis type
    // is left unchanged.
    if (auto* value = qobject_cast<QValueAxis*>(axis))
        value->setRange(range.min, range.max);
}

} // namespace

ChartWindow::ChartWindow(ChartRowsLoader loader, int currentSeriesId, QWidget* parent)
    : QDialog(parent), m_loader(std::move(loader)), m_currentSeriesId(currentSeriesId) {
    setObjectName("ChartForm");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(true);
    resize(1000, 680);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName("dxBarManager1Bar1");
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Actions get their captions later in retranslate.
    m_closeAction = addTool("acClose", QStyle::SP_DialogCloseButton);
    m_printAction = addTool("acPrint", QStyle::SP_FileIcon);
    m_exportAction = addTool("acExport", QStyle::SP_DialogSaveButton);
    // Values starts unchecked; marks and timeline start checked.
    m_valuesAction = addTool("acValues", QStyle::SP_FileDialogDetailedView, true, false);
    m_marksAction = addTool("acMarks", QStyle::SP_FileDialogListView, true, true);
    m_timelineAction = addTool("acTimeline", QStyle::SP_BrowserReload, true, true);
    m_zoomInAction = addTool("acZoomIn", QStyle::SP_ArrowUp);
    m_zoomOutAction = addTool("acZoomOut", QStyle::SP_ArrowDown);
    column->addWidget(m_toolBar);

    // buildChart must come before buildForecastControls, which places m_objectForecast's box.
    buildChart();
    column->addWidget(m_view, 1);
    // The forecast's controls below the chart: the tool bar has no room left for them.
    column->addWidget(buildForecastControls());

    connect(m_closeAction, &QAction::triggered, this, &QDialog::close);
    connect(m_printAction, &QAction::triggered, this, &ChartWindow::printChart);
    connect(m_exportAction, &QAction::triggered, this, &ChartWindow::exportChart);
    connect(m_valuesAction, &QAction::toggled, this, &ChartWindow::updateDecorations);
    connect(m_marksAction, &QAction::toggled, this, &ChartWindow::updateDecorations);
    // Checked means a time axis; unchecking switches to positions without fetching the rows again.
    connect(m_timelineAction, &QAction::toggled, this, [this](bool down) {
        if (down)
            loadTime();
        else
            loadPos();
    });
    connect(m_zoomInAction, &QAction::triggered, this, [this] { zoomChart(kZoomIn); });
    connect(m_zoomOutAction, &QAction::triggered, this, [this] { zoomChart(kZoomOut); });
    connect(m_forecastBox, &QCheckBox::toggled, this, &ChartWindow::forecastChanged);
    // Choosing the object's series is asking for their forecast.
    connect(m_objectForecast, &ObjectForecast::chosenChanged, this, [this](bool chosen) {
        // Checking the box emits toggled, which runs forecastChanged, so either branch runs it
        // exactly once.
        if (chosen && !m_forecastBox->isChecked())
            m_forecastBox->setChecked(true);
        else
            forecastChanged();
    });
    connect(m_targetBox, &QDoubleSpinBox::valueChanged, this, [this](double target) {
        // The target is stored per material before the forecast is redrawn.
        DryingTargets::remember(m_data.material, target);
        forecastChanged();
    });

    m_startupTimer = new QTimer(this);
    m_startupTimer->setObjectName("Timer1");
    m_startupTimer->setSingleShot(true);
    // Started anew by each showEvent.
    m_startupTimer->setInterval(kStartupDelayMs);
    connect(m_startupTimer, &QTimer::timeout, this, &ChartWindow::startupZoom);

    // Fills every caption; refreshView then draws the still-empty state.
    retranslate();
    refreshView();
}

ChartWindow::~ChartWindow() = default;

QAction* ChartWindow::addTool(const char* name, QStyle::StandardPixmap icon, bool checkable,
                              bool checked) {
    // Blank text until retranslate; the object name lets the action be found.
    QAction* action = m_toolBar->addAction(style()->standardIcon(icon), QString());
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    action->setChecked(checked);
    return action;
}

void ChartWindow::buildChart() {
    m_chart = new QChart;
    m_chart->setObjectName("Chart1");
    m_chart->setMargins(QMargins(20, 15, 20, 15));
    m_chart->setBackgroundRoundness(0);
    m_chart->setDropShadowEnabled(false);
    m_chart->setLocalizeNumbers(true);
    m_chart->legend()->setAlignment(Qt::AlignBottom);

    m_moistureSeries = new QLineSeries(m_chart);
    m_moistureSeries->setObjectName("Series1");
    m_temperatureSeries = new QLineSeries(m_chart);
    m_temperatureSeries->setObjectName("Series2");
    m_chart->addSeries(m_moistureSeries);
    m_chart->addSeries(m_temperatureSeries);
    // Moisture is blue; temperature keeps the colour the chart's palette gave it.
    QPen moisturePen(Qt::blue, 1);
    // The markers below take their colours from the series, so the pens are set first.
    m_moistureSeries->setPen(moisturePen);
    QPen temperaturePen = m_temperatureSeries->pen();
    temperaturePen.setWidthF(1);
    m_temperatureSeries->setPen(temperaturePen);
    m_moistureMarker = rectangleMarker(m_moistureSeries->color());
    m_temperatureMarker = diamondMarker(m_temperatureSeries->color());
    // Light markers are drawn at the marker size, not at the image's own.
    m_moistureSeries->setMarkerSize(m_moistureMarker.width());
    m_temperatureSeries->setMarkerSize(m_temperatureMarker.width());
    // Owned by the window through unique_ptr, unlike the overlays parented to the chart.
    m_moistureLine = std::make_unique<CurveLine>(m_chart, m_moistureSeries);
    m_temperatureLine = std::make_unique<CurveLine>(m_chart, m_temperatureSeries);

    // Axis labels "#,##0.00" on the left and "#,##0.0" on the right, grouped and with the
    // decimal separator of the user's regional format (localized numbers).
    m_axisLeft = new QValueAxis;
    m_axisLeft->setLabelFormat("%.2f");
    m_axisLeft->setTitleBrush(m_moistureSeries->color());
    followRangeWithTicks(m_axisLeft, 0);
    m_axisRight = new QValueAxis;
    m_axisRight->setLabelFormat("%.1f");
    m_axisRight->setTitleBrush(m_temperatureSeries->color());
    m_axisRight->setGridLineVisible(false); // one grid, the left axis', is enough
    followRangeWithTicks(m_axisRight, 0);
    m_chart->addAxis(m_axisLeft, Qt::AlignLeft);
    m_chart->addAxis(m_axisRight, Qt::AlignRight);
    m_moistureSeries->attachAxis(m_axisLeft);
    m_temperatureSeries->attachAxis(m_axisRight);

    m_moistureLabels = new ValueLabels(m_chart, m_moistureSeries, 1);
    m_temperatureLabels = new ValueLabels(m_chart, m_temperatureSeries, 3);
    // Labels sit clear of the marker: 7/2+2 = 5.5 px for moisture, 9/2+2 = 6.5 px for temperature.
    m_moistureLabels->setOffset(m_moistureMarker.height() / 2.0 + 2);
    m_temperatureLabels->setOffset(m_temperatureMarker.height() / 2.0 + 2);
    // The means first: the forecast's curve is drawn over them and follows them in the legend.
    m_objectForecast = new ObjectForecast(m_chart, m_axisLeft, m_loader, this);
    m_forecast = new ForecastOverlay(m_chart, m_axisLeft);
    // Overlays follow the new geometry. The plot width also sets the thinning columns, so the view
    // is refreshed too.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] {
        m_forecast->plotAreaChanged();
        m_moistureLabels->plotAreaChanged();
        m_temperatureLabels->plotAreaChanged();
        scheduleRefresh();
    });
    // Needs m_forecast and m_objectForecast, which it attaches the axis to.
    useHorizontalAxis(ChartXAxis::Time);

    m_view = new ChartView(m_chart, this);
    m_view->setObjectName("Chart1View");
    m_view->setRenderHint(QPainter::Antialiasing);
    // The rubber band only marks the chart zoomed: Qt has already changed the ranges, and the
    // horizontal axis' rangeChanged schedules the refresh.
    connect(m_view, &ChartView::wheelZoomRequested, this, &ChartWindow::zoomAll);
    connect(m_view, &ChartView::rubberBandZoomed, this, [this] { m_zoomed = true; });
    connect(m_view, &ChartView::zoomResetRequested, this, &ChartWindow::resetZoom);
}

void ChartWindow::useHorizontalAxis(ChartXAxis axis) {
    // A QCategoryAxis is the time axis; any other axis is the position axis.
    const bool isTime = qobject_cast<QCategoryAxis*>(m_axisX) != nullptr;
    // Nothing to do when the wanted kind is already in place.
    if (m_axisX && isTime == (axis == ChartXAxis::Time))
        return;
    if (m_axisX) {
        m_chart->removeAxis(m_axisX);
        // removeAxis leaves the axis to its caller, so it is deleted here.
        delete m_axisX;
    }
    if (axis == ChartXAxis::Time) {
        // Msecs since the epoch, labelled at round instants (updateTimeTicks): a date-time
        // axis can only divide its range into equal parts from its start.
        auto* time = new QCategoryAxis;
        time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        connect(time, &QCategoryAxis::rangeChanged, this, &ChartWindow::scheduleRefresh);
        m_axisX = time;
    } else {
        auto* position = new QValueAxis;
        position->setLabelFormat("%.0f");
        // Positions are whole numbers, so ticks are never finer than 1.
        followRangeWithTicks(position, 1);
        connect(position, &QValueAxis::rangeChanged, this, &ChartWindow::scheduleRefresh);
        m_axisX = position;
    }
    m_axisX->setObjectName(axis == ChartXAxis::Time ? "BottomAxisTime" : "BottomAxisPos");
    m_axisX->setLabelsAngle(kLabelsAngle);
    m_axisX->setTruncateLabels(false); // the label format is chosen to fit instead
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    // Both series, the forecast and the object forecast are attached to each new axis.
    m_moistureSeries->attachAxis(m_axisX);
    m_temperatureSeries->attachAxis(m_axisX);
    m_forecast->attachHorizontalAxis(m_axisX);
    m_objectForecast->attachHorizontalAxis(m_axisX);
}

QWidget* ChartWindow::buildForecastControls() {
    auto* controls = new QWidget(this);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(8, 4, 8, 4);
    m_forecastBox = new QCheckBox(controls);
    m_forecastBox->setObjectName("cbForecast");
    m_targetBox = new QDoubleSpinBox(controls);
    m_targetBox->setObjectName("seForecastTarget");
    // One decimal from 0 to 999.9 in steps of 0.5.
    m_targetBox->setDecimals(1);
    m_targetBox->setRange(0, 999.9);
    m_targetBox->setSingleStep(0.5);
    // The target counts once typed in full, not at every keystroke.
    m_targetBox->setKeyboardTracking(false);
    row->addWidget(m_forecastBox);
    row->addWidget(m_targetBox);
    row->addWidget(m_objectForecast->box());
    row->addStretch(1);
    return controls;
}

void ChartWindow::loadTime() {
    // Zero means no series chosen yet; only loadTime adopts the browser's current one.
    if (m_measurementId == 0)
        m_measurementId = m_currentSeriesId;
    load(ChartXAxis::Time);
}

void ChartWindow::loadPos() {
    load(ChartXAxis::Position);
}

void ChartWindow::load(ChartXAxis axis) {
    // A zoomed chart stays zoomed on the readings in view when the horizontal axis changes.
    const bool keepZoom = m_zoomed && m_fetchedId == m_measurementId && axis != m_axisKind;
    // Both captured before the axis is swapped, in the old axis' units.
    const Ranges zoomed = currentRanges();
    const ValueRange formerHome = m_home.x;
    // The rows of the series do not change while the modal window is open; switching the
    // axis redraws them without fetching them again.
    if (m_fetchedId != m_measurementId) {
        m_data = m_loader ? m_loader(m_measurementId) : ChartSeriesData{m_measurementId, {}};
        m_fetchedId = m_measurementId;
        // Blocked so that setting the stored target neither stores it again nor redraws the
        // forecast.
        const QSignalBlocker quiet(m_targetBox);
        m_targetBox->setValue(DryingTargets::targetFor(m_data.material));
        m_targetBox->setSuffix(m_data.rows.isEmpty() ? QString()
                                                     : QLatin1Char(' ') + m_data.rows.first().unit);
    }
    m_axisKind = axis;
    m_curves = buildCurves(m_data, axis);

    // Empty first, so that switching axes and ranges does not lay out the old points again.
    m_moistureLine->clear();
    m_temperatureLine->clear();
    // Order matters: the axis must exist before titles and forecast, and the forecast's extent
    // feeds the automatic ranges.
    useHorizontalAxis(axis);
    updateAxisTitles();
    updateChartTitle();
    updateForecast();
    applyAutomaticRanges();
    // Up to kMaxDecoratedPoints points are handed over whole; with one more, the curves are set by
    // drawCurves during refreshView.
    m_thinned = m_curves.moisture.size() > kMaxDecoratedPoints;
    if (!m_thinned) {
        m_moistureLine->setPoints(m_curves.moisture, m_curves.breaks);
        m_temperatureLine->setPoints(m_curves.temperature, m_curves.breaks);
    }
    // Home is the plain automatic ranges; the start-up widening happens only from showEvent.
    m_home = currentRanges();
    m_zoomed = false;
    if (keepZoom)
        zoomToSameReadings(zoomed, formerHome);
    refreshView();
}

// The vertical ranges stay; the horizontal window becomes the one that shows the same readings
// on the other axis, the view's share of the whole kept beyond the first and the last reading.
void ChartWindow::zoomToSameReadings(const Ranges& zoomed, const ValueRange& formerHome) {
    // m_axisKind is already the new kind, so the readings are placed on the other one.
    const ChartXAxis former =
        m_axisKind == ChartXAxis::Time ? ChartXAxis::Position : ChartXAxis::Time;
    const std::optional<ValueRange> x = matchingWindow(readingPlaces(m_data, former), zoomed.x,
                                                       m_home.x.span() / formerHome.span());
    // Without a matching window the whole new width is shown, but the vertical zoom stays.
    setRanges({x.value_or(m_home.x), zoomed.left, zoomed.right});
    m_zoomed = true;
}

void ChartWindow::scheduleRefresh() {
    // Qt's own zooming changes the ranges from inside its layout: refresh after it is done.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct refreshView in the meantime clears the flag, making this queued call a
            // no-op.
            if (m_refreshPending)
                refreshView();
        },
        Qt::QueuedConnection);
}

void ChartWindow::refreshView() {
    m_refreshPending = false;
    drawCurves();
    updateDecorations();
}

void ChartWindow::drawCurves() {
    // A large series is handed to the chart thinned to the points that make a difference on
    // screen; laying out every one of 100,000 points takes Qt a tenth of a second per change.
    if (!m_thinned)
        return;
    const ValueRange x = axisRange(m_axisX);
    // Example: plot width 900 gives 900 columns and a limit of 3600; width 150 gives 200 columns
    // and a limit of 2000, as 4×200 is less.
    const int columns = std::max(kMinimumColumns, int(m_chart->plotArea().width()));
    const qsizetype limit = std::max(kMaxDecoratedPoints, qsizetype(4) * columns);
    m_moistureLine->setPoints(pointsToDraw(m_curves.moisture, x.min, x.max, columns, limit),
                              m_curves.breaks);
    m_temperatureLine->setPoints(pointsToDraw(m_curves.temperature, x.min, x.max, columns, limit),
                                 m_curves.breaks);
}

void ChartWindow::offerObjectForecast(const QList<int>& seriesIds) {
    m_objectForecast->offer(seriesIds);
}

void ChartWindow::updateForecast() {
    // Drawn first, as its means are the readings when it is chosen.
    m_objectForecast->draw(m_axisKind);
    const QList<QPointF>& readings =
        m_objectForecast->isChosen() ? m_objectForecast->means() : m_curves.moisture;
    if (!m_forecastBox->isChecked())
        m_forecast->hide();
    else if (m_axisKind != ChartXAxis::Time)
        m_forecast->showNeedsTimeAxis();
    else
        m_forecast->show(forecastDrying(readings, m_targetBox->value()),
                         m_targetBox->value(),
                         m_data.rows.isEmpty() ? QString() : m_data.rows.first().unit);
}

// Showing, hiding or moving the forecast changes what the automatic ranges take in.
void ChartWindow::forecastChanged() {
    updateForecast();
    applyAutomaticRanges();
    // The forecast's extent changed the automatic ranges, so any zoom is dropped and home moves.
    m_home = currentRanges();
    m_zoomed = false;
    refreshView();
}

void ChartWindow::applyAutomaticRanges() {
    // With no curves the ranges stay as they are.
    if (m_curves.isEmpty())
        return;
    const double xPad = m_axisKind == ChartXAxis::Time ? kMsecsPerSecond : 1.0;
    ValueRange x = m_curves.xRange;
    ValueRange moisture = m_curves.moistureRange;
    // The horizontal and moisture ranges widen to take in whichever forecasts are drawn;
    // temperature does not.
    for (const auto& drawn : {m_forecast->extent(), m_objectForecast->extent()}) {
        if (!drawn)
            continue;
        x = {std::min(x.min, drawn->x.min), std::max(x.max, drawn->x.max)};
        moisture = {std::min(moisture.min, drawn->moisture.min),
                    std::max(moisture.max, drawn->moisture.max)};
    }
    const auto valueRange = [](const ValueRange& values) {
        // flatAxisRange's result is used when it has one; otherwise automaticRange pads by half
        // kFlatAxisSpan.
        return flatAxisRange(values.min, values.max)
            .value_or(automaticRange(values, kFlatAxisSpan / 2));
    };
    Ranges ranges{automaticRange(x, xPad), valueRange(moisture),
                  valueRange(m_curves.temperatureRange)};
    setRanges(ranges);
}

ChartWindow::Ranges ChartWindow::currentRanges() const {
    return {axisRange(m_axisX), axisRange(m_axisLeft), axisRange(m_axisRight)};
}

void ChartWindow::setRanges(const Ranges& ranges) {
    setAxisRange(m_axisX, ranges.x);
    setAxisRange(m_axisLeft, ranges.left);
    setAxisRange(m_axisRight, ranges.right);
}

ValueRange ChartWindow::axisRange(const QAbstractAxis* axis) {
    // The time axis is a QValueAxis too, so its range comes back in msecs.
    if (const auto* value = qobject_cast<const QValueAxis*>(axis))
        return {value->min(), value->max()};
    return {};
}

void ChartWindow::zoomChart(double percent) {
    zoomAll(percent, QPointF(0.5, 0.5));
}

void ChartWindow::zoomAll(double percent, QPointF anchor) {
    const auto zoom = [percent](const ValueRange& range, double at) {
        // The anchor fraction becomes a value: x range 0 to 1000 with anchor 0.25 zooms about 250.
        // Both vertical axes share the anchor's y.
        return zoomRange(range, percent, range.min + range.span() * at);
    };
    const Ranges now = currentRanges();
    setRanges({zoom(now.x, anchor.x()), zoom(now.left, anchor.y()), zoom(now.right, anchor.y())});
    m_zoomed = true;
    // The direct refresh also cancels the refresh that the axis' rangeChanged queued.
    refreshView();
}

void ChartWindow::resetZoom() {
    setRanges(m_home);
    m_zoomed = false;
    refreshView();
}

void ChartWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The delay lets the shown window lay out its plot area before the start-up zoom runs.
    m_startupTimer->start();
}

void ChartWindow::startupZoom() {
    // Out by 66.666 % and in again by 120 %: every span ends at 1.000008 times its automatic
    // span, which keeps the outermost points off the plot's edges. Both steps are applied at
    // once, as laying out a large series twice shows nothing new.
    const auto twice = [](const ValueRange& range) {
        return zoomRange(zoomRange(range, kZoomOut), kZoomIn);
    };
    const Ranges now = currentRanges();
    setRanges({twice(now.x), twice(now.left), twice(now.right)});
    // Home is replaced, so a reset returns to these widened ranges.
    m_home = currentRanges();
    m_zoomed = false;
    refreshView();
}

void ChartWindow::updateDecorations() {
    const ValueRange x = axisRange(m_axisX);
    // Counted on the moisture curve alone, whose x values the temperature curve shares.
    const bool readable = pointsInRange(m_curves.moisture, x.min, x.max) <= kMaxDecoratedPoints;
    const bool markers = m_marksAction->isChecked() && readable;
    // Light markers are set only when the state flips; an empty image removes them.
    if (markers != m_markersShown) {
        m_moistureSeries->setLightMarker(markers ? m_moistureMarker : QImage());
        m_temperatureSeries->setLightMarker(markers ? m_temperatureMarker : QImage());
        m_markersShown = markers;
    }
    const bool labels = m_valuesAction->isChecked() && readable;
    m_moistureLabels->setVisible(labels);
    m_temperatureLabels->setVisible(labels);
    // Positions are recomputed only while the labels are visible.
    if (labels) {
        m_moistureLabels->update();
        m_temperatureLabels->update();
    }
    updateTimeTicks();
}

bool ChartWindow::valueLabelsShown() const {
    // Both label sets are shown and hidden together, so one stands for both.
    return m_moistureLabels->isVisible();
}

void ChartWindow::updateTimeTicks() {
    // Each label ends a category at its round instant; the first starts at the axis' minimum.
    auto* time = qobject_cast<QCategoryAxis*>(m_axisX);
    if (!time)
        return;
    const ValueRange range = axisRange(time);
    const TimeTicks ticks = roundTimeTicks(range, kTimeTicks);
    QStringList labels;
    if (!ticks.msecs.isEmpty()) {
        const QString format = timeAxisFormat(range, ticks.step.msecs());
        for (double tick : ticks.msecs)
            labels << QLocale().toString(QDateTime::fromMSecsSinceEpoch(qint64(tick)), format);
    }
    // Rebuilding the categories would lay the axis out again; equal labels and start mean nothing
    // changed.
    if (labels == time->categoriesLabels() && time->startValue() == range.min)
        return; // a relayout after the last change
    for (const QString& label : time->categoriesLabels())
        time->remove(label);
    time->setStartValue(range.min);
    // Labels and ticks have the same count, as the labels are built from ticks.msecs; with no
    // ticks the axis is left without categories.
    for (qsizetype i = 0; i < labels.size(); ++i)
        time->append(labels[i], ticks.msecs[i]);
}

void ChartWindow::updateAxisTitles() {
    QString moisture = support::namedString(QStringLiteral("strHUMAXISCAPTION"));
    QString temperature = support::namedString(QStringLiteral("strTEMPAXISCAPTION"));
    // Without rows the captions stay bare.
    if (!m_data.rows.isEmpty()) {
        moisture += m_data.rows.first().unit;
        temperature += m_data.rows.first().unittemp;
    }
    m_axisLeft->setTitleText(moisture);
    m_axisRight->setTitleText(temperature);
}

// The window's title, then the series shown (serial number, caption, material).
void ChartWindow::updateChartTitle() {
    const QString name = chartSeriesName(m_data);
    // The chart's title is built from windowTitle(), so retranslate sets that first.
    m_chart->setTitle(name.isEmpty() ? windowTitle()
                                     : windowTitle() + QStringLiteral(" – ") + name);
}

void ChartWindow::changeEvent(QEvent* event) {
    // Translated before the base class handles the change.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void ChartWindow::retranslate() {
    setWindowTitle(tr("Auswertung"));
    updateChartTitle();
    m_moistureSeries->setName(tr("Feuchte"));
    m_temperatureSeries->setName(tr("Temperatur"));
    m_forecastBox->setText(tr("Trocknungsprognose"));
    m_forecastBox->setToolTip(tr("Zeigt, wann die Feuchte voraussichtlich das Ziel erreicht"));
    m_targetBox->setPrefix(tr("Ziel") + QLatin1Char(' '));
    m_targetBox->setToolTip(tr("Zielfeuchte der Trocknungsprognose für dieses Material"));
    m_forecast->retranslate();
    m_objectForecast->retranslate();
    // Zoom captions are the same in every language and are not translated.
    const struct {
        QAction* action;
        QString caption;
        QString hint;
    } tools[] = {
        {m_closeAction, tr("Schließen"), tr("Schließt dieses Fenster")},
        {m_printAction, tr("Drucken"), tr("Druckt dieses Diagramm")},
        {m_exportAction, tr("Export"),
         tr("Exportiert dieses Diagramm in verschiedene Dateiformate")},
        {m_valuesAction, tr("Diagrammwerte"), tr("Werte im Diagramm Ein- / Ausblenden")},
        {m_marksAction, tr("Punkte"), tr("Markierungspunkte Ein- / Ausblenden")},
        {m_timelineAction, tr("Zeitachse"), tr("X-Achse als Zeitachse / Sequenz")},
        {m_zoomInAction, QStringLiteral("Zoom +"), QStringLiteral("Zoom +")},
        {m_zoomOutAction, QStringLiteral("Zoom -"), QStringLiteral("Zoom -")},
    };
    for (const auto& tool : tools) {
        tool.action->setText(tool.caption);
        tool.action->setToolTip(tool.hint);
        tool.action->setStatusTip(tool.hint);
    }
    // The unit suffixes are added again after the new captions.
    updateAxisTitles();
}

void ChartWindow::printChart() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for a paint each time it redraws, and each one renders the view onto its
    // printer.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { renderChart(*m_view, *target); });
    preview.exec();
}

void ChartWindow::exportChart() {
    // Exports from the view as shown, together with the fetched rows.
    ChartExportDialog dialog(*m_view, m_data, this);
    dialog.exec();
}

} // namespace chart
