// Chart window on a large series: stores one series of N value rows in a fresh embedded
// database, then times in the same run
//   (a) fetching the series' rows as the value dataset does (every column; the reference),
//   (b) fetching just the columns the chart draws,
//   (c) opening the chart: fetch (b), fill both curves, lay out and paint the window once,
//   (d) the start-up zoom pair with its repaint, and (e) a switch to the position axis,
// and prints (c)/(a), the target being at most 3. Each figure is given as wall time and as the
// process' CPU time, which a busy machine disturbs less.
//
// Usage: bench_chart [values=100000] [repeats=5]

#include "data/DataModule.h"
#include "chart/ChartRows.h"
#include "chart/ui/ChartWindow.h"
#include "support/Folders.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace data;

namespace {

void storeSeries(DataModule& module, int id, int values) {
    Connection& connection = module.connection();
    Statement series(connection, "insert into MEASUREMENT (MEASUREMENTID, SENSOR, STARTTIME, "
                                 "ENDTIME, MANLOG) values (?, ?, ?, ?, 2)");
    Statement value(connection, "insert into MEASUREMENTVALUE (MEASUREMENTID, POS, MDATE, MVAL, "
                                "MTEMP, UNIT, UNITTEMP) values (?, ?, ?, ?, ?, '%', '°C')");
    const QDateTime start(QDate(2024, 3, 5), QTime(8, 0));
    module.aggregates().claimWrites(); // as the program's writers: aggregates kept below
    series.setInt(0, id);
    series.setString(1, QStringLiteral("HM8-WS1"));
    series.setDateTime(2, start);
    series.setDateTime(3, start.addSecs(qint64(values) * 10));
    series.execute();
    value.setInt(0, id);
    for (int pos = 1; pos <= values; ++pos) {
        value.setInt(1, pos);
        value.setDateTime(2, start.addSecs(qint64(pos) * 10));
        value.setDouble(3, 14 + 3 * std::sin(pos / 800.0) + (pos % 7) * 0.1);
        value.setDouble(4, 19.5 + 1.5 * std::cos(pos / 1100.0));
        value.execute();
    }
    module.aggregates().refresh({id});
    module.commit();
}

double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Wall and CPU milliseconds of one step.
class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart() {
        m_wall.start();
        m_cpu = cpuMs();
    }
    void stopInto(std::vector<double>& wall, std::vector<double>& cpu) {
        wall.push_back(m_wall.nsecsElapsed() / 1e6);
        cpu.push_back(cpuMs() - m_cpu);
        restart();
    }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int values = args.size() > 1 ? args[1].toInt() : 100000;
    const int repeats = args.size() > 2 ? args[2].toInt() : 5;

    QTemporaryDir folder;
    QDir().mkpath(folder.filePath("config"));
    support::Folders::setMachineDataDir(folder.path());
    support::Folders::setUserDataDir(folder.filePath("config"));
    support::Folders::setSharedDocumentsDir(folder.filePath("config"));

    DataModule module;
    if (!module.openDatabase())
        return 1;
    module.reconnect(); // commits the upgrade steps
    const int id = module.newMeasurementId();
    storeSeries(module, id, values);
    module.reconnect(); // a cold attachment for the timings
    Connection& connection = module.connection();

    struct Figure {
        const char* label;
        std::vector<double> wall{}, cpu{};
    };
    Figure fetchAll{"(a) value rows, every column (reference)"},
        fetchChart{"(b) value rows, chart columns only"},
        open{"(c) chart opened and painted (with b)"},
        startup{"(d) start-up zoom pair and repaint"},
        axisSwitch{"(e) switch to the position axis, repaint"};
    for (int run = 0; run < repeats; ++run) {
        Stopwatch watch;
        const qsizetype rows = module.store().values(id).size();
        watch.stopInto(fetchAll.wall, fetchAll.cpu);
        module.commit();

        watch.restart();
        const qsizetype chartRows = chart::fetchChartSeries(connection, id).rows.size();
        watch.stopInto(fetchChart.wall, fetchChart.cpu);
        module.commit();
        if (rows != values || chartRows != values) {
            std::printf("MISMATCH: %lld and %lld rows of %d\n", qint64(rows), qint64(chartRows),
                        values);
            return 1;
        }

        watch.restart();
        chart::ChartWindow form(
            [&connection](int measurementid) {
                return chart::fetchChartSeries(connection, measurementid);
            },
            id);
        form.resize(1000, 680);
        form.loadTime();
        form.grab();
        watch.stopInto(open.wall, open.cpu);

        form.zoomChart(66.666);
        form.zoomChart(120);
        form.grab();
        watch.stopInto(startup.wall, startup.cpu);

        form.findChild<QAction*>("acTimeline")->trigger();
        form.grab();
        watch.stopInto(axisSwitch.wall, axisSwitch.cpu);
        module.commit();
    }

    std::printf("series of %d value rows, medians of %d runs      wall ms     cpu ms\n", values,
                repeats);
    for (const Figure* figure : {&fetchAll, &fetchChart, &open, &startup, &axisSwitch})
        std::printf("%-46s %9.1f  %9.1f\n", figure->label, median(figure->wall),
                    median(figure->cpu));
    std::printf("ratio (c)/(a): wall %.2f, cpu %.2f   (c)/(b): wall %.2f, cpu %.2f\n",
                median(open.wall) / median(fetchAll.wall), median(open.cpu) / median(fetchAll.cpu),
                median(open.wall) / median(fetchChart.wall),
                median(open.cpu) / median(fetchChart.cpu));
    return 0;
}
