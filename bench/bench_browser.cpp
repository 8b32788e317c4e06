// The measurement browser on a large database (default 5,000 series of 1,000 values plus one
// series of 100,000 values), timed against the clock in one run:
//   (0) the first start on a database without the table of series aggregates: the window
//       usable, then the build of the table (with its progress),
//   (a) opening the database by itself,
//   (b) the main window from show() until its grid lists the series and has painted them,
//       database opening included,
//   (c) the refresh after a new series of 1,000 values has been stored, until the grid lists
//       it (the storing is timed separately),
//   (d) expanding the series of 100,000 values until its first rows are painted, sorting it by
//       moisture (every row read) and by temperature, and scrolling its table to the end; the
//       sorts against reading the series' POS column alone,
//   (e) the aggregates the window shows, compared with a fresh aggregate query,
//   (f) the peak memory of a process that starts the window on the database (a child process).
//
// Usage: bench_browser [series=5000] [values per series=1000] [database folder]
//                      [--screenshot FILE]
// A given folder keeps its database, and a later run with the same folder reuses it.

#include "BenchDatabase.h"

#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "app/MeasurementBrowser.h"
#include "app/SeriesTreeModel.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <cmath>
#include <ctime>

using namespace bench;

namespace {

constexpr int kRepeats = 3;
constexpr int kBigSeries = 100000;

QString loadAverage() {
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 2)
                                          : QStringLiteral("?");
}

