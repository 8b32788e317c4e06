/*
 * Finds the series measured on the same object as a charted one, and reduces each visit (one
 * series) to a single point for the object's curve. Objects are matched by trimmed caption and
 * material only. Each visit's moisture readings come from its time-axis curve built by
 * buildCurves.
 */
#include "chart/ObjectVisits.h"

#include <algorithm>

namespace chart {
namespace {

// The measurement ids are not compared, so the charted series matches its own entry among the
// candidates.
bool sameObject(const SeriesObject& a, const SeriesObject& b) {
    return a.caption.trimmed() == b.caption.trimmed() &&
           a.material.trimmed() == b.material.trimmed();
}

} // namespace

QList<int> sameObjectSeries(const SeriesObject& charted, const QList<SeriesObject>& candidates) {
    if (charted.caption.trimmed().isEmpty())
        return {};
    // The charted id goes in first so it counts even when the candidates lack it. The contains
    // check keeps its own entry, or any repeated id, from being added twice.
    QList<int> ids{charted.measurementId};
    for (const SeriesObject& candidate : candidates) {
        if (sameObject(charted, candidate) && !ids.contains(candidate.measurementId))
            ids.append(candidate.measurementId);
    }
    // A single id is the charted series alone, which shares its object with nothing.
    if (ids.size() < 2)
        return {};
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<QPointF> visitMeans(const QList<ChartSeriesData>& visits) {
    QList<QPointF> means;
    for (const ChartSeriesData& visit : visits) {
        const QList<QPointF> readings = buildCurves(visit, ChartXAxis::Time).moisture;
        if (readings.isEmpty())
            continue;
        // Times are summed from the first reading on, which keeps the sum exact to the msec.
        const double first = readings.first().x();
        double time = 0;
        double moisture = 0;
        for (const QPointF& reading : readings) {
            time += reading.x() - first;
            moisture += reading.y();
        }
        const double count = double(readings.size());
        means.append(QPointF(first + time / count, moisture / count));
    }
    // Visits may arrive in any order. Sorting by each visit's mean time makes the curve ascend in
    // time.
    std::sort(means.begin(), means.end(),
              [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    return means;
}

} // namespace chart
