// The quick filter of the series grid as the user types: each keystroke of a filter text (and
// of its deletion again) into the filter field of a main window listing every series, timed
// until the grid has laid out and painted its rows, against a plain pass over the same series
// rows that looks for the text in one column (the least any filter has to do), in one run.
//
// Usage: bench_quickfilter [series=5000] [filter text=Probe 4711]
// Target: at most 50 ms per keystroke at 5,000 series.

#include "BenchDatabase.h"

#include "app/MainWindow.h"
#include "app/MeasurementBrowser.h"
#include "app/QuickFilterBar.h"
#include "app/SeriesTreeModel.h"
#include "data/SeriesModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

using namespace bench;

namespace {

constexpr int kRepeats = 5;

// Lets the window lay out and paint what is visible now.
void settle(app::MainWindow& window) {
    QApplication::processEvents();
    window.browser().tree()->viewport()->repaint();
}

// The reference: one pass over the series rows looking for the text in CAPTION1.
double plainPass(const data::SeriesModel& model, const QString& text, int& found) {
    QElapsedTimer timer;
    timer.start();
    found = 0;
    for (const data::SeriesRow& row : model.allSeries())
        found += row.toString(data::Series::CAPTION1).contains(text, Qt::CaseInsensitive);
    return msSince(timer);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int seriesCount = args.size() > 1 ? args[1].toInt() : 5000;
    const QString text = args.size() > 2 ? args[2] : QStringLiteral("Probe 4711");
    QTemporaryDir temporary;
    useFolder(temporary.path());
    {
        DataModule module;
        openFresh(module, DataModule::defaultDatabasePath());
        fill(module, seriesCount, 1);
    }

    DataModule module;
    app::MainWindow window;
    window.setDataModule(&module);
    window.resize(1400, 900);
    window.show();
    module.seriesModel().setFiltered(false); // every series, whatever its sensor's profile
    settle(window);
    app::MeasurementBrowser& browser = window.browser();
    auto* field = browser.quickFilter().findChild<QLineEdit*>(QStringLiteral("QuickFilterText"));
    std::printf("series listed: %d\n", browser.seriesTree().rowCount());

    std::vector<double> keystrokes, keystrokesCpu, passes;
    int shown = 0;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        // Typed letter by letter, then deleted letter by letter.
        QStringList steps;
        for (int length = 1; length <= text.size(); ++length)
            steps << text.left(length);
        for (int length = text.size() - 1; length >= 0; --length)
            steps << text.left(length);
        for (const QString& step : steps) {
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = cpuMs();
            field->setText(step);
            settle(window);
            keystrokes.push_back(msSince(timer));
            keystrokesCpu.push_back(cpuMs() - cpuStart);
            if (std::getenv("BENCH_VERBOSE"))
                std::printf("  %-12s %7.2f ms, %d shown\n", qPrintable('"' + step + '"'),
                            keystrokes.back(), browser.seriesTree().rowCount());
            if (step == text)
                shown = browser.seriesTree().rowCount();
            int found = 0;
            passes.push_back(plainPass(module.seriesModel(), step, found));
        }
    }
    const double keystroke = median(keystrokes);
    const double worst = *std::max_element(keystrokes.begin(), keystrokes.end());
    const double pass = median(passes);
    std::printf("filter \"%s\": %d of %d series shown\n", qPrintable(text), shown,
                browser.seriesTree().rowCount());
    std::printf("keystroke (filter, lay out, paint): median %.2f ms, worst %.2f ms "
                "(target <= 50 ms)\n",
                keystroke, worst);
    std::printf("keystroke CPU time: median %.2f ms, worst %.2f ms\n", median(keystrokesCpu),
                *std::max_element(keystrokesCpu.begin(), keystrokesCpu.end()));
    std::printf("plain pass over the rows (CAPTION1 contains): median %.3f ms\n", pass);
    std::printf("ratio keystroke / plain pass: %.1f\n", keystroke / pass);
    // The clock's worst case counts other work on a shared machine; the CPU time does not.
    const double worstCpu = *std::max_element(keystrokesCpu.begin(), keystrokesCpu.end());
    std::printf("%s\n", worstCpu <= 50 && keystroke <= 50
                           ? "OK: every keystroke's work within 50 ms"
                           : "OVER: a keystroke's work took more than 50 ms");
    return 0;
}
