/*
 * Draws a drying forecast on the chart as a dashed fitted curve, a dotted target line and a bold
 * text at the plot's top right. show, showNeedsTimeAxis and hide set the mode and the stored
 * forecast, then call redraw. redraw samples the curve, records its extent and shows only the
 * legend entries of series that have points. It then calls retranslate, which renames the series,
 * rebuilds the message and moves the text when the message changed.
 */
#include "chart/ui/ForecastOverlay.h"

#include "support/RegionalFormat.h"

#include <QChart>
#include <QDateTime>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QValueAxis>

#include <cmath>

namespace chart {
namespace {

// The count of intervals, not points: the sampling loop yields kCurveSamples + 1 points, both ends
// included.
constexpr int kCurveSamples = 200;
constexpr double kMsecsPerHour = 60 * 60 * 1000.0;
constexpr double kMsecsPerDay = 24 * kMsecsPerHour;
// The curve runs at most this many spans of the readings beyond the last one; a forecast date
// further out is named in the text only, so that the readings keep a readable width.
constexpr double kMaxHorizonSpans = 10;
// Where there is no date to reach, the curve shows the trend over half the readings' span.
constexpr double kTrendSpans = 0.5;
constexpr double kTextMargin = 6;

// Rounds to whole milliseconds because QDateTime takes an integer count.
QDateTime dateTimeAt(double msecs) {
    return QDateTime::fromMSecsSinceEpoch(std::llround(msecs));
}

// Without a forecast date, the curve runs half the readings' span past the last reading: first at
// day 0 and last at day 10 ends at day 15. With a date, it ends at the date plus its uncertainty,
// clamped between the last reading and ten spans beyond it. So a date at day 200 on a 10-day span
// stops at day 110.
double curveEnd(const DryingForecast& forecast) {
    const double span = forecast.lastMsecs - forecast.firstMsecs;
    if (forecast.state != ForecastState::Forecast)
        return forecast.lastMsecs + kTrendSpans * span;
    // An infinite uncertainty adds no margin, so the curve ends at the forecast date itself.
    const double margin = std::isfinite(forecast.uncertaintyMsecs) ? forecast.uncertaintyMsecs : 0;
    return std::clamp(forecast.targetMsecs + margin, forecast.lastMsecs,
                      forecast.lastMsecs + kMaxHorizonSpans * span);
}

} // namespace

ForecastOverlay::ForecastOverlay(QChart* chart, QValueAxis* moistureAxis)
    : QObject(chart), m_chart(chart) {
    m_curve = new QLineSeries(chart);
    m_curve->setObjectName("ForecastCurve");
    m_curve->setPen(QPen(QColor(0, 0, 160), 1.5, Qt::DashLine));
    m_targetLine = new QLineSeries(chart);
    m_targetLine->setObjectName("ForecastTarget");
    m_targetLine->setPen(QPen(QColor(200, 0, 0), 1, Qt::DotLine));
    // The series join the chart before binding to the moisture axis; the horizontal axis is bound
    // later through attachHorizontalAxis.
    for (QLineSeries* series : {m_curve, m_targetLine}) {
        chart->addSeries(series);
        series->attachAxis(moistureAxis);
    }
    m_text = new QGraphicsSimpleTextItem(chart);
    m_text->setZValue(10);
    QFont font = m_text->font();
    font.setBold(true);
    m_text->setFont(font);
    // Leaves both series empty and the text hidden, since the mode starts as Hidden.
    redraw();
}

void ForecastOverlay::attachHorizontalAxis(QAbstractAxis* axis) {
    m_curve->attachAxis(axis);
    m_targetLine->attachAxis(axis);
}

void ForecastOverlay::show(const DryingForecast& forecast, double target, const QString& unit) {
    m_mode = Mode::Shown;
    m_forecast = forecast;
    m_target = target;
    m_unit = unit;
    redraw();
}

void ForecastOverlay::showNeedsTimeAxis() {
    m_mode = Mode::NeedsTimeAxis;
    redraw();
}

void ForecastOverlay::hide() {
    m_mode = Mode::Hidden;
    redraw();
}

QString ForecastOverlay::text() const {
    return m_text->text();
}

void ForecastOverlay::redraw() {
    QList<QPointF> curve;
    QList<QPointF> targetLine;
    // Cleared first, so that the extent is empty whenever nothing is drawn, which is every case
    // except Shown with a curve.
    m_extent.reset();
    if (m_mode == Mode::Shown && m_forecast.hasCurve()) {
        const double from = m_forecast.firstMsecs;
        const double to = curveEnd(m_forecast);
        // Starting at the target keeps the target line inside the reported moisture range.
        ValueRange moisture{m_target, m_target};
        for (int i = 0; i <= kCurveSamples; ++i) {
            // Even spacing from the first reading to the curve's end: with 200 samples, i = 100
            // lands halfway.
            const double x = from + (to - from) * i / kCurveSamples;
            const double y = m_forecast.valueAt(x);
            curve.append(QPointF(x, y));
            moisture = {std::min(moisture.min, y), std::max(moisture.max, y)};
        }
        targetLine = {QPointF(from, m_target), QPointF(to, m_target)};
        m_extent = Extent{{from, to}, moisture};
    }
    m_curve->replace(curve);
    m_targetLine->replace(targetLine);
    for (QLineSeries* series : {m_curve, m_targetLine}) {
        for (QLegendMarker* marker : m_chart->legend()->markers(series))
            marker->setVisible(series->count() > 0);
    }
    // The text also shows in NeedsTimeAxis mode, where message() gives a hint instead of a result.
    m_text->setVisible(m_mode != Mode::Hidden);
    retranslate();
}

void ForecastOverlay::plotAreaChanged() {
    const QRectF plot = m_chart->plotArea();
    const QRectF box = m_text->boundingRect();
    // Puts the text's top right corner kTextMargin pixels inside the plot's top right corner,
    // using the width of the text as it is now.
    m_text->setPos(plot.right() - box.width() - kTextMargin, plot.top() + kTextMargin);
}

void ForecastOverlay::retranslate() {
    m_curve->setName(m_forecast.model == DryingModel::Exponential ? tr("Prognose, exponentiell")
                                                                  : tr("Prognose, linear"));
    m_targetLine->setName(tr("Ziel"));
    const QString now = message();
    // Moves the text only when it changed, because its width decides where it starts.
    if (now != m_text->text()) {
        m_text->setText(now);
        plotAreaChanged();
    }
}

QString ForecastOverlay::valueText(double value) const {
    // One decimal in the current locale, followed by the unit when there is one.
    const QString number = QLocale().toString(value, 'f', 1);
    return m_unit.isEmpty() ? number : number + QLatin1Char(' ') + m_unit;
}

QString ForecastOverlay::message() const {
    switch (m_mode) {
    case Mode::Hidden:
        return {};
    case Mode::NeedsTimeAxis:
        return tr("Die Trocknungsprognose braucht die Zeitachse");
    case Mode::Shown:
        break;
    }
    // Only Shown mode reaches this point; every state except Forecast yields a fixed sentence.
    switch (m_forecast.state) {
    case ForecastState::NotEnoughData:
        return tr("Zu wenige Messwerte für eine Trocknungsprognose");
    case ForecastState::NotDrying:
        return tr("Keine Trocknung erkennbar");
    case ForecastState::TargetReached:
        return tr("Ziel %1 bereits erreicht").arg(valueText(m_target));
    case ForecastState::TargetUnreachable:
        return tr("Ziel %1 wird nicht erreicht (Ausgleichsfeuchte %2)")
            .arg(valueText(m_target), valueText(m_forecast.equilibrium));
    case ForecastState::Forecast:
        break;
    }
    const QDateTime when = dateTimeAt(m_forecast.targetMsecs);
    const double uncertainty = m_forecast.uncertaintyMsecs;
    // An infinite uncertainty has no number to give, so the text only calls the date very
    // uncertain.
    if (!std::isfinite(uncertainty)) {
        return tr("Ziel %1 voraussichtlich am %2 (sehr unsicher)")
            .arg(valueText(m_target), support::formatDate(when.date()));
    }
    // From one day upward the margin is given in rounded whole days, with the date alone. Below a
    // day the time of day is added and hours are rounded with a floor of one, so 20 minutes reads
    // as one hour.
    if (uncertainty >= kMsecsPerDay) {
        return tr("Ziel %1 voraussichtlich am %2 (%3)")
            .arg(valueText(m_target), support::formatDate(when.date()),
                 tr("± %n Tage", nullptr, int(std::lround(uncertainty / kMsecsPerDay))));
    }
    return tr("Ziel %1 voraussichtlich am %2 (%3)")
        .arg(valueText(m_target),
             support::formatDate(when.date()) + QLatin1Char(' ') +
                 QLocale().toString(when.time(), QLocale::ShortFormat),
             tr("± %n Stunden", nullptr,
                std::max(1, int(std::lround(uncertainty / kMsecsPerHour)))));
}

} // namespace chart
