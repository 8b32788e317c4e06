/*
 * A modal dialog that plots one series' moisture on a left axis and its temperature on a right
 * axis, against time or position. load() fetches rows through the loader once per id, builds the
 * curves, swaps the bottom axis and sets automatic ranges. Every later range or plot-area change
 * goes through scheduleRefresh to refreshView, which thins a large series again for the visible
 * range and shows markers and value labels only while few enough points are in view. A timer
 * started on each show applies the startup zoom, whose ranges become the home that resetZoom
 * returns to.
 */
#include "output/ui/ChartForm.h"

#include "output/ChartScale.h"
#include "output/ui/ChartExport.h"
#include "output/ui/ChartView.h"
#include "output/ui/ValueLabels.h"
#include "support/Language.h"
#include "support/RegionalFormat.h"

#include <QApplication>
#include <QChart>
#include <QDateTimeAxis>
#include <QEvent>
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

namespace output::ui {
namespace {

// Zoom percentages for zoomRange: 120 shrinks each span to 0.6 of itself, and 66.666 widens it to
// about 1.667.
constexpr double kZoomIn = 120.0;
constexpr double kZoomOut = 66.666;
// Delay after the dialog is shown before startupZoom runs.
constexpr int kStartupDelayMs = 100;
constexpr int kLabelsAngle = 45; // 315° counter-clockwise, as Qt counts clockwise
constexpr int kTimeTicks = 9;
constexpr int kValueTicks = 8;
constexpr double kMsecsPerSecond = 1000.0;
// Thinning uses at least this many columns, even on a narrow plot.
constexpr int kMinimumColumns = 200;

// A 7 by 7 filled square; the rectangle is shrunk by one pixel so its outline stays inside the
// image.
QImage rectangleMarker(const QColor& color) {
    QImage image(7, 7, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    QPainter painter(&image);
    painter.setPen(color.darker(160));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

QImage diamondMarker(const QColor& color) {
    // The background is transparent, so only the diamond shows around the point.
    QImage image(9, 9, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath diamond;
    // The corners sit at pixel centres of the 9 by 9 image, making a diamond 8 pixels across.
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
    axis->setTickType(QValueAxis::TicksDynamic);
    // Anchored at 0, ticks fall on multiples of the interval, e.g. 0, 5, 10.
    axis->setTickAnchor(0);
    QObject::connect(
        axis, &QValueAxis::rangeChanged, axis, [axis, minimumStep](qreal min, qreal max) {
            // E.g. a range of 0 to 37 gets a step of 5; a minimumStep of 1 keeps the position axis
            // off fractional positions.
            axis->setTickInterval(std::max(minimumStep, niceStep(max - min, kValueTicks)));
        });
}

void setAxisRange(QAbstractAxis* axis, const ValueRange& range) {
    // Time axes carry their range as milliseconds since the epoch, rounded; other axis kinds are
    // left alone.
    if (auto* time = qobject_cast<QDateTimeAxis*>(axis)) {
        time->setRange(QDateTime::fromMSecsSinceEpoch(std::llround(range.min)),
                       QDateTime::fromMSecsSinceEpoch(std::llround(range.max)));
    } else if (auto* value = qobject_cast<QValueAxis*>(axis)) {
        value->setRange(range.min, range.max);
    }
}

} // namespace

TChartForm::TChartForm(ChartRowsLoader loader, int currentSeriesId, QWidget* parent)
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
    m_acClose = addTool("acClose", QStyle::SP_DialogCloseButton);
    m_acPrint = addTool("acPrint", QStyle::SP_FileIcon);
    m_acExport = addTool("acExport", QStyle::SP_DialogSaveButton);
    // Values start off; marks and the time axis start on.
    m_acValues = addTool("acValues", QStyle::SP_FileDialogDetailedView, true, false);
    m_acMarks = addTool("acMarks", QStyle::SP_FileDialogListView, true, true);
    m_acTimeline = addTool("acTimeline", QStyle::SP_BrowserReload, true, true);
    m_acZoomIn = addTool("acZoomIn", QStyle::SP_ArrowUp);
    m_acZoomOut = addTool("acZoomOut", QStyle::SP_ArrowDown);
    column->addWidget(m_toolBar);

    buildChart();
    column->addWidget(m_view, 1);

    connect(m_acClose, &QAction::triggered, this, &QDialog::close);
    connect(m_acPrint, &QAction::triggered, this, &TChartForm::printChart);
    connect(m_acExport, &QAction::triggered, this, &TChartForm::exportChart);
    connect(m_acValues, &QAction::toggled, this, &TChartForm::updateDecorations);
    connect(m_acMarks, &QAction::toggled, this, &TChartForm::updateDecorations);
    // Toggling the time axis reloads the series with the other bottom axis, reusing the cached
    // rows.
    connect(m_acTimeline, &QAction::toggled, this, [this](bool down) {
        if (down)
            loadTime();
        else
            loadPos();
    });
    connect(m_acZoomIn, &QAction::triggered, this, [this] { zoomChart(kZoomIn); });
    connect(m_acZoomOut, &QAction::triggered, this, [this] { zoomChart(kZoomOut); });

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName("Timer1");
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(kStartupDelayMs);
    // Single shot, started again from each showEvent.
    connect(m_timer1, &QTimer::timeout, this, &TChartForm::startupZoom);

    // Runs after every action and series exists, because it sets their texts.
    retranslate();
    refreshView();
}

QAction* TChartForm::addTool(const char* name, QStyle::StandardPixmap icon, bool checkable,
                             bool checked) {
    QAction* action = m_toolBar->addAction(style()->standardIcon(icon), QString());
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    action->setChecked(checked);
    return action;
}

void TChartForm::buildChart() {
    m_chart = new QChart;
    m_chart->setObjectName("Chart1");
    m_chart->setMargins(QMargins(20, 15, 20, 15));
    m_chart->setBackgroundRoundness(0);
    m_chart->setDropShadowEnabled(false);
    m_chart->setLocalizeNumbers(true);
    m_chart->legend()->setAlignment(Qt::AlignBottom);

    // The chart is the parent of both series, so they are deleted with it.
    m_series1 = new QLineSeries(m_chart);
    m_series1->setObjectName("Series1");
    m_series2 = new QLineSeries(m_chart);
    m_series2->setObjectName("Series2");
    m_chart->addSeries(m_series1);
    m_chart->addSeries(m_series2);
    // Moisture is blue; temperature keeps the colour the chart's palette gave it.
    QPen moisturePen(Qt::blue, 1);
    m_series1->setPen(moisturePen);
    QPen temperaturePen = m_series2->pen();
    temperaturePen.setWidthF(1);
    m_series2->setPen(temperaturePen);
    // Made after the pens are set, so each marker takes its line's colour.
    m_marker1 = rectangleMarker(m_series1->color());
    m_marker2 = diamondMarker(m_series2->color());
    // Light markers are drawn at the marker size, not at the image's own.
    m_series1->setMarkerSize(m_marker1.width());
    m_series2->setMarkerSize(m_marker2.width());

    // Axis labels "#,##0.00" on the left and "#,##0.0" on the right, grouped and with the
    // decimal separator of the user's regional format (localized numbers).
    m_axisLeft = new QValueAxis;
    m_axisLeft->setLabelFormat("%.2f");
    m_axisLeft->setTitleBrush(m_series1->color());
    followRangeWithTicks(m_axisLeft, 0);
    m_axisRight = new QValueAxis;
    m_axisRight->setLabelFormat("%.1f");
    m_axisRight->setTitleBrush(m_series2->color());
    m_axisRight->setGridLineVisible(false); // one grid, the left axis', is enough
    followRangeWithTicks(m_axisRight, 0);
    m_chart->addAxis(m_axisLeft, Qt::AlignLeft);
    m_chart->addAxis(m_axisRight, Qt::AlignRight);
    m_series1->attachAxis(m_axisLeft);
    m_series2->attachAxis(m_axisRight);

    m_labels1 = new TValueLabels(m_chart, m_series1, 1);
    m_labels2 = new TValueLabels(m_chart, m_series2, 3);
    // Each label is lifted half a marker plus 2 pixels off its point.
    m_labels1->setOffset(m_marker1.height() / 2.0 + 2);
    m_labels2->setOffset(m_marker2.height() / 2.0 + 2);
    // A new plot area moves the labels and changes the column count used for thinning.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] {
        m_labels1->plotAreaChanged();
        m_labels2->plotAreaChanged();
        scheduleRefresh();
    });
    useHorizontalAxis(ChartXAxis::Time);

