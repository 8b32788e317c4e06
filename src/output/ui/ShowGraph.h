#pragma once

#include "output/ui/ChartForm.h"

#include <QVariant>

#include <functional>

namespace output::ui {

// The first selected row of the measurement browser's master view.
struct SelectedSeries {
    int measurementid = 0;
    int rowIndex = 0;
};

// What the measurement browser does around the chart window: remember and restore its
// position, and stop following the datasets while the window is open.
struct ChartBrowserSteps {
    std::function<QVariant()> bookmark;
    std::function<void()> detach;
    // Re-attach the master view, return to the bookmark, collapse the detail rows and switch
    // off deleting in the detail view.
    std::function<void(const QVariant& bookmark)> restore;
};

// Opens the chart window modally for the selected series; without a selection no window
// opens. The browser is restored in every case. Returns whether a window was shown.
bool acShowGraphExecute(QWidget* owner, std::optional<SelectedSeries> selected,
                        const ChartRowsLoader& loader, const ChartBrowserSteps& browser = {});

} // namespace output::ui
