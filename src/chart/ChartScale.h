#pragma once

#include "chart/ChartData.h"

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

// The range automatic scaling shows for data in `data`: the data's extremes, widened by
// `pad` on each side when all values are equal (a zero span cannot be drawn).
ValueRange automaticRange(const ValueRange& data, double pad);

// A round step (1, 2 or 5 times a power of ten) that cuts `span` into about `parts` parts.
double niceStep(double span, int parts);

// The label format (a QDateTime pattern of the user's regional format) of a time axis over
// `msecs` (msecs since the epoch) with `ticks` labels, as fine as the step between two labels
// needs: the time with seconds while labels lie less than a minute apart, hours and minutes
// while less than a day, the date alone beyond; the date joins the time when the range leaves
// one day.
QString timeAxisFormat(const ValueRange& msecs, int ticks);

} // namespace chart
