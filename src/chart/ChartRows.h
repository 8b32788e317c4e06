#pragma once

#include "chart/ChartData.h"
#include "chart/ObjectVisits.h"

namespace data {
class Connection;
}

namespace chart {

// Reads the value rows of one series, ordered by POS, with just the columns the chart draws,
// and the serial number, caption and material that name the series.
// It neither changes nor refilters the shared value dataset the browser shows.
ChartSeriesData fetchChartSeries(data::Connection& connection, int measurementid);

// The caption and material of each of the series that the database holds, in the order asked.
QList<SeriesObject> fetchSeriesObjects(data::Connection& connection, const QList<int>& ids);

} // namespace chart
