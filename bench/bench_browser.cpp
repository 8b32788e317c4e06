// The measurement browser on a large database (default 5,000 series of 1,000 values plus one
// series of 100,000 values), timed in the same run:
//   (a) loading the series model by itself (the reference),
//   (b) the main window from show() until its grid lists the series and has painted them,
//       database opening included; printed as the ratio (b)/(a),
//   (c) the refresh after a new series of 1,000 values has been stored, until the grid lists
//       it (the storing is timed separately),
//   (d) expanding the series of 100,000 values until its first rows are painted, and
//       scrolling its table to the end.
//
// Usage: bench_browser [series=5000] [values per series=1000] [database folder]
//                      [--screenshot FILE]
// A given folder keeps its database, and a later run with the same folder reuses it.

#include "BenchDatabase.h"

#include "app/MainWindow.h"
#include "app/MeasurementBrowser.h"
#include "app/SeriesTreeModel.h"

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

using namespace bench;

namespace {

constexpr int kRepeats = 3;
constexpr int kBigSeries = 100000;

double msSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// Lets the window lay out and paint what is visible now.
void settle(app::MainWindow& window) {
    QApplication::processEvents();
    window.browser().tree()->viewport()->repaint();
}

void prepareDatabase(int seriesCount, int valuesPerSeries) {
    DataModule module;
    const bool existed = QFile::exists(DataModule::defaultDatabasePath());
    if (!module.openDatabase())
        std::exit(1);
    module.reconnect(); // commits the upgrade steps
    if (existed)
        return;
    fill(module, seriesCount, valuesPerSeries);
    Statement series(module.connection(), kSeriesInsert);
    Statement value(module.connection(), kValueInsert);
    storeSeries(module, series, value, kBigSeries);
    module.commit();
}

int biggestSeries(const data::SeriesModel& model) {
    int id = 0;
    int most = -1;
    for (const data::SeriesRow& row : model.allSeries())
        if (row.toInt(data::Series::AVGPOS) > most) {
            most = row.toInt(data::Series::AVGPOS);
            id = row.toInt(data::Series::MEASUREMENTID);
        }
    return id;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList args = application.arguments();
    QString screenshot;
    if (const qsizetype at = args.indexOf("--screenshot"); at > 0 && at + 1 < args.size()) {
        screenshot = args[at + 1];
        args.remove(at, 2);
    }
    const int seriesCount = args.size() > 1 ? args[1].toInt() : 5000;
    const int valuesPerSeries = args.size() > 2 ? args[2].toInt() : 1000;
    QTemporaryDir temporary;
    useFolder(args.size() > 3 ? args[3] : temporary.path());
    prepareDatabase(seriesCount, valuesPerSeries);

    std::vector<double> load, startup;
    int listed = 0;
    for (int i = 0; i < kRepeats; ++i) {
        {
            DataModule module;
            module.openDatabase();
            module.reconnect();
            QElapsedTimer timer;
            timer.start();
            module.seriesModel().open();
            load.push_back(msSince(timer));
        }
        DataModule module;
        app::MainWindow window;
        window.setDataModule(&module);
        QElapsedTimer timer;
        timer.start();
        window.show();
        settle(window);
        startup.push_back(msSince(timer));
        listed = window.browser().seriesTree().rowCount();
        window.close();
    }

    DataModule module;
    app::MainWindow window;
    window.setDataModule(&module);
    window.show();
    settle(window);
    app::MeasurementBrowser& browser = window.browser();

    std::vector<double> storing, refresh;
    Statement series(module.connection(), kSeriesInsert);
    Statement value(module.connection(), kValueInsert);
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        storeSeries(module, series, value, 1000);
        module.commit();
        storing.push_back(msSince(timer));
        timer.restart();
        data::SeriesModel& model = module.seriesModel();
        model.loadNewSeries();
        module.customers().open();
        module.suppliers().open();
        window.setProfileFromSensor(model.allSeries().last().toString(data::Series::SENSOR));
        settle(window);
        refresh.push_back(msSince(timer));
        const int id = model.allSeries().last().toInt(data::Series::MEASUREMENTID);
        if (browser.seriesTree().rowOfSeries(id) < 0)
            std::printf("MISMATCH: new series %d not listed\n", id);
    }

    const int big = biggestSeries(module.seriesModel());
    QElapsedTimer timer;
    timer.start();
    browser.setCurrentSeries(big);
    browser.setExpanded(big, true);
    settle(window);
    const double expand = msSince(timer);
    QTableView* table = browser.valueTable(big);
    const int valueRows = table ? table->model()->rowCount() : 0;
    timer.restart();
    if (table) {
        table->scrollToBottom();
        table->viewport()->repaint();
    }
    const double scroll = msSince(timer);
    browser.setExpanded(big, false);

    std::printf("series listed: %d (%d x %d values, one of %d)\n", listed, seriesCount,
                valuesPerSeries, kBigSeries);
    std::printf("(a) series model load:              %.0f ms (median of %d)\n", median(load),
                kRepeats);
    std::printf("(b) main window usable (grid filled): %.0f ms (median of %d)\n", median(startup),
                kRepeats);
    std::printf("ratio (b)/(a): %.3f (target <= 1.2)\n", median(startup) / median(load));
    std::printf("(c) storing a series of 1000 values: %.1f ms; refresh until listed: %.1f ms "
                "(medians of %d)\n",
                median(storing), median(refresh), kRepeats);
    std::printf("(d) expanding %d values until painted: %.0f ms; scrolling to the end: %.1f ms\n",
                valueRows, expand, scroll);

    if (!screenshot.isEmpty()) {
        browser.focusFirstRow();
        browser.setExpanded(browser.currentSeriesId(), true);
        settle(window);
        window.grab().save(screenshot);
        std::printf("screenshot: %s\n", qPrintable(screenshot));
    }
    window.close();
    return 0;
}
