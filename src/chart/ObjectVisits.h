#pragma once

#include "chart/ChartData.h"

#include <QList>
#include <QPointF>
#include <QString>

namespace chart {

// What names the object a series was measured on (a screed, a wall, a timber stack): its
// caption (CAPTION1) and its material (SORTE). Each visit to the object is a series of its own.
struct SeriesObject {
    int measurementId = 0;
    QString caption;
    QString material;
};

// The ids of the series measured on the same object as `charted`, the charted series among
// them: the same caption and the same material, compared as trimmed texts. A blank caption
// names no object. Ascending ids, each once; empty when fewer than two series share the object.
QList<int> sameObjectSeries(const SeriesObject& charted, const QList<SeriesObject>& candidates);

// One point per visit for the object's curve: the mean moisture of the series' readings at
// the mean of their times (msecs since the epoch), which is where a straight line fitted
// through a visit's readings passes, however they are spread over the visit. Readings without
// moisture count for neither mean; a series without any is left out. Ascending time order.
QList<QPointF> visitMeans(const QList<ChartSeriesData>& visits);

} // namespace chart
