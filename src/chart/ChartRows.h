#pragma once

#include "chart/ChartData.h"

namespace data {
class Connection;
}

namespace chart {

// Reads the value rows of one series, ordered by POS, with just the columns the chart draws,
// and the serial number, caption and material that name the series.
// It neither changes nor refilters the shared value dataset the browser shows.
ChartSeriesData fetchChartSeries(data::Connection& connection, int measurementid);

} // namespace chart
