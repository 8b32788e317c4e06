// Series list on a large database: fills a fresh database with N series of M value rows through
// reused prepared statements, then times in the same run
//   (a) the literal join-then-group series statement, fetched completely (the reference),
//   (b) loading the series model (aggregates per MEASUREMENTID first, then the join),
//   (c) refreshing the model after one new series of 1,000 values has been stored,
// and prints (b)/(a) and (c) in milliseconds.
//
// Usage: bench_series [series=5000] [values per series=1000] [database folder] [--no-literal]
// A given folder keeps its database, and a later run with the same folder reuses it.
// --no-literal skips (a): on 5M value rows in UTF8 its sort of every grouped column needs tens
// of gigabytes of temporary space.

#include "BenchDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace data;
using namespace bench;

namespace {

const char* const kLiteralSeriesStatement =
    "select KENNLINIE, SERIENNUMMER,\n"
    "m.CAPTION1, m.CAPTION2, m.CAPTION3, m.ENDTIME, m.MANLOG, m.MEASUREMENTID, m.SENSOR, "
    "m.SORTE, m.STARTTIME, m.VAL1, \n"
    "avg(v.mval) as avgval,\nMIN(v.mval) as minval,\nmax(v.mval) as maxval,\n"
    "m.CAPTION4, m.CAPTION5, m.CAPTION6,\n"
    "avg(v.mtemp) as avgtemp,\navg(v.bulk) as avgbulk,\navg(v.atro) as avgatro,\n"
    "avg(v.weight) as avgweight,\navg(v.co2) as avgco2,\navg(v.hektoliter) as avghektoliter,\n"
    "avg(v.taupunkt) as avgtaupunkt,\navg(v.luftdruck) as avgluftdruck,\n"
    "avg(v.voc) as avgvoc,\ncount(v.pos) as avgpos,\nm.customerid,\n"
    "m.supplierid,m.result_gauged, m.version,\n"
    "field8 ,\nfield9 ,\nfield10 ,\nfield11 ,\nfield12 ,\nfield13 ,\nfield14 ,\n"
    "custval8 ,\ncustval9 ,\ncustval10 ,\ncustval11 ,\ncustval12 ,\ncustval13 ,\ncustval14 \n"
    " from measurementvalue v,\nmeasurement m\nwhere v.measurementid =m.measurementid\n"
    "group by\nm.result_gauged, m.version,\n"
    "m.CAPTION1, m.CAPTION2, m.CAPTION3, m.ENDTIME, m.MANLOG, m.MEASUREMENTID, m.SENSOR, "
    "m.SORTE, m.STARTTIME, m.VAL1,\nm.KENNLINIE, m.SERIENNUMMER,\n"
    "m.CAPTION4, m.CAPTION5, m.CAPTION6,\nm.customerid,\nm.supplierid,\n"
    "field8 ,\nfield9 ,\nfield10 ,\nfield11 ,\nfield12 ,\nfield13 ,\nfield14 ,\n"
    "custval8 ,\ncustval9 ,\ncustval10 ,\ncustval11 ,\ncustval12 ,\ncustval13 ,\ncustval14 \n"
    "order by m.measurementid";

int literalRows(Connection& connection) {
    Statement statement(connection, kLiteralSeriesStatement);
    statement.open();
    int rows = 0;
    while (statement.next())
        ++rows;
    statement.close();
    return rows;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments();
    const bool literalToo = !args.removeAll(QStringLiteral("--no-literal"));
    const int seriesCount = args.size() > 1 ? args[1].toInt() : 5000;
    const int valuesPerSeries = args.size() > 2 ? args[2].toInt() : 1000;
    QTemporaryDir temporary;
    const QString folder = args.size() > 3 ? args[3] : temporary.path();
    useFolder(folder);

    DataModule module;
    const bool existed = QFile::exists(DataModule::defaultDatabasePath());
    if (!module.openDatabase())
        return 1;
    module.reconnect(); // commits the upgrade steps
    if (!existed)
        fill(module, seriesCount, valuesPerSeries);
    module.reconnect(); // a cold attachment for the timings

    const int repeats = 3;
    std::vector<double> literal, load;
    int literalCount = 0;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        if (literalToo) {
            timer.start();
            literalCount = literalRows(module.connection());
            literal.push_back(timer.nsecsElapsed() / 1e6);
            module.commit();
        }

        SeriesModel& model = module.seriesModel();
        model.close();
        timer.start();
        model.open();
        load.push_back(timer.nsecsElapsed() / 1e6);
        module.commit();
    }
    SeriesModel& model = module.seriesModel();
    if (literalToo && model.rowCount() != literalCount) {
        std::printf("MISMATCH: literal statement %d rows, model %d rows\n", literalCount,
                    model.rowCount());
        return 1;
    }

    std::vector<double> refresh;
    Statement series(module.connection(), kSeriesInsert);
    Statement value(module.connection(), kValueInsert);
    for (int i = 0; i < repeats; ++i) {
        storeSeries(module, series, value, 1000);
        module.commit();
        QElapsedTimer timer;
        timer.start();
        const int added = model.loadNewSeries();
        refresh.push_back(timer.nsecsElapsed() / 1e6);
        if (added != 1)
            std::printf("MISMATCH: refresh added %d series\n", added);
    }

    const double b = median(load), c = median(refresh);
    std::printf("series: %d rows of about %d value rows each\n", model.rowCount(),
                valuesPerSeries);
    if (literalToo)
        std::printf("(a) literal series statement: %.0f ms (median of %d)\n", median(literal),
                    repeats);
    std::printf("(b) series model load:        %.0f ms (median of %d)\n", b, repeats);
    std::printf("(c) refresh after one new series of 1000 values: %.1f ms (median of %d)\n", c,
                repeats);
    if (literalToo)
        std::printf("ratio (b)/(a): %.3f\n", b / median(literal));
    return 0;
}
