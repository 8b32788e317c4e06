// The measurement browser on a large database (default 5,000 series of 1,000 values plus one
// series of 100,000 values), timed against the clock in one run:
//   (0) the first start on a database without the table of series aggregates: the window
//       usable, then the build of the table (with its progress),
//   (a) opening the database by itself,
//   (b) the main window from show() until its grid lists the series and has painted them,
//       database opening included; and the start as the program makes it, behind the
//       splash: how long the splash stays and when the series list is painted compared with
//       the splash's closing,
//   (c) the refresh after a new series of 1,000 values has been stored, until the grid lists
//       it (the storing is timed separately),
//   (d) expanding the series of 100,000 values until its first rows are painted, sorting it by
//       moisture (every row read) and by temperature, and scrolling its table to the end; the
//       sorts against reading the series' POS column alone,
//   (e) the aggregates the window shows, compared with a fresh aggregate query,
//   (f) the peak and resident memory of the program itself (quillbox, a child process with
//       settings of its own), in German and in English, once its window lists the series;
//       fails when it lists none.
//
// Usage: bench_browser [series=5000] [values per series=1000] [database folder]
//                      [--screenshot FILE]
//        bench_browser --startup FOLDER     (b) behind the splash and (f) alone, on the
//                                           database a run before left in FOLDER
// A given folder keeps its database, and a later run with the same folder reuses it.

#include "BenchDatabase.h"

#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "app/MeasurementBrowser.h"
#include "app/SeriesTreeModel.h"
#include "app/SplashScreen.h"
#include "app/StartupSequence.h"
#include "support/IniFile.h"
#include "support/Language.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <cmath>
#include <ctime>
#include <optional>
#include <tuple>
#include <utility>

using namespace bench;

