#pragma once

#include "chart/ObjectVisits.h"
#include "chart/ui/ChartWindow.h"

#include <QList>
#include <QVariant>

#include <functional>

namespace chart {

// What the measurement browser does around the chart window: remember and restore its
// position, and stop following the datasets while the window is open.
struct ChartBrowserSteps {
    std::function<QVariant()> bookmark;
    std::function<void()> detach;
    // Re-attach the master view, return to the bookmark, collapse the detail rows and switch
    // off deleting in the detail view.
    std::function<void(const QVariant& bookmark)> restore;
};

// The caption and material of each of the given series.
using SeriesObjectsLoader = std::function<QList<SeriesObject>(const QList<int>& ids)>;

// Opens the chart window modally for the series under the browser's cursor, when the master
// view has at least one selected row; otherwise no window opens. Where selected series share
// the object of the charted one, the window offers the forecast over all of them. The browser
// is restored in every case. Returns whether a window was shown.
bool showChart(QWidget* owner, int currentSeriesId, const QList<int>& selectedSeriesIds,
               const ChartRowsLoader& loader, const ChartBrowserSteps& browser = {},
               const SeriesObjectsLoader& objects = {});

} // namespace chart
