#include "../import/ImportTestSupport.h"

#include "ScriptedPrompts.h"
#include "data/SeriesAggregates.h"
#include "chart/ChartRows.h"
#include "import/ReadingTotals.h"
#include "series/SeriesDeletion.h"
#include "series/SeriesMerge.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <csignal>

using data::DataModule;
using data::MValue;
using data::Series;

namespace {

// An automatic log, and a manual log with weight, bulk density and dry-basis moisture (two
// transfers: a text holds logs of one format).
void importTwoLogs(ImportCase& db) {
    db.run(logText("X4711Y<1>\tP1\tP2\tP3\tBuche\tMS1\t18.03.05\t10:00:00\t3logs\t18.03.05"
                   "\t10:00:30\tignored\n"
                   "<3>Nr.: 1\t12.4% 27.8\u00F8C\n"
                   "<3>Nr.: 2\t12.6% 27.9\u00F8C\n"
                   "<3>Nr.: 3\t13.1% 28.4\u00F8C\n"));
    db.run(logText("X12345Y<1>A1\tA2<1>Kopf\tBuche\tCS1\t18.03.05\t13:00:00\t18.03.05"
                   "\t13:10:00\textra\n"
                   "<2>datetime\tpos\tmoisture\ttemp\tweight\tbulk\tatro\n"
                   "<2> 18.03.05 13:00:00\tNr.: 1\t12.4%\t27.8\u00F8C\t3.2kg\t450g/m\u00FE\t14.2%\n"
                   "<2> 18.03.05 13:10:00\tNr.: 2\t12.8%\t28.1\u00F8C\t3.5kg\t470g/m\u00FE\t14.9%\n"
                   "<5>\n"));
    QCOMPARE(db.dm.seriesModel().allSeries().size(), 2);
}

QString jsonLog() {
    return QStringLiteral(
        R"({"status": "ok", "measurements": [{"datetime": "2018-03-05 14:22:31",
        "barcode": "4006381333931", "note": "Silo 3", "calibration": "Weizen", "device": "HM8-GR",
        "serial_number": "98765", "version": "3", "result_gauged": "1", "moisture": "12.5",
        "temperature": "21.5", "hl_weight": "76.2", "hl_weight_unit": "kg/hl",
        "temp_unit": "C", "moisture_unit": "%"}]})");
}

const char* const kFreshAggregates =
    "select MEASUREMENTID, count(POS), avg(MVAL), min(MVAL), max(MVAL), avg(MTEMP), avg(BULK), "
    "avg(ATRO), avg(WEIGHT), avg(CO2), avg(HEKTOLITER), avg(TAUPUNKT), avg(LUFTDRUCK), "
    "avg(VOC) from MEASUREMENTVALUE group by MEASUREMENTID order by MEASUREMENTID";
const char* const kKeptAggregates =
    "select MEASUREMENTID, AVGPOS, AVGVAL, MINVAL, MAXVAL, AVGTEMP, AVGBULK, AVGATRO, "
    "AVGWEIGHT, AVGCO2, AVGHEKTOLITER, AVGTAUPUNKT, AVGLUFTDRUCK, AVGVOC from SERIESAGGREGATES "
    "where STALE = 0 and AVGPOS > 0 order by MEASUREMENTID";

// The aggregates of every listed series as the series model holds them, in the columns of
// kFreshAggregates.
QStringList modelAggregates(DataModule& dm) {
    QStringList rows;
    for (const data::SeriesRow& row : dm.seriesModel().allSeries()) {
        QStringList fields{row.value(Series::MEASUREMENTID).toString(),
                           row.value(Series::AVGPOS).toString()};
        for (int c = Series::AVGVAL; c < Series::AVGPOS; ++c)
            fields << (row.isNull(c) ? QStringLiteral("-")
                                     : QString::number(row.toDouble(c), 'g', 6));
        rows << fields.join(u'|');
    }
    return rows;
}

QString number(const QVariant& value) {
    return value.isNull() ? QStringLiteral("-") : QString::number(value.toDouble(), 'g', 6);
}

// Sample standard deviation and range of the values, in two passes in long double.
QStringList spreadOf(const QList<double>& values) {
    if (values.isEmpty())
        return {number({}), number({})};
    long double sum = 0;
    for (const double v : values)
        sum += v;
    const long double mean = sum / values.size();
    long double squares = 0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    const auto [min, max] = std::minmax_element(values.cbegin(), values.cend());
    return {values.size() < 2 ? number({}) : number(double(std::sqrt(squares / (values.size() - 1)))),
            number(*max - *min)};
}