    m_view = new TChartView(m_chart, this);
    m_view->setObjectName("Chart1View");
    m_view->setRenderHint(QPainter::Antialiasing);
    // The wheel passes a percentage and an anchor; a rubber band zooms on its own and only marks
    // the view as zoomed.
    connect(m_view, &TChartView::wheelZoomRequested, this, &TChartForm::zoomAll);
    connect(m_view, &TChartView::rubberBandZoomed, this, [this] { m_zoomed = true; });
    connect(m_view, &TChartView::zoomResetRequested, this, &TChartForm::resetZoom);
}

void TChartForm::useHorizontalAxis(ChartXAxis axis) {
    // With no axis yet, isTime is false and the early return is skipped.
    const bool isTime = qobject_cast<QDateTimeAxis*>(m_axisX) != nullptr;
    if (m_axisX && isTime == (axis == ChartXAxis::Time))
        return;
    if (m_axisX) {
        // removeAxis hands ownership back, so the old axis is deleted here.
        m_chart->removeAxis(m_axisX);
        delete m_axisX;
    }
    if (axis == ChartXAxis::Time) {
        auto* time = new QDateTimeAxis;
        time->setFormat(support::dateTimeFormat());
        connect(time, &QDateTimeAxis::rangeChanged, this, &TChartForm::scheduleRefresh);
        m_axisX = time;
    } else {
        auto* position = new QValueAxis;
        position->setLabelFormat("%.0f");
        // The step is at least 1, because positions are whole numbers.
        followRangeWithTicks(position, 1);
        connect(position, &QValueAxis::rangeChanged, this, &TChartForm::scheduleRefresh);
        m_axisX = position;
    }
    m_axisX->setObjectName(axis == ChartXAxis::Time ? "BottomAxisTime" : "BottomAxisPos");
    m_axisX->setLabelsAngle(kLabelsAngle);
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    // Only the bottom axis changes; the series keep their value axes.
    m_series1->attachAxis(m_axisX);
    m_series2->attachAxis(m_axisX);
}

void TChartForm::loadTime() {
    // Only the time view falls back to the window's current series while no id is set.
    if (_measurementid == 0)
        _measurementid = m_currentSeriesId;
    load(ChartXAxis::Time);
}

void TChartForm::loadPos() {
    load(ChartXAxis::Position);
}

void TChartForm::load(ChartXAxis axis) {
    // The rows of the series do not change while the modal window is open; switching the
    // axis redraws them without fetching them again.
    if (m_fetchedId != _measurementid) {
        // Without a loader, the series is shown with no rows.
        m_data = m_loader ? m_loader(_measurementid) : ChartSeriesData{_measurementid, {}};
        m_fetchedId = _measurementid;
    }
    m_axisKind = axis;
    m_curves = buildCurves(m_data, axis);

    // Empty first, so that switching axes and ranges does not lay out the old points again.
    m_series1->clear();
    m_series2->clear();
    useHorizontalAxis(axis);
    updateAxisTitles();
    applyAutomaticRanges();
    // The moisture count decides thinning for both curves; a thinned series stays empty here, and
    // drawCurves fills it from the visible range.
    m_thinned = m_curves.moisture.size() > kMaxDecoratedPoints;
    if (!m_thinned) {
        m_series1->replace(m_curves.moisture);
        m_series2->replace(m_curves.temperature);
    }
    // The automatic ranges serve as home until startupZoom replaces them.
    m_home = currentRanges();
    m_zoomed = false;
    refreshView();
}

void TChartForm::scheduleRefresh() {
    // Qt's own zooming changes the ranges from inside its layout: refresh after it is done.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_refreshPending)
                refreshView();
        },
        Qt::QueuedConnection);
}

