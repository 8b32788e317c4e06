#pragma once

#include "chart/ChartData.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace chart {

// A value axis is fixed when its values span less than this, so that a flat series does not
// fill the whole plot height with noise.
inline constexpr double kFlatAxisSpan = 5.0;

// The fixed range for an axis whose values lie in [min, max], or none when the span is wide
// enough for automatic scaling.
std::optional<ValueRange> flatAxisRange(double min, double max);

// Zooming by percent moves both ends of the range towards the anchor (the middle unless
// given) by span × (percent − 100) / 100 each: 120 % leaves 60 % of the span, 66.666 %
// widens it to 166.668 %.
ValueRange zoomRange(const ValueRange& range, double percent);
ValueRange zoomRange(const ValueRange& range, double percent, double anchor);

// Automatic scaling leaves this share of the data's span free beyond each end, so that the
// outermost points and their markers lie inside the plot instead of on its frame.
inline constexpr double kAxisMargin = 0.05;

// The range automatic scaling shows for data in `data`: the data's extremes and a margin of
// kAxisMargin of their span on each side, or `pad` on each side when all values are equal (a
// zero span cannot be drawn).
ValueRange automaticRange(const ValueRange& data, double pad);

// The window on the other horizontal axis (time or position) that shows the readings `window`
// shows on this one. `places` holds each reading's place on this axis (x) and on the other (y),
// in ascending order of x. Each end of the window follows the line through the readings;
// beyond the first and the last reading it goes on at `outsideScale` units of the other axis
// per unit of this one. Where the two axes order the readings differently, the window spans
// the readings in view. None without readings, or where that span is empty.
std::optional<ValueRange> matchingWindow(const QList<QPointF>& places, const ValueRange& window,
                                         double outsideScale);

// A round step (1, 2 or 5 times a power of ten) that cuts `span` into about `parts` parts.
double niceStep(double span, int parts);

// A step between the labels of a time axis: `count` whole units of the local calendar.
struct TimeStep {
    enum Unit { Second, Minute, Hour, Day, Week, Month, Year };
    Unit unit = Second;
    int count = 1;
    // The step's nominal length (a month as 30 days, a year as 365).
    double msecs() const;
    bool operator==(const TimeStep&) const = default;
};

// Where a time axis over `msecs` (msecs since the epoch) puts its labels: at round local
// instants (whole seconds, minutes, 5, 10, 15 or 30 minutes, hours, 3, 6 or 12 hours,
// midnights, starts of weeks in the regional format, of months or of years), of the finest
// step that gives at most `maxTicks` of them inside the range.
struct TimeTicks {
    TimeStep step;
    QList<double> msecs;
};
TimeTicks roundTimeTicks(const ValueRange& msecs, int maxTicks);

// The label format (a QDateTime pattern of the user's regional format) of a time axis over
// `msecs` (msecs since the epoch) with labels `stepMsecs` apart, as fine as the step needs:
// the time with seconds while labels lie less than a minute apart, hours and minutes while
// less than a day, the date alone beyond; the date joins the time when the range leaves one
// day.
QString timeAxisFormat(const ValueRange& msecs, double stepMsecs);

} // namespace chart