// id|SDVAL|RANGEVAL|SDTEMP|RANGETEMP of every series with value rows, from its value rows.
QStringList freshSpread(data::Connection& connection) {
    data::Statement s(connection, "select MEASUREMENTID, MVAL, MTEMP from MEASUREMENTVALUE "
                                  "order by MEASUREMENTID, POS");
    QMap<int, std::pair<QList<double>, QList<double>>> series;
    s.open();
    while (s.next()) {
        auto& [moisture, temperature] = series[s.toInt(0)];
        if (!s.isNull(1))
            moisture << s.toDouble(1);
        if (!s.isNull(2))
            temperature << s.toDouble(2);
    }
    s.close();
    QStringList rows;
    for (auto it = series.cbegin(); it != series.cend(); ++it)
        rows << (QStringList{QString::number(it.key())} + spreadOf(it.value().first) +
                 spreadOf(it.value().second))
                    .join(u'|');
    return rows;
}

QStringList keptSpread(data::Connection& connection) {
    data::Statement s(connection, "select MEASUREMENTID, SDVAL, RANGEVAL, SDTEMP, RANGETEMP "
                                  "from SERIESAGGREGATES where STALE = 0 and SPREAD = 1 and "
                                  "AVGPOS > 0 order by MEASUREMENTID");
    QStringList rows;
    s.open();
    while (s.next())
        rows << QStringList{s.value(0).toString(), number(s.value(1)), number(s.value(2)),
                            number(s.value(3)), number(s.value(4))}
                    .join(u'|');
    s.close();
    return rows;
}

QStringList modelSpread(DataModule& dm) {
    QStringList rows;
    for (const data::SeriesRow& row : dm.seriesModel().allSeries())
        rows << QStringList{row.value(Series::MEASUREMENTID).toString(),
                            number(row.value(Series::SDVAL)), number(row.value(Series::RANGEVAL)),
                            number(row.value(Series::SDTEMP)),
                            number(row.value(Series::RANGETEMP))}
                    .join(u'|');
    return rows;
}

// The spread kept and listed is that of the value rows.
void verifySpread(DataModule& dm) {
    const QStringList fresh = freshSpread(dm.connection());
    QVERIFY(!fresh.isEmpty());
    QCOMPARE(keptSpread(dm.connection()), fresh);
    QCOMPARE(modelSpread(dm), fresh);
}

int staleCount(ImportCase& db) {
    return db.rows("select count(*) from SERIESAGGREGATES where STALE <> 0").first().toInt();
}

// Drops the table, as a database written before it existed lacks it.
void dropAggregates();

// Makes the aggregates table one of an earlier version: without the spread trigger and the
// given spread columns.
void dropSpread(const QStringList& columns) {
    data::Connection connection;
    connection.open(DataModule::defaultDatabasePath(), "sysdba", QString());
    connection.execute("drop trigger SERIESAGGREGATES_SPREAD");
    connection.commit();
    for (const QString& column : columns) {
        connection.execute("alter table SERIESAGGREGATES drop " + column);
        connection.commit();
    }
}

// Opens the database as the window does and builds every missing aggregate; returns the series
// that were listed without them.
QList<int> openAndBuild(DataModule& dm) {
    if (!dm.openDatabase())
        return {-1};
    dm.reconnect();
    dm.aggregateBuilder().setImmediateBudget(0);
    dm.seriesModel().open();
    const QList<int> missing = dm.seriesModel().seriesWithoutAggregates();
    dm.aggregateBuilder().finish();
    return missing;
}

void dropAggregates() {
    data::Connection connection;
    connection.open(DataModule::defaultDatabasePath(), "sysdba", QString());
    connection.execute("drop trigger SERIESAGGREGATES_STALE");
    connection.commit();
    connection.execute("drop table SERIESAGGREGATES");
    connection.commit();
}

// Another program: its own attachment, writes without claiming the value rows.
void writeAsAnotherProgram(const QStringList& statements) {
    data::Connection other;
    other.open(DataModule::defaultDatabasePath(), "sysdba", QString());
    for (const QString& sql : statements)
        other.execute(sql);
    other.commit();
}