void TChartForm::refreshView() {
    // Cleared before drawing, so a queued refresh still waiting finds nothing to do.
    m_refreshPending = false;
    drawCurves();
    updateDecorations();
}

void TChartForm::drawCurves() {
    // A large series is handed to the chart thinned to the points that make a difference on
    // screen; laying out every one of 100,000 points takes Qt a tenth of a second per change.
    if (!m_thinned)
        return;
    // Read before thinning, so the points kept are those of the range now shown.
    const ValueRange x = axisRange(m_axisX);
    const int columns = std::max(kMinimumColumns, int(m_chart->plotArea().width()));
    // E.g. an 800-pixel plot gives 800 columns and a limit of 3,200 points, unless
    // kMaxDecoratedPoints is larger.
    const qsizetype limit = std::max(kMaxDecoratedPoints, qsizetype(4) * columns);
    m_series1->replace(pointsToDraw(m_curves.moisture, x.min, x.max, columns, limit));
    m_series2->replace(pointsToDraw(m_curves.temperature, x.min, x.max, columns, limit));
}

void TChartForm::applyAutomaticRanges() {
    // Without points, the axes keep their current ranges.
    if (m_curves.isEmpty())
        return;
    // The x pad is one second in milliseconds on the time axis and one position otherwise; it is
    // used only when every point has the same x.
    const double xPad = m_axisKind == ChartXAxis::Time ? kMsecsPerSecond : 1.0;
    // A flat moisture or temperature range is widened; any other range is used exactly.
    Ranges ranges{automaticRange(m_curves.xRange, xPad),
                  flatAxisRange(m_curves.moistureRange.min, m_curves.moistureRange.max)
                      .value_or(m_curves.moistureRange),
                  flatAxisRange(m_curves.temperatureRange.min, m_curves.temperatureRange.max)
                      .value_or(m_curves.temperatureRange)};
    setRanges(ranges);
}

