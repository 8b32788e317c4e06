// The import on the worker thread against the same import on the calling thread. Generates a
// marked-format log text of N automatic series of M readings and imports it, each time into a
// fresh embedded database made from the template:
//   (a) on the calling thread, as the headless import did before it had a worker;
//   (b) through the background import, while the calling thread runs its event loop as the
//       window does: a 10 ms timer probes the loop, and committed series are read into the
//       series list as the window reads them (one refresh per 250 ms at most).
// Rounds alternate (a) and (b); the figures are the medians. Prints both times, the ratio
// (b)/(a) (target: at most 1.1) and the longest gap between two probe ticks during (b)
// (target: at most 100 ms).
//
// Usage: bench_worker [series=1000] [readings each=1000] [rounds=3]

#include "AutomaticLog.h"
#include "BenchDatabase.h"
#include "data/DataModule.h"
#include "import/BackgroundImport.h"
#include "import/MeasurementImport.h"
#include "support/Folders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double callingThreadSeconds(const QTemporaryDir& dir, const QString& text, int expected) {
    data::DataModule module;
    bench::openFresh(module, dir.filePath("calling.gdb"));
    importer::MeasurementImport import(module);
    QElapsedTimer clock;
    clock.start();
    import.openSeriesForImport();
    const importer::ImportReport report = import.importText(text);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (report.failed() || report.storedCount() != expected)
        qFatal("import failed: %s", qPrintable(report.error));
    return seconds;
}

struct WorkerRun {
    double seconds = 0;
    qint64 longestGapMs = 0;
};

WorkerRun workerRun(const QTemporaryDir& dir, const QString& text, int expected) {
    data::DataModule module;
    bench::openFresh(module, dir.filePath("worker.gdb"));
    module.seriesModel().setFiltered(true);
    module.seriesModel().open();
    importer::BackgroundImport background(module);

    WorkerRun run;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        run.longestGapMs = std::max(run.longestGapMs, now - lastTick);
        lastTick = now;
    });
    QTimer refresh; // the window's refresh of committed series
    refresh.setSingleShot(true);
    refresh.setInterval(250);
    QObject::connect(&refresh, &QTimer::timeout, [&module] {
        module.commit();
        module.seriesModel().loadNewSeries();
    });
    QObject::connect(&background, &importer::BackgroundImport::seriesCommitted, [&refresh] {
        if (!refresh.isActive())
            refresh.start();
    });
    importer::ImportReport report;
    QEventLoop loop;
    QObject::connect(&background, &importer::BackgroundImport::finished,
                     [&](const importer::ImportReport& finished) {
                         report = finished;
                         loop.quit();
                     });
    clock.start();
    probe.start();
    background.enqueue(text);
    loop.exec();
    run.seconds = clock.nsecsElapsed() / 1e9;
    if (report.failed() || report.storedCount() != expected)
        qFatal("import failed: %s", qPrintable(report.error));
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const auto arg = [&args](int i, int fallback) {
        return args.size() > i ? args[i].toInt() : fallback;
    };
    const int seriesCount = arg(1, 1000);
    const int readings = arg(2, 1000);
    const int rounds = std::max(1, arg(3, 3));

    QTemporaryDir dir;
    support::Folders::setMachineDataDir(dir.path());
    support::Folders::setUserDataDir(dir.path());
    data::Connection::prepareEnvironment();
    const QString text = automaticLog(seriesCount, readings);
    std::printf("%d series of %d readings\n", seriesCount, readings);

    std::vector<double> calling, worker, gaps;
    for (int round = 0; round < rounds; ++round) {
        calling.push_back(callingThreadSeconds(dir, text, seriesCount));
        const WorkerRun run = workerRun(dir, text, seriesCount);
        worker.push_back(run.seconds);
        gaps.push_back(double(run.longestGapMs));
        std::printf("round %d: calling thread %.2f s, worker %.2f s, longest event-loop gap %lld "
                    "ms\n",
                    round + 1, calling.back(), worker.back(),
                    static_cast<long long>(run.longestGapMs));
        std::fflush(stdout);
    }
    std::printf("worker / calling thread (time): %.3f\n", median(worker) / median(calling));
    std::printf("longest event-loop gap (median of rounds): %.0f ms, worst %.0f ms\n",
                median(gaps), *std::max_element(gaps.begin(), gaps.end()));
    return 0;
}