namespace {

constexpr int kRepeats = 3;
constexpr int kBigSeries = 100000;

QString loadAverage() {
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 2)
                                          : QStringLiteral("?");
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

// Notes, on one clock, when the splash closes (it is hidden for the last time) and when the
// window's series list has first painted with rows (after the paint and its flush).
class SplashWatch : public QObject {
public:
    SplashWatch(const QElapsedTimer& clock, app::SplashScreen& splash, app::MainWindow& window)
        : m_clock(clock), m_splash(&splash), m_list(window.browser().tree()->viewport()),
          m_rows(&window.browser().seriesTree()) {
        splash.installEventFilter(this);
        m_list->installEventFilter(this);
    }
    double closedMs() const { return m_closedMs; }
    double paintedMs() const { return m_paintedMs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_splash && event->type() == QEvent::Hide)
            m_closedMs = msSince(m_clock);
        else if (watched == m_list && event->type() == QEvent::Paint && m_paintedMs < 0 &&
                 m_rows->rowCount() > 0)
            QTimer::singleShot(0, this, [this] {
                if (m_paintedMs < 0)
                    m_paintedMs = msSince(m_clock);
            });
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_clock;
    QObject* m_splash;
    QObject* m_list;
    const app::SeriesTreeModel* m_rows;
    double m_closedMs = -1;
    double m_paintedMs = -1;
};

// The window started behind the splash as main() starts it. Returns how long the splash was
// up and the time from its closing to the list painted (negative: painted before it closed;
// none: never painted with series).
std::pair<double, std::optional<double>> startBehindSplash() {
    QElapsedTimer clock;
    clock.start();
    DataModule module;
    app::SplashScreen splash;
    splash.show();
    splash.repaint();
    QApplication::processEvents();
    app::MainWindow window;
    window.setDataModule(&module);
    module.setCurrentProfile(0);
    SplashWatch watch(clock, splash, window);
    window.startup().runBehind(splash);
    QDeadlineTimer deadline(10000);
    while (watch.paintedMs() < 0 && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    window.close();
    if (watch.paintedMs() < 0)
        return {watch.closedMs(), std::nullopt};
    return {watch.closedMs(), watch.paintedMs() - watch.closedMs()};
}

// (b) behind the splash, `repeats` starts: how long the splash stays, and when the list is
// painted compared with the splash's closing. False when a list was never painted with series.
bool reportSplash(int repeats) {
    std::vector<double> up, gap;
    for (int i = 0; i < repeats; ++i) {
        const auto [splashMs, paintedAfterClose] = startBehindSplash();
        if (!paintedAfterClose) {
            std::printf("(b) FAILED: the series list was not painted with series\n");
            return false;
        }
        up.push_back(splashMs);
        gap.push_back(*paintedAfterClose);
    }
    std::printf("(b) behind the splash: splash up %.0f ms; series list painted %+.1f ms after the "
                "splash closed (medians of %d; target <= 0)\n",
                median(up), median(gap), repeats);
    return true;
}

// The peak (VmHWM) and resident (VmRSS) memory of process `pid` in MB, -1 where unknown.
std::pair<double, double> memoryOfProcess(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    double peak = -1;
    double resident = -1;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n')) {
            const double mb = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
            if (line.startsWith("VmHWM:"))
                peak = mb;
            else if (line.startsWith("VmRSS:"))
                resident = mb;
        }
    return {peak, resident};
}

// What (f) found: the series the window listed (0 when it listed none or never said so).
struct ProgramMemory {
    int listed = 0;
    double peakMb = -1;
    double residentMb = -1;
};

// (f): the program itself (quillbox beside this benchmark) started on `database` in
// `language` with settings of its own under a temporary home, as a user starts it. A second
// after its event log (on standard output) says that the window shows its list, the memory is
// read and the program is ended with SIGTERM, as closing the window ends it.
ProgramMemory measureProgram(const QString& database, int language) {
    QTemporaryDir home;
    QDir().mkpath(home.path() + "/config/verholt");
    support::IniFile settings(home.path() + "/config/verholt/Quillbox.conf");
    settings.writeString("GENERAL", "DATABASENAME", database);
    settings.writeString("GENERAL", "activelanguage", QString::number(language));
    settings.save(support::IniFile::Access::OwnerOnly);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
    environment.insert("XDG_DATA_HOME", home.path() + "/data");
    environment.insert("XDG_STATE_HOME", home.path() + "/state");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationDirPath() + "/quillbox",
                  {"/D:255", "-CONSOLEDEBUGOUT"});
    static const QRegularExpression shown(QStringLiteral("Window shown with (\\d+) series listed"));
    ProgramMemory found;
    QByteArray log;
    QDeadlineTimer deadline(90 * 1000);
    while (program.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        program.waitForReadyRead(1000);
        log += program.readAllStandardOutput();
        if (const QRegularExpressionMatch match = shown.match(QString::fromLocal8Bit(log));
            match.hasMatch()) {
            found.listed = match.captured(1).toInt();
            QThread::sleep(1); // the splash released, the window idle
            std::tie(found.peakMb, found.residentMb) = memoryOfProcess(program.processId());
            break;
        }
    }
    if (program.state() != QProcess::NotRunning) {
        program.terminate();
        if (!program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished();
        }
    }
    return found;
}

// Prints (f) for German and English; false unless both windows listed series.
bool reportProgramMemory(const QString& folder) {
    bool listed = true;
    for (const auto& [language, name] :
         {std::pair(support::German, "German"), std::pair(support::English, "English")}) {
        const ProgramMemory memory = measureProgram(DataModule::defaultDatabasePath(), language);
        if (memory.listed > 0)
            std::printf("(f) memory of quillbox (%s) with %d series listed: peak %.1f MB, "
                        "resident %.1f MB (target <= 100)\n",
                        name, memory.listed, memory.peakMb, memory.residentMb);
        else
            std::printf("(f) FAILED: quillbox (%s) listed no series of %s\n", name,
                        qPrintable(folder));
        listed = listed && memory.listed > 0;
    }
    return listed;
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
    if (args.size() == 3 && args[1] == "--startup") {
        useFolder(args[2]);
        // No database is made here: without one, (f) shows that it fails.
        const bool painted =
            QFile::exists(DataModule::defaultDatabasePath()) && reportSplash(kRepeats);
        return reportProgramMemory(args[2]) && painted ? 0 : 1;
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
    // The starts below open the database themselves: the embedded engine lets one process
    // have it.
    window.close();
    module.connection().close();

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
    const bool painted = reportSplash(kRepeats);
    const bool listedByProgram = reportProgramMemory(folder);
    std::printf("load average at end: %s\n", qPrintable(loadAverage()));
    if (!screenshot.isEmpty())
        std::printf("screenshot: %s\n", qPrintable(screenshot));
    return listedByProgram && painted ? 0 : 1;
}