// Peak resident memory of this process (VmHWM) in MB.
double peakMemoryMb() {
    QFile file("/proc/self/status");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Lets the window lay out and paint what is visible now.
void settle(app::MainWindow& window) {
    QApplication::processEvents();
    window.browser().tree()->viewport()->repaint();
}

// Stores `count` series of `values` made-up value rows inside the engine (the same rows as
// BenchDatabase's storeSeries, generated in one statement: millions of rows take minutes, not
// an hour, on a busy machine). Their aggregates are left to the first start.
void generateSeries(DataModule& module, int count, int values) {
    module.connection().execute(
        QStringLiteral(
            "execute block as\n"
            "declare s integer = 0; declare p integer; declare id integer; declare t timestamp;\n"
            "begin\n"
            "  rdb$set_context('USER_TRANSACTION', 'SERIESAGGREGATES', 'KEPT');\n"
            "  while (s < %1) do begin\n"
            "    id = gen_id(GEN_MEASUREMENT_ID, 1);\n"
            "    t = dateadd(id hour to timestamp '2020-01-01 08:00');\n"
            "    insert into MEASUREMENT (MEASUREMENTID, CAPTION1, SENSOR, STARTTIME, ENDTIME,\n"
            "      MANLOG, SORTE, SERIENNUMMER) values (:id, 'Probe ' || :id,\n"
            "      decode(mod(:id, 5), 0, 'HM8-WS1', 1, 'HM8-WS2', 2, 'HM8-KL', 3, 'HM8-BMT',\n"
            "      'HM8-ST'), :t, dateadd(%2 * 10 second to :t), 1 + mod(:id, 2), 'Fichte',\n"
            "      '12345');\n"
            "    p = 1;\n"
            "    while (p <= %2) do begin\n"
            "      insert into MEASUREMENTVALUE (MEASUREMENTID, POS, MDATE, MVAL, MTEMP, UNIT,\n"
            "        UNITTEMP, BULK) values (:id, :p, dateadd(:p * 10 second to :t),\n"
            "        5 + floor(rand() * 300) / 10.0, 15 + floor(rand() * 100) / 10.0, '%',\n"
            "        '\u00B0C', iif(mod(:p, 3) = 0, floor(rand() * 500) / 10.0, null));\n"
            "      p = p + 1;\n"
            "    end\n"
            "    s = s + 1;\n"
            "  end\n"
            "end")
            .arg(count)
            .arg(values));
    module.commit();
}

void prepareDatabase(int seriesCount, int valuesPerSeries) {
    DataModule module;
    const bool existed = QFile::exists(DataModule::defaultDatabasePath());
    if (!module.openDatabase())
        std::exit(1);
    module.reconnect(); // commits the upgrade steps
    if (existed)
        return;
    QElapsedTimer timer;
    timer.start();
    generateSeries(module, 1, kBigSeries); // an old long series; the newest are ordinary ones
    for (int done = 0; done < seriesCount; done += 100) {
        generateSeries(module, std::min(100, seriesCount - done), valuesPerSeries);
        std::fprintf(stderr, "\rgenerated %d of %d series", std::min(done + 100, seriesCount),
                     seriesCount);
    }
    std::printf("\ngenerated %d series x %d values and one of %d in %.0f s\n", seriesCount,
                valuesPerSeries, kBigSeries, timer.elapsed() / 1000.0);
}

// Makes the database one from before the table of series aggregates.
void dropAggregates() {
    DataModule module;
    module.openDatabase();
    module.reconnect();
    module.connection().execute("drop trigger SERIESAGGREGATES_STALE");
    module.commit();
    module.connection().execute("drop table SERIESAGGREGATES");
    module.commit();
}

// The aggregates of every series with value rows, computed from the value rows now.
QHash<int, data::SeriesRow> freshAggregates(DataModule& module) {
    QString columns;
    for (int c = data::Series::AVGVAL; c <= data::Series::AVGPOS; ++c)
        columns += QStringLiteral(", %1").arg(QLatin1String(data::Series::names[c]));
    Statement fresh(module.connection(),
                    "select MEASUREMENTID" + columns +
                        " from (select MEASUREMENTID, avg(MVAL) as AVGVAL, min(MVAL) as MINVAL, "
                        "max(MVAL) as MAXVAL, avg(MTEMP) as AVGTEMP, avg(BULK) as AVGBULK, "
                        "avg(ATRO) as AVGATRO, avg(WEIGHT) as AVGWEIGHT, avg(CO2) as AVGCO2, "
                        "avg(HEKTOLITER) as AVGHEKTOLITER, avg(TAUPUNKT) as AVGTAUPUNKT, "
                        "avg(LUFTDRUCK) as AVGLUFTDRUCK, avg(VOC) as AVGVOC, count(POS) as AVGPOS "
                        "from MEASUREMENTVALUE group by MEASUREMENTID)");
    QHash<int, data::SeriesRow> rows;
    fresh.open();
    while (fresh.next()) {
        data::SeriesRow row;
        for (int c = data::Series::AVGVAL; c <= data::Series::AVGPOS; ++c)
            row.setValue(c, fresh.value(1 + c - data::Series::AVGVAL));
        rows.insert(fresh.toInt(0), row);
    }
    fresh.close();
    return rows;
}

bool same(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x == y || std::abs(x - y) <= 1e-12 * std::max(std::abs(x), std::abs(y));
}

// Series listed with aggregates differing from the fresh ones, plus series with value rows
// that are not listed.
int aggregateDifferences(DataModule& module) {
    const QHash<int, data::SeriesRow> fresh = freshAggregates(module);
    int differences = 0;
    for (const data::SeriesRow& row : module.seriesModel().allSeries()) {
        const data::SeriesRow expected = fresh.value(row.toInt(data::Series::MEASUREMENTID));
        for (int c = data::Series::AVGVAL; c <= data::Series::AVGPOS; ++c)
            if (!same(row.value(c), expected.value(c))) {
                ++differences;
                break;
            }
    }
    return differences + int(fresh.size() - module.seriesModel().allSeries().size());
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

// The child process of (f): starts the window on the database and reports its peak memory.
// The child of (f): fails (exit code 1) unless the window opened the database and listed its
// series, so a figure of a window without data never passes.
int reportStartupMemory() {
    DataModule module;
    app::MainWindow window;
    window.setDataModule(&module);
    window.show();
    settle(window);
    const int listed = window.browser().seriesTree().rowCount();
    const bool opened = module.connection().isOpen() && listed > 0;
    std::printf("%.1f %d\n", peakMemoryMb(), listed);
    window.close();
    return opened ? 0 : 1;
}

// (0): the window on a database without the table, then the build until its end.
void firstStart() {
    dropAggregates();
    DataModule module;
    app::MainWindow window;
    window.setDataModule(&module);
    QElapsedTimer timer;
    timer.start();
    window.show();
    settle(window);
    const double usable = msSince(timer);
    data::AggregateBuilder& builder = module.aggregateBuilder();
    int reported = 0;
    QObject::connect(&builder, &data::AggregateBuilder::progress, [&](int done, int total) {
        if (done * 10 / std::max(total, 1) > reported) {
            reported = done * 10 / std::max(total, 1);
            std::printf("    build: %d of %d series after %.1f s (status bar: %s)\n", done, total,
                        msSince(timer) / 1000, qPrintable(window.findChild<app::MainStatusBar*>()->panelText(0)));
        }
    });
    timer.restart();
    while (builder.isRunning())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("(0) first start without the aggregates table: window usable %.0f ms, table "
                "built in %.1f s (%d series listed)\n",
                usable, msSince(timer) / 1000, window.browser().seriesTree().rowCount());
    window.close();
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList args = application.arguments();
    if (args.size() == 3 && args[1] == "--startup-memory") {
        useFolder(args[2]);
        return reportStartupMemory();
    }
    QString screenshot;
    if (const qsizetype at = args.indexOf("--screenshot"); at > 0 && at + 1 < args.size()) {
        screenshot = args[at + 1];
        args.remove(at, 2);
    }
    const int seriesCount = args.size() > 1 ? args[1].toInt() : 5000;
    const int valuesPerSeries = args.size() > 2 ? args[2].toInt() : 1000;
    QTemporaryDir temporary;
    const QString folder = args.size() > 3 ? args[3] : temporary.path();
    useFolder(folder);
    prepareDatabase(seriesCount, valuesPerSeries);
    std::printf("load average at start: %s\n", qPrintable(loadAverage()));

    firstStart();

    std::vector<double> open, startup, startupCpu;
    int listed = 0;
    for (int i = 0; i < kRepeats; ++i) {
        {
            DataModule module;
            QElapsedTimer timer;
            timer.start();
            module.openDatabase();
            module.reconnect();
            open.push_back(msSince(timer));
        }
        DataModule module;
        app::MainWindow window;
        window.setDataModule(&module);
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuMs();
        window.show();
        settle(window);
        startup.push_back(msSince(timer));
        startupCpu.push_back(cpuMs() - cpuStart);
        listed = window.browser().seriesTree().rowCount();
        if (module.aggregateBuilder().isRunning())
            std::printf("MISMATCH: aggregates still being built at start %d\n", i + 1);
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
    double cpuStart = cpuMs();
    browser.setCurrentSeries(big);
    browser.setExpanded(big, true);
    settle(window);
    const double expand = msSince(timer);
    const double expandCpu = cpuMs() - cpuStart;
    QTableView* table = browser.valueTable(big);
    double sortAll = 0;
    double sortAgain = 0;
    double sortAllCpu = 0;
    double sortAgainCpu = 0;
    double scroll = 0;
    double plainRead = 0;
    double plainReadCpu = 0;
    int valueRows = 0;
    int plainRows = 0;
    if (table) {
        const auto sortedBy = [&](const char* name) {
            QElapsedTimer sortTimer;
            sortTimer.start();
            for (int c = 0; c < table->model()->columnCount(); ++c)
                if (app::detailColumns()[c].field ==
                    data::ValueRow::columnIndex(QString::fromLatin1(name)))
                    table->sortByColumn(c, Qt::AscendingOrder);
            table->viewport()->repaint();
            return msSince(sortTimer);
        };
        cpuStart = cpuMs();
        sortAll = sortedBy("MVAL");
        sortAllCpu = cpuMs() - cpuStart;
        cpuStart = cpuMs();
        sortAgain = sortedBy("MTEMP");
        sortAgainCpu = cpuMs() - cpuStart;
        valueRows = table->model()->rowCount();
        // The reference: the series' POS column alone, the least any read of every row costs.
        Statement positions(module.connection(), "select POS from MEASUREMENTVALUE where "
                                                 "MEASUREMENTID = ? order by POS");
        positions.setInt(0, big);
        timer.restart();
        cpuStart = cpuMs();
        positions.open();
        while (positions.next())
            ++plainRows;
        positions.close();
        plainRead = msSince(timer);
        plainReadCpu = cpuMs() - cpuStart;
        timer.restart();
        table->scrollToBottom();
        table->viewport()->repaint();
        scroll = msSince(timer);
        sortedBy("POS");
    }
    browser.setExpanded(big, false);
    const int differences = aggregateDifferences(module);

    if (!screenshot.isEmpty()) {
        browser.focusFirstRow();
        browser.setExpanded(browser.currentSeriesId(), true);
        settle(window);
        window.grab().save(screenshot);
    }
    const int seriesLoaded = int(module.seriesModel().allSeries().size());
    // The child opens the database itself: the embedded engine lets one process have it.
    window.close();
    module.connection().close();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--startup-memory", folder});
    child.waitForFinished(-1);
    const QStringList childReport =
        QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
    const double peak = childReport.value(0).toDouble();
    const bool childOpened = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;

    std::printf("series listed: %d (%d x %d values, one of %d)\n", listed, seriesCount,
                valuesPerSeries, kBigSeries);
    std::printf("(a) opening the database:            %.0f ms (median of %d)\n", median(open),
                kRepeats);
    std::printf("(b) main window usable (grid filled): %.0f ms, cpu %.0f ms (medians of %d; "
                "target <= 500 after (a))\n",
                median(startup), median(startupCpu), kRepeats);
    std::printf("(c) storing a series of 1000 values: %.1f ms; refresh until listed: %.1f ms "
                "(medians of %d; target <= 100)\n",
                median(storing), median(refresh), kRepeats);
    std::printf("(d) expanding %d values until painted: %.0f ms, cpu %.0f ms (target <= 100); "
                "sorting by MVAL, every row read: %.0f ms, cpu %.0f ms, then by MTEMP: %.0f ms, "
                "cpu %.0f ms (target <= 200); scrolling to the end: %.1f ms\n",
                valueRows, expand, expandCpu, sortAll, sortAllCpu, sortAgain, sortAgainCpu,
                scroll);
    std::printf("    reference: reading the POS of its %d rows alone: %.0f ms, cpu %.0f ms; "
                "sorting by MVAL takes %.2fx that (cpu %.2fx), by MTEMP %.2fx (cpu %.2fx)\n",
                plainRows, plainRead, plainReadCpu, sortAll / plainRead, sortAllCpu / plainReadCpu,
                sortAgain / plainRead, sortAgainCpu / plainReadCpu);
    std::printf("(e) aggregates shown that differ from a fresh aggregate query: %d of %d series\n",
                differences, seriesLoaded);
    if (childOpened)
        std::printf("(f) peak memory of the window after start-up, %s series listed: %.1f MB "
                    "(target <= 100)\n",
                    qPrintable(childReport.value(1)), peak);
    else
        std::printf("(f) FAILED: the window of the child process did not open the database "
                    "(%.1f MB without data)\n",
                    peak);
    std::printf("load average at end: %s\n", qPrintable(loadAverage()));
    if (!screenshot.isEmpty())
        std::printf("screenshot: %s\n", qPrintable(screenshot));
    return childOpened ? 0 : 1;
}
