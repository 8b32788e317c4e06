/*
 * Opens the chart window for the series under the browser's cursor and keeps the browser's
 * position across the call. BrowserRestorer takes a bookmark when it is built and hands it to
 * restore when it is destroyed, so an early return and an exception both restore the browser.
 */
#include "chart/ui/ShowChart.h"

namespace chart {
namespace {

// Restores the browser when the opening ends, also by an exception.
class BrowserRestorer {
public:
    explicit BrowserRestorer(const ChartBrowserSteps& browser)
        : m_browser(browser), m_bookmark(browser.bookmark ? browser.bookmark() : QVariant()) {}
    ~BrowserRestorer() {
        if (m_browser.restore)
            m_browser.restore(m_bookmark);
    }
    BrowserRestorer(const BrowserRestorer&) = delete;
    BrowserRestorer& operator=(const BrowserRestorer&) = delete;

private:
    const ChartBrowserSteps& m_browser;
    QVariant m_bookmark;
};

} // namespace

bool showChart(QWidget* owner, int currentSeriesId, const QList<int>& selectedSeriesIds,
               const ChartRowsLoader& loader, const ChartBrowserSteps& browser,
               const SeriesObjectsLoader& objects) {
    // Built first, so the bookmark is taken before anything loads and every exit below restores
    // the browser.
    BrowserRestorer restorer(browser);
    if (selectedSeriesIds.isEmpty() || currentSeriesId == 0)
        return false;
    ChartWindow form(loader, currentSeriesId, owner);
    form.loadTime();
    // Only the selected series other than the charted one are checked for sharing its caption and
    // material.
    QList<int> others = selectedSeriesIds;
    others.removeAll(currentSeriesId);
    if (objects && !others.isEmpty()) {
        const ChartSeriesData& charted = form.data();
        form.offerObjectForecast(sameObjectSeries(
            {currentSeriesId, charted.caption, charted.material}, objects(others)));
    }
    // The browser detaches only after the window has loaded, just before the modal loop.
    if (browser.detach)
        browser.detach();
    form.exec();
    return true;
}

} // namespace chart
