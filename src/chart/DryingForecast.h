#pragma once

#include <QList>
#include <QPointF>

namespace chart {

// What a drying forecast could say about a series.
enum class ForecastState {
    Forecast,          // the target is reached at targetMsecs
    NotEnoughData,     // fewer than kMinimumReadings readings, or they span too short a time
    NotDrying,         // the moisture does not fall
    TargetReached,     // the fitted curve is at or below the target at the last reading
    TargetUnreachable, // the moisture levels off above the target
};

enum class DryingModel { Exponential, Linear };

// The moisture of a drying material against time, fitted to its readings: an exponential
// approach to an equilibrium m(t) = m_eq + (m0 − m_eq)·exp(−t/τ), or a straight line where
// the readings do not determine such a curve (no bend in them, or its parameters not told
// apart).
struct DryingForecast {
    ForecastState state = ForecastState::NotEnoughData;
    DryingModel model = DryingModel::Linear;
    // The curve: t is msecs since the epoch less originMsecs, in days.
    double originMsecs = 0;
    double equilibrium = 0; // m_eq (exponential) or the value at the origin (linear)
    double amplitude = 0;   // m0 − m_eq (exponential)
    double tauDays = 0;     // τ (exponential)
    double slopePerDay = 0; // linear
    double residualSe = 0;  // residual standard error of the readings about the curve
    double firstMsecs = 0;  // the readings' time span
    double lastMsecs = 0;
    // Where state is Forecast: when the curve reaches the target, and how far that moves when
    // the curve is shifted by ± the spread of a reading about it there (the residual standard
    // error together with the curve's own uncertainty from its fitted parameters); infinite
    // when the curve shifted up never reaches the target.
    double targetMsecs = 0;
    double uncertaintyMsecs = 0;

    bool hasCurve() const { return state != ForecastState::NotEnoughData; }
    double valueAt(double msecs) const;
};

inline constexpr qsizetype kMinimumReadings = 4;
inline constexpr double kMinimumSpanMsecs = 60 * 60 * 1000.0; // one hour
// Larger series are fitted on the means of this many equal runs of readings, which keeps the
// fit's cost independent of the series' length.
inline constexpr qsizetype kMaxFitPoints = 1000;

// The forecast for the readings (msecs since the epoch, moisture) in ascending time order, as
// the time axis' moisture curve holds them (readings without a value left out).
DryingForecast forecastDrying(const QList<QPointF>& readings, double target);

} // namespace chart