// Run in a child process: stores a series with its value rows as the import does, then dies
// before the transaction ends (claimed) or right after a commit that left the aggregates to
// the trigger (unclaimed).
int storeAndDie(const QString& databasePath, bool claimed) {
    data::DataModule dm;
    support::Folders::setProgramDir(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR));
    if (!dm.openDatabase(databasePath))
        return 2;
    dm.reconnect();
    if (claimed)
        dm.aggregates().claimWrites();
    dm.connection().execute("insert into MEASUREMENT (MEASUREMENTID, STARTTIME, ENDTIME) "
                            "values (gen_id(GEN_MEASUREMENT_ID, 1), '2019-01-01 10:00', "
                            "'2019-01-01 10:00')");
    dm.connection().execute("insert into MEASUREMENTVALUE (MEASUREMENTID, POS, MDATE, MVAL, "
                            "MTEMP) select gen_id(GEN_MEASUREMENT_ID, 0), 1, '2019-01-01 10:00', "
                            "5, 20 from RDB$DATABASE");
    if (!claimed)
        dm.connection().commit();
    std::raise(SIGKILL);
    return 3;
}

} // namespace

// The aggregates kept in SERIESAGGREGATES stay those a fresh aggregate query gives, whoever
// writes the value rows: every writer of the program in its own transaction, another program
// through the trigger and the rebuild, a database from before the table through the first
// build.
class TestAggregates : public QObject {
    Q_OBJECT

private slots:
    void init() {
        support::Folders::setProgramDir(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR));
    }

    void writersKeepThemExact_data() {
        QTest::addColumn<QString>("operation");
        for (const char* name : {"log import", "json import", "merge", "delete series",
                                 "delete reading", "edit reading", "edit series"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void writersKeepThemExact() {
        QFETCH(QString, operation);
        ImportCase db(m_cases);
        importTwoLogs(db);
        const QList<int> ids{db.dm.seriesModel().allSeries().first().toInt(Series::MEASUREMENTID),
                             db.dm.seriesModel().allSeries().last().toInt(Series::MEASUREMENTID)};
        QVERIFY(ids.first() != ids.last());
        m_prompts.answers = {support::UserPrompts::Answer::Yes};
        if (operation == "log import")
            db.run(logText("X4711Y<1>\tP1\tP2\tP3\tBuche\tMS1\t19.03.05\t10:00:00\t2logs"
                           "\t19.03.05\t10:00:30\tx\n<3>Nr.: 1\t9.5% 20.0\u00F8C\n"
                           "<3>Nr.: 2\t9.9% 20.4\u00F8C\n"));
        else if (operation == "json import")
            db.run(jsonLog());
        else if (operation == "merge")
            QCOMPARE(series::mergeSeries(db.dm, ids).outcome, series::MergeOutcome::Merged);
        else if (operation == "delete series")
            QCOMPARE(series::deleteSeries(db.dm, {ids.first()}), 1);
        else if (operation == "delete reading")
            QVERIFY(series::deleteValue(db.dm, {ids.last(), 1}));
        else if (operation == "edit reading") {
            db.dm.filterValues(ids.first());
            data::ValueRow row = db.dm.valueModel().row(1);
            row.setValue(MValue::MVAL, 3.25);
            db.dm.valueModel().updateValue(1, row);
            db.dm.seriesModel().refreshSeries({ids.first()});
        } else if (operation == "edit series") {
            db.dm.seriesModel().edit(db.dm.seriesModel().rowOfId(ids.first()));
            QVERIFY(db.dm.seriesModel().setValue(Series::CAPTION1, QStringLiteral("Halle 2")));
            db.dm.seriesModel().post();
        }
        db.dm.commit();
        const QStringList fresh = db.rows(kFreshAggregates);
        QCOMPARE(db.rows(kKeptAggregates), fresh);
        QCOMPARE(modelAggregates(db.dm), fresh);
        QCOMPARE(staleCount(db), 0);
        verifySpread(db.dm);
    }

    // Value rows written by another attachment that does not claim them: the series are
    // marked stale, listed at the next start without aggregates, rebuilt, and exact again.
    void anotherWriterIsDetectedAndRebuilt() {
        int first = 0;
        {
            ImportCase db(m_cases);
            importTwoLogs(db);
            first = db.dm.seriesModel().allSeries().first().toInt(Series::MEASUREMENTID);
        }
        writeAsAnotherProgram(
            {QStringLiteral("insert into MEASUREMENTVALUE (MEASUREMENTID, POS, MDATE, MVAL, MTEMP) "
                            "values (%1, 9, '2005-03-18 10:01', 40, 30)")
                 .arg(first),
             QStringLiteral("insert into MEASUREMENT (MEASUREMENTID, SENSOR, STARTTIME, ENDTIME) "
                            "values (900, 'MS1', '2020-01-01 08:00', '2020-01-01 08:00')"),
             QStringLiteral("insert into MEASUREMENTVALUE (MEASUREMENTID, POS, MDATE, MVAL, MTEMP) "
                            "values (900, 1, '2020-01-01 08:00', 7, 21)")});
        DataModule dm;
        QVERIFY(dm.openDatabase());
        dm.reconnect();
        QCOMPARE(dm.aggregates().isKept(), true);
        dm.aggregateBuilder().setImmediateBudget(0); // every series in the slices
        QSignalSpy finished(&dm.aggregateBuilder(), &data::AggregateBuilder::finished);
        dm.seriesModel().open();
        QCOMPARE(dm.seriesModel().seriesWithoutAggregates(), (QList<int>{900, first}));
        QVERIFY(dm.aggregateBuilder().isRunning());
        // A user operation's work in progress is neither joined nor committed by the slices:
        // they wait for its end.
        dm.connection().execute("insert into MEASUREMENT (MEASUREMENTID, STARTTIME, ENDTIME) "
                                "values (901, '2020-01-02 08:00', '2020-01-02 08:00')");
        QTest::qWait(300);
        QCOMPARE(dm.seriesModel().seriesWithoutAggregates().size(), 2);
        dm.connection().rollback();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toInt(), 2);
        QVERIFY(dm.seriesModel().seriesWithoutAggregates().isEmpty());
        data::Statement fresh(dm.connection(), kFreshAggregates);
        QStringList expected;
        fresh.open();
        while (fresh.next()) {
            QStringList fields{fresh.value(0).toString(), fresh.value(1).toString()};
            for (int c = 2; c < fresh.columnCount(); ++c)
                fields << (fresh.isNull(c) ? QStringLiteral("-")
                                           : QString::number(fresh.toDouble(c), 'g', 6));
            expected << fields.join(u'|');
        }
        fresh.close();
        QCOMPARE(modelAggregates(dm), expected);
        verifySpread(dm);
        data::Statement stale(dm.connection(),
                              "select count(*) from SERIESAGGREGATES where STALE <> 0");
        stale.open();
        QVERIFY(stale.next());
        QCOMPARE(stale.toInt(0), 0);
        stale.close();
        data::Statement rolledBack(dm.connection(),
                                   "select count(*) from MEASUREMENT where MEASUREMENTID = 901");
        rolledBack.open();
        QVERIFY(rolledBack.next());
        QCOMPARE(rolledBack.toInt(0), 0);
    }

    // Values that are not finite, stored by an older version or another program: the window's
    // start builds the aggregates over the finite ones, lists the series, shows such a value
    // as empty, charts and exports it as missing, and deletes the series.
    void nonFiniteValuesReadAsEmpty() {
        int first = 0;
        {
            ImportCase db(m_cases);
            importTwoLogs(db);
            first = db.dm.seriesModel().allSeries().first().toInt(Series::MEASUREMENTID);
        }
        {
            data::Connection other;
            other.open(DataModule::defaultDatabasePath(), "sysdba", QString());
            data::Statement update(other, "update MEASUREMENTVALUE set MVAL = ?, MTEMP = ? "
                                          "where MEASUREMENTID = ? and POS = ?");
            const double values[][2] = {{qInf(), -qInf()}, {qQNaN(), 1e308}};
            for (int pos = 1; pos <= 2; ++pos) {
                update.setDouble(0, values[pos - 1][0]);
                update.setDouble(1, values[pos - 1][1]);
                update.setInt(2, first);
                update.setInt(3, pos);
                update.execute();
            }
            other.commit();
        }
        DataModule dm;
        QVERIFY(dm.openDatabase());
        dm.reconnect();
        dm.aggregateBuilder().setImmediateBudget(0);
        QSignalSpy finished(&dm.aggregateBuilder(), &data::AggregateBuilder::finished);
        dm.seriesModel().open();
        QVERIFY(finished.wait(10000));
        QCOMPARE(dm.seriesModel().allSeries().size(), 2);
        const QStringList aggregates = modelAggregates(dm);
        // Only reading 3 has a finite moisture and temperature in range.
        QVERIFY2(aggregates.first().startsWith(QString::number(first) + "|3|13.1|13.1|13.1|28.4|"),
                 qPrintable(aggregates.first()));

        const QList<data::ValueRow> rows = dm.valuesByDate(first);
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0].isNull(MValue::MVAL) && rows[0].isNull(MValue::MTEMP));
        QVERIFY(rows[1].isNull(MValue::MVAL) && !rows[1].isNull(MValue::MTEMP));

        const chart::ChartCurves curves =
            chart::buildCurves(chart::fetchChartSeries(dm.connection(), first),
                               chart::ChartXAxis::Position);
        QCOMPARE(curves.moisture, (QList<QPointF>{{3, 13.1}}));
        QCOMPARE(curves.temperature, (QList<QPointF>{{2, 1e308}, {3, 28.4}}));
        QCOMPARE(curves.xRange, (chart::ValueRange{1, 3}));

        QCOMPARE(series::deleteSeries(dm, {first}), 1);
        QCOMPARE(dm.seriesModel().allSeries().size(), 1);
    }

    // A database from before the table: it gains the table at its first open, the series are
    // listed at once, the build fills in their aggregates with progress and drops a series
    // without value rows from the list.
    void databaseFromBeforeGainsTable() {
        {
            ImportCase db(m_cases);
            importTwoLogs(db);
        }
        dropAggregates();
        writeAsAnotherProgram({"insert into MEASUREMENT (MEASUREMENTID, SENSOR, STARTTIME, "
                               "ENDTIME) values (800, 'MS1', '2020-01-01 08:00', "
                               "'2020-01-01 08:00')"});
        DataModule dm;
        QVERIFY(dm.openDatabase());
        dm.reconnect();
        QVERIFY(dm.aggregates().isKept());
        dm.aggregateBuilder().setImmediateBudget(0);
        QSignalSpy progress(&dm.aggregateBuilder(), &data::AggregateBuilder::progress);
        QSignalSpy finished(&dm.aggregateBuilder(), &data::AggregateBuilder::finished);
        dm.seriesModel().open();
        QCOMPARE(dm.seriesModel().allSeries().size(), 3); // listed before their aggregates are known
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toInt(), 3);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().last().toInt(), 3); // of 3 series
        QCOMPARE(dm.seriesModel().allSeries().size(), 2);
        for (const data::SeriesRow& row : dm.seriesModel().allSeries())
            QVERIFY(!row.isNull(Series::AVGVAL));
        verifySpread(dm);
        // Kept: the next start reads them without a build.
        DataModule again;
        dm.connection().close();
        QVERIFY(again.openDatabase());
        again.reconnect();
        again.seriesModel().open();
        QVERIFY(!again.aggregateBuilder().isRunning());
        QCOMPARE(again.seriesModel().allSeries().size(), 2);
    }

    // A process that dies between storing value rows and their aggregates leaves nothing stale:
    // a claimed write dies with its transaction, an unclaimed one is marked by the trigger.
    void crashLeavesNothingStale_data() {
        QTest::addColumn<bool>("claimed");
        QTest::addColumn<int>("listed");
        QTest::newRow("claimed, dies before the commit") << true << 2;
        QTest::newRow("unclaimed, dies after the commit") << false << 3;
    }
    void crashLeavesNothingStale() {
        QFETCH(bool, claimed);
        QFETCH(int, listed);
        {
            ImportCase db(m_cases);
            importTwoLogs(db);
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("AGGREGATES_CRASH_DATABASE", DataModule::defaultDatabasePath());
        environment.insert("AGGREGATES_CRASH_CLAIMED", claimed ? "1" : "0");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        DataModule dm;
        QVERIFY(dm.openDatabase());
        dm.reconnect();
        dm.seriesModel().open();
        dm.aggregateBuilder().finish();
        QCOMPARE(dm.seriesModel().allSeries().size(), listed);
        for (const data::SeriesRow& row : dm.seriesModel().allSeries())
            QVERIFY(!row.isNull(Series::AVGPOS));
        data::Statement stale(dm.connection(),
                              "select count(*) from SERIESAGGREGATES where STALE <> 0");
        stale.open();
        QVERIFY(stale.next());
        QCOMPARE(stale.toInt(0), 0);
    }

    // A table of an earlier version (or one whose upgrade was killed half-way) gains the spread
    // columns at the next start; every series counts as stale until rebuilt.
    void earlierTableGainsSpread_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("no spread columns")
            << QStringList{"SPREAD", "RANGETEMP", "SDTEMP", "RANGEVAL", "SDVAL"};
        QTest::newRow("killed while adding them") << QStringList{"SPREAD", "RANGETEMP"};
        QTest::newRow("killed before the trigger") << QStringList{};
    }
    void earlierTableGainsSpread() {
        QFETCH(QStringList, dropped);
        {
            ImportCase db(m_cases);
            importTwoLogs(db);
        }
        dropSpread(dropped);
        DataModule dm;
        QCOMPARE(openAndBuild(dm).size(), dropped.contains("SPREAD") ? 2 : 0);
        QVERIFY(dm.aggregates().isKept());
        QVERIFY(dm.seriesModel().seriesWithoutAggregates().isEmpty());
        verifySpread(dm);
    }

    // An earlier version changes value rows and stores the other aggregates as exact: the
    // trigger marks the spread missing, and the series is rebuilt at the next start.
    void earlierVersionWriteIsRebuilt() {
        int first = 0;
        {
            ImportCase db(m_cases);
            importTwoLogs(db);
            first = db.dm.seriesModel().allSeries().first().toInt(Series::MEASUREMENTID);
        }
        writeAsAnotherProgram(
            {"execute block as begin "
             "rdb$set_context('USER_TRANSACTION', 'SERIESAGGREGATES', 'KEPT'); end",
             QStringLiteral("update MEASUREMENTVALUE set MVAL = 40, MTEMP = -15 "
                            "where MEASUREMENTID = %1 and POS = 2")
                 .arg(first),
             QStringLiteral("update SERIESAGGREGATES set AVGVAL = (select avg(MVAL) from "
                            "MEASUREMENTVALUE where MEASUREMENTID = %1), STALE = 0 "
                            "where MEASUREMENTID = %1")
                 .arg(first)});
        DataModule dm;
        QCOMPARE(openAndBuild(dm), QList<int>{first});
        verifySpread(dm);
    }

    // The sample standard deviation (empty below two values) and the range, from the import's
    // running totals and from the database's rebuild, also where the spread is tiny against
    // the mean (a sum of squares in double loses it there).
    void spreadIsExact_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QVariant>("deviation");
        QTest::addColumn<double>("range");
        QTest::newRow("large mean, small spread")
            << QList<double>{1048576.125, 1048576.25, 1048576.375} << QVariant(0.125) << 0.25;
        QTest::newRow("two readings") << QList<double>{10, 14} << QVariant(std::sqrt(8.0)) << 4.0;
        QTest::newRow("one reading") << QList<double>{-12.5} << QVariant() << 0.0;
    }
    void spreadIsExact() {
        QFETCH(QList<double>, values);
        QFETCH(QVariant, deviation);
        QFETCH(double, range);
        const auto verify = [&](const data::SeriesRow& row) {
            for (const int sd : {Series::SDVAL, Series::SDTEMP}) {
                QCOMPARE(row.isNull(sd), deviation.isNull());
                if (!deviation.isNull())
                    QVERIFY2(std::abs(row.toDouble(sd) - deviation.toDouble()) < 1e-9,
                             qPrintable(row.value(sd).toString()));
            }
            QCOMPARE(row.value(Series::RANGEVAL).toDouble(), range);
            QCOMPARE(row.value(Series::RANGETEMP).toDouble(), range);
        };

        importer::ReadingTotals totals;
        for (const double value : values) {
            importer::ValueRow reading;
            reading.mval = value;
            reading.mtemp = value;
            totals.add(reading);
        }
        data::SeriesRow imported;
        totals.fill(imported);
        verify(imported);

        { ImportCase db(m_cases); }
        QStringList statements{"insert into MEASUREMENT (MEASUREMENTID, SENSOR, STARTTIME, "
                               "ENDTIME) values (700, 'MS1', '2020-01-01 08:00', "
                               "'2020-01-01 08:00')"};
        for (int pos = 1; pos <= values.size(); ++pos)
            statements << QStringLiteral("insert into MEASUREMENTVALUE (MEASUREMENTID, POS, "
                                         "MDATE, MVAL, MTEMP) values (700, %1, "
                                         "'2020-01-01 08:00', %2, %2)")
                              .arg(pos)
                              .arg(values[pos - 1], 0, 'f', 3);
        writeAsAnotherProgram(statements);
        DataModule dm;
        QCOMPARE(openAndBuild(dm), QList<int>{700});
        verify(dm.seriesModel().allSeries().first());
    }

private:
    DataCases m_cases;
    ScriptedPrompts m_prompts;
};

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (const QString path = qEnvironmentVariable("AGGREGATES_CRASH_DATABASE"); !path.isEmpty())
        return storeAndDie(path, qEnvironmentVariable("AGGREGATES_CRASH_CLAIMED") == "1");
    TestAggregates test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aggregates.moc"
