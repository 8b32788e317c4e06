// Chart window on a large series: stores one series of N value rows in a fresh embedded
// database, then times in the same run
//   (a) fetching the series' rows as the value dataset does (every column; the reference),
//   (b) fetching just the columns the chart draws,
//   (c) opening the chart: fetch (b), fill both curves, lay out and paint the window once,
//   (d) the start-up zoom pair with its repaint, and (e) a switch to the position axis,
// and prints (c)/(a), the target being at most 3.
//
// Usage: bench_chart [values=100000] [repeats=5]

#include "data/DataModule.h"
#include "output/ChartRows.h"
#include "output/ui/ChartForm.h"
#include "support/Folders.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace data;

namespace {

void storeSeries(TDataModule1& module, int id, int values) {
    Connection& connection = module.IBDatabase1();
    Statement series(connection, "insert into MEASUREMENT (MEASUREMENTID, SENSOR, STARTTIME, "
                                 "ENDTIME, MANLOG) values (?, ?, ?, ?, 2)");
    Statement value(connection, "insert into MEASUREMENTVALUE (MEASUREMENTID, POS, MDATE, MVAL, "
                                "MTEMP, UNIT, UNITTEMP) values (?, ?, ?, ?, ?, '%', '°C')");
    const QDateTime start(QDate(2024, 3, 5), QTime(8, 0));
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
    module.commit();
}

double msSince(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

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

    TDataModule1 module;
    if (!module.openDatabase())
        return 1;
    module.reconnect(); // commits the upgrade steps
    const int id = module.getNewMeasurementiD();
    storeSeries(module, id, values);
    module.reconnect(); // a cold attachment for the timings
    Connection& connection = module.IBDatabase1();

    std::vector<double> fetchAll, fetchChart, open, startup, axisSwitch;
    for (int run = 0; run < repeats; ++run) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype rows = module.store().values(id).size();
        fetchAll.push_back(msSince(timer));
        module.commit();

        timer.restart();
        const qsizetype chartRows = output::fetchChartSeries(connection, id).rows.size();
        fetchChart.push_back(msSince(timer));
        module.commit();
        if (rows != values || chartRows != values) {
            std::printf("MISMATCH: %lld and %lld rows of %d\n", qint64(rows), qint64(chartRows),
                        values);
            return 1;
        }

        timer.restart();
        output::ui::TChartForm form(
            [&connection](int measurementid) {
                return output::fetchChartSeries(connection, measurementid);
            },
            id);
        form.resize(1000, 680);
        form.loadTime(0);
        form.grab();
        open.push_back(msSince(timer));

        timer.restart();
        form.zoomChart(66.666);
        form.zoomChart(120);
        form.grab();
        startup.push_back(msSince(timer));

        timer.restart();
        form.findChild<QAction*>("acTimeline")->trigger();
        form.grab();
        axisSwitch.push_back(msSince(timer));
        module.commit();
    }

    const double a = median(fetchAll), b = median(fetchChart), c = median(open);
    std::printf("series of %d value rows, medians of %d runs\n", values, repeats);
    std::printf("(a) value rows, every column (reference): %8.1f ms\n", a);
    std::printf("(b) value rows, chart columns only:        %8.1f ms\n", b);
    std::printf("(c) chart opened and painted (with b):     %8.1f ms\n", c);
    std::printf("(d) start-up zoom pair and repaint:        %8.1f ms\n", median(startup));
    std::printf("(e) switch to the position axis, repaint:  %8.1f ms\n", median(axisSwitch));
    std::printf("ratio (c)/(a): %.2f   (c)/(b): %.2f\n", c / a, c / b);
    return 0;
}