TChartForm::Ranges TChartForm::currentRanges() const {
    return {axisRange(m_axisX), axisRange(m_axisLeft), axisRange(m_axisRight)};
}

void TChartForm::setRanges(const Ranges& ranges) {
    setAxisRange(m_axisX, ranges.x);
    setAxisRange(m_axisLeft, ranges.left);
    setAxisRange(m_axisRight, ranges.right);
}

ValueRange TChartForm::axisRange(const QAbstractAxis* axis) {
    if (const auto* time = qobject_cast<const QDateTimeAxis*>(axis))
        return {double(time->min().toMSecsSinceEpoch()), double(time->max().toMSecsSinceEpoch())};
    if (const auto* value = qobject_cast<const QValueAxis*>(axis))
        return {value->min(), value->max()};
    // A null axis or any other kind gives a default ValueRange.
    return {};
}

void TChartForm::zoomChart(double percent) {
    zoomAll(percent, QPointF(0.5, 0.5));
}

void TChartForm::zoomAll(double percent, QPointF anchor) {
    // The anchor is a fraction of each span: 0.25 on a range of 0 to 100 holds 25 in place.
    const auto zoom = [percent](const ValueRange& range, double at) {
        return zoomRange(range, percent, range.min + range.span() * at);
    };
    const Ranges now = currentRanges();
    // The y fraction serves both value axes, so left and right zoom around the same height.
    setRanges({zoom(now.x, anchor.x()), zoom(now.left, anchor.y()), zoom(now.right, anchor.y())});
    m_zoomed = true;
    refreshView();
}

void TChartForm::resetZoom() {
    // Returns to the ranges of the last load or startupZoom.
    setRanges(m_home);
    m_zoomed = false;
    refreshView();
}

void TChartForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each show starts the delay again; startupZoom runs once it ends.
    m_timer1->start();
}

void TChartForm::startupZoom() {
    // Out by 66.666 % and in again by 120 %: every span ends at 1.000008 times its automatic
    // span, which keeps the outermost points off the plot's edges. Both steps are applied at
    // once, as laying out a large series twice shows nothing new.
    const auto twice = [](const ValueRange& range) {
        return zoomRange(zoomRange(range, kZoomOut), kZoomIn);
    };
    const Ranges now = currentRanges();
    setRanges({twice(now.x), twice(now.left), twice(now.right)});
    // Reset now returns to these padded ranges instead of the automatic ones.
    m_home = currentRanges();
    m_zoomed = false;
    refreshView();
}

