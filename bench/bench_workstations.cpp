// Several workstations on one Firebird server (started by scripts/firebird-server on a free
// loopback port), measured in one run:
//   (a) four headless imports (`quillbox --import`) of S series x V values running at once into
//       one database, against the same four one after another into a fresh one: the
//       throughput ratio serial time / concurrent time (1.0: no worse than serial);
//   (b) the latency from workstation B's commit of a new series to workstation A's series
//       model showing it, through the change event, with N series in the database;
//   (c) the cost of saving an edit as its own committed operation on the embedded database
//       (lock, compare, update, change event, commit), against the bare update statement
//       committed on its own: the durable commit every operation pays (forced writes on).
//
// Usage: bench_workstations [series per import=250] [values per series=1000]
//                           [series for the latency=5000]

#include "BenchDatabase.h"
#include "FirebirdServer.h"
#include "SeriesLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace data;
using namespace bench;

namespace {

constexpr int kImports = 4;

QStringList writeLogs(const QString& folder, int series, int values) {
    QStringList paths;
    for (int i = 0; i < kImports; ++i) {
        const QString path = QStringLiteral("%1/log%2.txt").arg(folder).arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(seriesLog(i * series, series, values));
        paths << path;
    }
    return paths;
}

std::unique_ptr<QProcess> startImport(const QString& log, const QString& database) {
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(QCoreApplication::applicationDirPath() + "/quillbox",
                   {"--import", log, "--database", database});
    return process;
}

void finish(QProcess& process) {
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("an import failed (exit code %d)", process.exitCode());
}

double serialSeconds(const QStringList& logs, const QString& database) {
    QElapsedTimer timer;
    timer.start();
    for (const QString& log : logs)
        finish(*startImport(log, database));
    return timer.elapsed() / 1000.0;
}

double concurrentSeconds(const QStringList& logs, const QString& database) {
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QString& log : logs)
        running.push_back(startImport(log, database));
    for (auto& process : running)
        finish(*process);
    return timer.elapsed() / 1000.0;
}

// Milliseconds from B's commit to A's model holding the new series, median of several.
double latencyMs(const QString& database) {
    DataModule a;
    DataModule b;
    if (!a.openDatabase(database) || !b.openDatabase(database))
        qFatal("cannot open %s", qPrintable(database));
    a.seriesModel().open();
    a.startListening();
    Statement series(b.connection(), kSeriesInsert);
    Statement value(b.connection(), kValueInsert);
    std::vector<double> samples;
    for (int i = 0; i < 9; ++i) {
        QCoreApplication::processEvents();
        storeSeries(b, series, value, 1000);
        const int id = a.seriesModel().allSeries().isEmpty()
                           ? 0
                           : a.seriesModel().allSeries().last().toInt(Series::MEASUREMENTID);
        QElapsedTimer timer;
        timer.start();
        b.commit();
        while (a.seriesModel().allSeries().last().toInt(Series::MEASUREMENTID) == id) {
            if (timer.elapsed() > 30000)
                qFatal("the new series did not arrive");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(samples);
}

// Milliseconds per saved edit (its own committed operation) and per bare update committed.
std::pair<double, double> editMs(const QString& folder) {
    useFolder(folder);
    DataModule dm;
    if (!dm.openDatabase())
        qFatal("cannot open the embedded database");
    fill(dm, 50, 100);
    SeriesModel& model = dm.seriesModel();
    model.open();
    constexpr int kEdits = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kEdits; ++i) {
        model.edit(i % model.rowCount());
        model.setValue(Series::CAPTION1, QStringLiteral("edit %1").arg(i));
        model.post();
    }
    const double committed = timer.nsecsElapsed() / 1e6 / kEdits;
    timer.restart();
    for (int i = 0; i < kEdits; ++i) {
        dm.store().updateSeries(model.row(i % model.rowCount()).toInt(Series::MEASUREMENTID),
                                model.row(i % model.rowCount()));
        dm.connection().commit();
    }
    const double bare = timer.nsecsElapsed() / 1e6 / kEdits;
    return {committed, bare};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int series = args.value(1, "250").toInt();
    const int values = args.value(2, "1000").toInt();
    const int latencySeries = args.value(3, "5000").toInt();
    QTemporaryDir dir;
    useFolder(dir.path());
    support::Folders::setProgramDir(QCoreApplication::applicationDirPath());

    FirebirdServer server(dir.filePath("server"));
    if (!server.start())
        qFatal("%s", qPrintable(server.error()));

    const QStringList logs = writeLogs(dir.path(), series, values);
    const double serial =
        serialSeconds(logs, server.databaseName(server.createDatabase("serial.gdb")));
    const double concurrent =
        concurrentSeconds(logs, server.databaseName(server.createDatabase("concurrent.gdb")));
    std::printf("%d imports of %d series x %d values: one after another %.1f s, at once %.1f s, "
                "throughput ratio %.2f (target >= 1.0)\n",
                kImports, series, values, serial, concurrent, serial / concurrent);

    const QString latencyDatabase = server.databaseName(server.createDatabase("latency.gdb"));
    {
        DataModule filler;
        if (!filler.openDatabase(latencyDatabase))
            qFatal("cannot open %s", qPrintable(latencyDatabase));
        fill(filler, latencySeries, 2); // the series count is what the refresh scans
    }
    std::printf("commit on B to the series on A, %d series in the database: %.1f ms median "
                "(target <= 1000 ms)\n",
                latencySeries, latencyMs(latencyDatabase));
    server.stop();

    const auto [committed, bare] = editMs(dir.filePath("embedded"));
    std::printf("saving an edit (embedded): %.2f ms as its own committed operation, %.2f ms the "
                "bare update committed, ratio %.2f (target <= 20 ms)\n",
                committed, bare, committed / bare);
    return 0;
}
