/*
 * Axis-range arithmetic: widening flat or empty ranges, zooming around an anchor, and choosing
 * round tick steps.
 */
#include "output/ChartScale.h"

#include <cmath>

namespace output {

std::optional<ValueRange> flatAxisRange(double min, double max) {
    if (max - min >= kFlatAxisSpan)
        return std::nullopt;
    return ValueRange{min - kFlatAxisSpan / 2, max + kFlatAxisSpan / 2};
}

ValueRange zoomRange(const ValueRange& range, double percent) {
    return zoomRange(range, percent, (range.min + range.max) / 2);
}

ValueRange zoomRange(const ValueRange& range, double percent, double anchor) {
    // A percent of 120 gives keep 0.6, a narrower view; 66.666 gives about 1.667, a wider one.
    const double keep = 1 - 2 * (percent - 100) / 100;
    return {anchor - (anchor - range.min) * keep, anchor + (range.max - anchor) * keep};
}

ValueRange automaticRange(const ValueRange& data, double pad) {
    if (data.span() > 0)
        return data;
    // A range holding a single value grows by pad on each side.
    return {data.min - pad, data.max + pad};
}

double niceStep(double span, int parts) {
    if (!(span > 0) || parts < 1)
        return 1;
    const double raw = span / parts;
    // E.g. a span of 37 in 8 parts gives raw 4.625 and magnitude 1, and the first factor not below
    // raw is 5.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * magnitude)
            return factor * magnitude;
    }
    return 10 * magnitude;
}

} // namespace output