void TChartForm::updateDecorations() {
    const ValueRange x = axisRange(m_axisX);
    // Only the moisture curve's points in the visible x range are counted, and that count decides
    // for both series.
    const bool readable = pointsInRange(m_curves.moisture, x.min, x.max) <= kMaxDecoratedPoints;
    const bool markers = m_acMarks->isChecked() && readable;
    // The light marker is set only when the wanted state differs from the last one set.
    if (markers != m_markersShown) {
        m_series1->setLightMarker(markers ? m_marker1 : QImage());
        m_series2->setLightMarker(markers ? m_marker2 : QImage());
        m_markersShown = markers;
    }
    const bool labels = m_acValues->isChecked() && readable;
    m_labels1->setVisible(labels);
    m_labels2->setVisible(labels);
    // Hidden labels are not updated.
    if (labels) {
        m_labels1->update();
        m_labels2->update();
    }
    updateTimeTicks();
}

bool TChartForm::valueLabelsShown() const {
    return m_labels1->isVisible();
}

void TChartForm::updateTimeTicks() {
    // The time axis steps by whole seconds at the finest.
    auto* time = qobject_cast<QDateTimeAxis*>(m_axisX);
    if (!time)
        return;
    const double seconds = axisRange(time).span() / kMsecsPerSecond;
    // E.g. a span of 3.4 s gives 4 ticks, 0.5 s gives the minimum of 2, and 8 s or more gives the
    // maximum of 9.
    time->setTickCount(int(std::clamp(std::floor(seconds) + 1, 2.0, double(kTimeTicks))));
}

void TChartForm::updateAxisTitles() {
    QString moisture = support::namedString(QStringLiteral("strHUMAXISCAPTION"));
    QString temperature = support::namedString(QStringLiteral("strTEMPAXISCAPTION"));
    // The first row's units are appended to the captions; without rows the captions stand alone.
    if (!m_data.rows.isEmpty()) {
        moisture += m_data.rows.first().unit;
        temperature += m_data.rows.first().unittemp;
    }
    m_axisLeft->setTitleText(moisture);
    m_axisRight->setTitleText(temperature);
}

void TChartForm::changeEvent(QEvent* event) {
    // The texts are set again when the application language changes.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void TChartForm::retranslate() {
    setWindowTitle(tr("Auswertung"));
    m_chart->setTitle(windowTitle());
    m_series1->setName(tr("Feuchte"));
    m_series2->setName(tr("Temperatur"));
    const struct {
        QAction* action;
        QString caption;
        QString hint;
    } tools[] = {
        {m_acClose, tr("Schließen"), tr("Schließt dieses Fenster")},
        {m_acPrint, tr("Drucken"), tr("Druckt dieses Diagramm")},
        {m_acExport, tr("Export"), tr("Exportiert dieses Diagramm in verschiedene Dateiformate")},
        {m_acValues, tr("Diagrammwerte"), tr("Werte im Diagramm Ein- / Ausblenden")},
        {m_acMarks, tr("Punkte"), tr("Markierungspunkte Ein- / Ausblenden")},
        {m_acTimeline, tr("Zeitachse"), tr("X-Achse als Zeitachse / Sequenz")},
        {m_acZoomIn, QStringLiteral("Zoom +"), QStringLiteral("Zoom +")},
        {m_acZoomOut, QStringLiteral("Zoom -"), QStringLiteral("Zoom -")},
    };
    for (const auto& tool : tools) {
        tool.action->setText(tool.caption);
        tool.action->setToolTip(tool.hint);
        tool.action->setStatusTip(tool.hint);
    }
    // The axis captions are named strings too, so they are read again here.
    updateAxisTitles();
}

void TChartForm::printChart() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { renderChart(*m_view, *target); });
    preview.exec();
}

void TChartForm::exportChart() {
    // The dialog gets the view and the rows already loaded.
    TChartExportDialog dialog(*m_view, m_data, this);
    dialog.exec();
}

} // namespace output::ui
