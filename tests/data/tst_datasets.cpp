/*
 * Runs the data module's shared datasets against an embedded database that each test case gets as
 * its own fresh copy, next to a sensors.ini whose masks drive the profile tests. init builds the
 * case's program folder, points the folders at it and opens a new DataModule, and cleanup destroys
 * it, so no case sees another case's rows. The helpers addSeries and addValue write through the
 * module's store. The tests then read back through the series model, the value model, the store's
 * page and key readers and plain statements, and check that every path gives the same rows,
 * aggregates and derived climate values.
 */
#include "DataTestSupport.h"

#include "data/DataModule.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace data;

namespace {

// Start time shared by the helpers: a series of n values ends n minutes after it, and value pos is
// dated pos minutes after it, so a series of 3 values runs from here to 180 seconds later.
const QDateTime kStart(QDate(2024, 3, 4), QTime(10, 0));

// The series statement as the series list was first written: join, then group by every
// series column. The model must give the same rows and values.
const char* const kLiteralSeriesStatement =
    "select KENNLINIE, SERIENNUMMER, m.CAPTION1, m.CAPTION2, m.CAPTION3, m.ENDTIME, m.MANLOG, "
    "m.MEASUREMENTID, m.SENSOR, m.SORTE, m.STARTTIME, m.VAL1, avg(v.mval) as avgval, "
    "MIN(v.mval) as minval, max(v.mval) as maxval, m.CAPTION4, m.CAPTION5, m.CAPTION6, "
    "avg(v.mtemp) as avgtemp, avg(v.bulk) as avgbulk, avg(v.atro) as avgatro, "
    "avg(v.weight) as avgweight, avg(v.co2) as avgco2, avg(v.hektoliter) as avghektoliter, "
    "avg(v.taupunkt) as avgtaupunkt, avg(v.luftdruck) as avgluftdruck, avg(v.voc) as avgvoc, "
    "count(v.pos) as avgpos, m.customerid, m.supplierid,m.result_gauged, m.version, field8, "
    "field9, field10, field11, field12, field13, field14, custval8, custval9, custval10, "
    "custval11, custval12, custval13, custval14 from measurementvalue v, measurement m "
    "where v.measurementid =m.measurementid group by m.result_gauged, m.version, m.CAPTION1, "
    "m.CAPTION2, m.CAPTION3, m.ENDTIME, m.MANLOG, m.MEASUREMENTID, m.SENSOR, m.SORTE, "
    "m.STARTTIME, m.VAL1, m.KENNLINIE, m.SERIENNUMMER, m.CAPTION4, m.CAPTION5, m.CAPTION6, "
    "m.customerid, m.supplierid, field8, field9, field10, field11, field12, field13, field14, "
    "custval8, custval9, custval10, custval11, custval12, custval13, custval14 "
    "order by m.measurementid";

} // namespace

// The shared datasets on a real embedded database: series list with aggregates and profile
// filter, its refreshes and edits, value rows, lists and the generator.
class TestDatasets : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_module.reset(); }

    void newMeasurementIdsAreConsecutive();
    void seriesListMatchesLiteralStatement();
    void refreshFollowsChanges();
    void profileFilter_data();
    void profileFilter();
    void filterValues();
    void climate_data();
    void climate();
    void editingNotifiesAndKeepsOtherColumns();
    void listsAndNewestSensor();

private:
    // Stores one series under a fresh id with the given number of value rows and returns the id;
    // with values 0 only the series row is written, and the series list then leaves it out.
    int addSeries(const QString& sensor, int values, const QDateTime& start = kStart);
    void addValue(int id, int pos, double mval, double mtemp, const QDateTime& mdate,
                  const QVariant& bulk = {});
    // Dereferences the module without a check, so it can only be used between init and cleanup.
    DataModule& module() { return *m_module; }

    // Gives each test case, and each data row of a data-driven case, a folder of its own once
    // next() has been called.
    DataCases m_cases;
    RecordingPrompts m_prompts;
    // Recreated by every init and dropped by every cleanup, so the database and the models start
    // empty each time.
    std::unique_ptr<DataModule> m_module;
};

void TestDatasets::init() {
    // Must come first, because the paths asked for below belong to the case that next() starts.
    m_cases.next();
    // A program folder of the case's own, with a sensors.ini for the profile tests.
    const QString program = m_cases.filePath("program");
    QDir().mkpath(program + "/maintenance");
    // The empty database is copied rather than shared, so rows inserted by one case never reach
    // the next.
    QVERIFY(QFile::copy(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/leer.gdb",
                        program + "/leer.gdb"));
    QFile ini(program + "/maintenance/sensors.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Sensor masks for the profile tests; a sensor missing from this section, such as UNLISTED or
    // HM-NEW, ends up in profile 1.
    ini.write("[sensors]\nhidebutton=0\nBUILDING=6\nHIGH=256\nCLIMATE=4\n");
    ini.close();
    // Set before the module is created, so the database the module opens is this case's copy.
    support::Folders::setProgramDir(program);

    m_module = std::make_unique<DataModule>();
    QVERIFY(module().openDatabase());
    module().reconnect();
}

int TestDatasets::addSeries(const QString& sensor, int values, const QDateTime& start) {
    SeriesRow row;
    const int id = module().newMeasurementId();
    row.setValue(Series::MEASUREMENTID, id);
    row.setValue(Series::SENSOR, sensor);
    row.setValue(Series::STARTTIME, start);
    // The end time is start plus one minute per value, which matches the value dates set below.
    row.setValue(Series::ENDTIME, start.addSecs(60 * values));
    row.setValue(Series::MANLOG, 2);
    row.setValue(Series::CAPTION1, QStringLiteral("Probe %1").arg(id));
    row.setValue(Series::FIELD8, QStringLiteral("f8"));
    // FIELD8 and CUSTVAL9 get values, so the literal statement's plain columns are compared with
    // something other than NULL.
    row.setValue(Series::CUSTVAL9, 1.5);
    module().store().insertSeries(row);
    // Value pos gets mval 10 + pos and mtemp 20 + pos/2; odd positions get bulk 0.5 × pos and even
    // ones NULL. For 3 values that gives mval 11, 12, 13 and bulk 0.5, NULL, 1.5.
    for (int pos = 1; pos <= values; ++pos)
        addValue(id, pos, 10.0 + pos, 20.0 + pos / 2.0, start.addSecs(60 * pos),
                 pos % 2 ? QVariant(0.5 * pos) : QVariant());
    return id;
}

void TestDatasets::addValue(int id, int pos, double mval, double mtemp, const QDateTime& mdate,
                            const QVariant& bulk) {
    // Only these columns are written; the others, such as CO2, stay NULL, which is why AVGCO2
    // reads as an empty QVariant.
    ValueRow value;
    value.setValue(MValue::MEASUREMENTID, id);
    value.setValue(MValue::POS, pos);
    value.setValue(MValue::MDATE, mdate);
    value.setValue(MValue::MVAL, mval);
    value.setValue(MValue::MTEMP, mtemp);
    value.setValue(MValue::UNIT, QStringLiteral("%"));
    value.setValue(MValue::BULK, bulk);
    module().store().insertValue(value);
}

void TestDatasets::newMeasurementIdsAreConsecutive() {
    // Both ids come from the database's generator and not from stored rows, since no series is
    // inserted here.
    const int first = module().newMeasurementId();
    module().connection().rollback(); // the generator does not go back with a rollback
    QCOMPARE(module().newMeasurementId(), first + 1);
}

void TestDatasets::seriesListMatchesLiteralStatement() {
    // Three series are added: one with 3 values, one with none, and one with 2 values under a
    // sensor that sensors.ini does not list. The filter is off after open, so the unlisted sensor
    // still appears at row 1.
    const int withValues = addSeries("BUILDING", 3);
    const int without = addSeries("BUILDING", 0);
    const int more = addSeries("UNLISTED", 2);
    SeriesModel& series = module().seriesModel();
    series.open();
    QCOMPARE(series.rowCount(), 2);
    QCOMPARE(series.rowOfId(withValues), 0);
    QCOMPARE(series.rowOfId(without), -1); // a series without value rows is not listed
    QCOMPARE(series.rowOfId(more), 1);
    QCOMPARE(series.row(0).toInt(Series::AVGPOS), 3);
    // Worked from addSeries: mval 11, 12 and 13 give an average of 12 and a minimum of 11, and
    // AVGPOS is the count of value rows, 3.
    QCOMPARE(series.row(0).toDouble(Series::AVGVAL), 12.0);
    QCOMPARE(series.row(0).toDouble(Series::MINVAL), 11.0);
    QCOMPARE(series.row(0).toDouble(Series::AVGBULK), 1.0); // average over the non-null values
    // No value row has CO2, so the average over only NULLs is NULL.
    QCOMPARE(series.row(0).value(Series::AVGCO2), QVariant());

    // The literal statement orders by MEASUREMENTID, and the model must list the same rows in the
    // same order.
    Statement literal(module().connection(), kLiteralSeriesStatement);
    literal.open();
    int row = 0;
    while (literal.next()) {
        QVERIFY(row < series.rowCount());
        for (int c = 0; c < literal.columnCount(); ++c) {
            const QString name = literal.columnName(c);
            const QVariant expected = literal.value(c);
            // Each column is looked up in the model by the statement's column name, so every alias
            // such as avgval must resolve in a model row.
            const QVariant actual = series.row(row).value(QStringView(name));
            // Doubles such as averages may differ in their last bits between the two reads, so
            // they are compared fuzzily when exact equality fails.
            QVERIFY2(actual == expected || (expected.canConvert<double>() &&
                                            qFuzzyCompare(actual.toDouble(), expected.toDouble())),
                     qPrintable(QStringLiteral("row %1 %2: %3 against %4")
                                    .arg(row)
                                    .arg(name, actual.toString(), expected.toString())));
        }
        ++row;
    }
    // This also fails when the model has more rows than the statement.
    QCOMPARE(row, series.rowCount());
}

void TestDatasets::refreshFollowsChanges() {
    // first has 2 values and empty has none, so only first is listed after open.
    const int first = addSeries("BUILDING", 2);
    const int empty = addSeries("BUILDING", 0);
    SeriesModel& series = module().seriesModel();
    series.open();
    QCOMPARE(series.rowCount(), 1);

    // New series after an import.
    const int fresh = addSeries("CLIMATE", 4);
    // Loads only series that are not in the model yet: 1 for fresh, then 0 once fresh is in.
    QCOMPARE(series.loadNewSeries(), 1);
    QCOMPARE(series.rowOfId(fresh), 1);
    QCOMPARE(series.loadNewSeries(), 0);

    // A series that gained value rows and one whose rows changed.
    addValue(empty, 1, 50, 20, kStart);
    addValue(first, 3, 99, 20, kStart);
    // Reloads exactly these ids. empty now has a value row and joins the list, giving 3 rows.
    // first now has positions 1, 2 and 3, so its count becomes 3.
    series.refreshSeries({empty, first});
    QCOMPARE(series.rowCount(), 3);
    // The average of the single value 50.
    QCOMPARE(series.row(series.rowOfId(empty)).toDouble(Series::AVGVAL), 50.0);
    QCOMPARE(series.row(series.rowOfId(first)).toInt(Series::AVGPOS), 3);

    // Deleted: the value rows go with the series.
    module().store().deleteSeries(first);
    // refreshSeries also removes an id whose series is gone from the database.
    series.refreshSeries({first});
    QCOMPARE(series.rowOfId(first), -1);
    Statement count(module().connection(), "select count(*) from MEASUREMENTVALUE "
                                           "where MEASUREMENTID = ?");
    count.setInt(0, first);
    count.open();
    QVERIFY(count.next());
    QCOMPARE(count.toInt(0), 0);

    // Stored without values (an import's series before its readings): the load leaves it out.
    SeriesRow appended = series.row(series.rowOfId(fresh));
    const int appendedId = module().newMeasurementId();
    appended.setValue(Series::MEASUREMENTID, appendedId);
    module().store().insertSeries(appended);
    QCOMPARE(series.loadNewSeries(), 0);
    QCOMPARE(series.rowOfId(appendedId), -1);

    series.dropSeries({fresh}); // leaves the model only
    // The rows were empty and fresh; dropping fresh leaves 1, and refreshing fresh reads it back
    // from the database, where it still is, giving 2.
    QCOMPARE(series.rowCount(), 1);
    series.refreshSeries({fresh});
    QCOMPARE(series.rowCount(), 2);

    // After all this the model equals a fresh load.
    const QList<SeriesRow> incremental = series.rows();
    series.open();
    QCOMPARE(series.rows(), incremental);
}

void TestDatasets::profileFilter_data() {
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<int>("sensorProfile");
    QTest::addColumn<int>("chosenProfile");
    QTest::addColumn<bool>("listed");
    // Mask 6 (profiles 2 and 3) belongs to profile 2, its lowest bit.
    QTest::newRow("mask 6, profile 2") << "BUILDING" << 2 << 2 << true;
    QTest::newRow("mask 6, profile 3") << "BUILDING" << 2 << 3 << false;
    // Mask 256 has none of bits 0 to 7: profile 1, like an unlisted sensor.
    QTest::newRow("mask 256, profile 1") << "HIGH" << 1 << 1 << true;
    QTest::newRow("mask 256, profile 2") << "HIGH" << 1 << 2 << false;
    QTest::newRow("unlisted, profile 1") << "HM-NEW" << 1 << 1 << true;
    QTest::newRow("letter case ignored") << "climate" << 3 << 3 << true;
    QTest::newRow("no profile chosen") << "HM-NEW" << 1 << 0 << false;
}

void TestDatasets::profileFilter() {
    QFETCH(QString, sensor);
    QFETCH(int, sensorProfile);
    QFETCH(int, chosenProfile);
    QFETCH(bool, listed);
    // profileOfSensor is static and works from the sensor name alone, and the series row's BRANCHE
    // must match it.
    QCOMPARE(DataModule::profileOfSensor(sensor), sensorProfile);
    const int id = addSeries(sensor, 1);
    SeriesModel& series = module().seriesModel();
    series.open();
    QCOMPARE(series.row(0).toInt(Series::BRANCHE), sensorProfile);
    // Changing the profile alone does not filter.
    module().setCurrentProfile(chosenProfile);
    QCOMPARE(series.rowCount(), 1); // the filter is still off
    // With the filter on, only a series of the chosen profile stays; profile 0 lists nothing, as
    // the last data row shows.
    series.setFiltered(true);
    QCOMPARE(series.rowOfId(id) == 0, listed);
    // allSeries keeps every row whatever the filter.
    QCOMPARE(series.allSeries().size(), 1);
    series.setFiltered(false);
    // Turning the filter off brings the row back at 0.
    QCOMPARE(series.rowOfId(id), 0);
}

void TestDatasets::filterValues() {
    // a has positions 1 to 3 and b has 1 and 2, five value rows in all.
    const int a = addSeries("BUILDING", 3);
    const int b = addSeries("BUILDING", 2);
    ValueModel& values = module().valueModel();
    // Fills the value model with b's rows in position order.
    module().filterValues(b);
    QCOMPARE(values.rowCount(), 2);
    QCOMPARE(values.row(0).toInt(MValue::MEASUREMENTID), b);
    QCOMPARE(values.row(0).toInt(MValue::POS), 1);
    QCOMPARE(values.row(1).toInt(MValue::POS), 2);
    // An id with no series gives an empty model and no error.
    module().filterValues(b + 100);
    QCOMPARE(values.rowCount(), 0);
    // Id 0 loads every value row: a's three rows, then b's two, so a is at row 0 and b at row 4.
    module().filterValues(0);
    QCOMPARE(values.rowCount(), 5);
    QCOMPARE(values.row(0).toInt(MValue::MEASUREMENTID), a);
    QCOMPARE(values.row(4).toInt(MValue::MEASUREMENTID), b);

    // In time order, with the five columns of that query only.
    addValue(a, 4, 1, 2, kStart.addDays(-1));
    const QList<ValueRow> byDate = module().valuesByDate(a);
    QCOMPARE(byDate.size(), 4);
    QCOMPARE(byDate.first().toInt(MValue::POS), 4);
    QVERIFY(!byDate.first().isNull(MValue::MTEMP));
    QVERIFY(byDate.first().isNull(MValue::UNIT));
}

void TestDatasets::climate_data() {
    QTest::addColumn<QString>("sensor");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("temperature");
    QTest::addColumn<double>("humidity");
    QTest::addColumn<QVariant>("dewPoint");
    QTest::addColumn<QVariant>("absolute");
    // Reference values of psychrometric tables: 20 °C / 50 % → 9.3 °C, 8.6 g/m³;
    // 60 °C / 30 % (the coefficients above 51 °C) → 36.2 °C, 38.9 g/m³.
    QTest::newRow("climate series, 20 °C, 50 %")
        << "CLIMATE" << "%" << 20.0 << 50.0 << QVariant(9.26) << QVariant(8.62);
    QTest::newRow("climate series, 60 °C, 30 %")
        << "CLIMATE" << "%" << 60.0 << 30.0 << QVariant(36.16) << QVariant(38.92);
    // Zero or negative humidity gives NULL for both derived values.
    QTest::newRow("no humidity") << "CLIMATE" << "%" << 20.0 << 0.0 << QVariant() << QVariant();
    QTest::newRow("negative humidity")
        << "CLIMATE" << "%" << 20.0 << -5.0 << QVariant() << QVariant();
    // Wood moisture is no relative humidity: a building or unlisted sensor's "%" gets nothing.
    QTest::newRow("wood moisture, building series")
        << "BUILDING" << "%" << 21.5 << 12.4 << QVariant() << QVariant();
    QTest::newRow("wood moisture, unlisted sensor")
        << "31" << "%" << 21.5 << 12.4 << QVariant() << QVariant();
    // The units "%rF" and "% RH" mark relative humidity for any sensor, "%rel" does not, and plain
    // "%" counts only on a climate series.
    QTest::newRow("relative humidity unit, unlisted sensor")
        << "31" << "%rF" << 20.0 << 50.0 << QVariant(9.26) << QVariant(8.62);
    QTest::newRow("relative humidity unit, building series")
        << "BUILDING" << "% RH" << 20.0 << 50.0 << QVariant(9.26) << QVariant(8.62);
    QTest::newRow("another unit with r in it")
        << "BUILDING" << "%rel" << 20.0 << 50.0 << QVariant() << QVariant();
}

void TestDatasets::climate() {
    QFETCH(QString, sensor);
    QFETCH(QString, unit);
    QFETCH(double, temperature);
    QFETCH(double, humidity);
    QFETCH(QVariant, dewPoint);
    QFETCH(QVariant, absolute);
    // A series with no value rows yet, then one row whose humidity is mval and whose temperature
    // is mtemp.
    const int id = addSeries(sensor, 0);
    addValue(id, 1, humidity, temperature, kStart);
    // Updates every value row, having no WHERE; the case's own database holds only the row just
    // added.
    data::Statement setUnit(module().connection(), "update MEASUREMENTVALUE set UNIT = ?");
    setUnit.setValue(0, unit);
    setUnit.execute();
    // Every way a value row is read: the value dataset, a page of the browser, a sort key, one
    // row.
    module().filterValues(id);
    data::ValueColumns page;
    // Reads a page of up to 10 rows of this series, starting at 0.
    module().store().readValues(page, id, 0, 10);
    data::ValueColumns keys; // what sorting by tautemp reads of a row not read yet
    // Reads the TAUTEMP sort keys from row 0 on.
    module().store().readValueKeys(keys, id, 0, MValue::TAUTEMP);
    // The four rows come from separate read paths, so a derived column computed in one path but
    // not in another fails here; value_or turns a row the store does not find into a default
    // ValueRow.
    const QList<ValueRow> rows{module().valueModel().row(0), page.row(0), keys.row(0),
                               module().store().refreshValue(id, 1).value_or(ValueRow())};
    for (const ValueRow& row : rows) {
        QCOMPARE(row.isNull(MValue::TAUTEMP), dewPoint.isNull());
        QCOMPARE(row.isNull(MValue::ABSFEUCHTE), absolute.isNull());
        if (!dewPoint.isNull()) {
            // The tolerance is 0.01 because the reference values are rounded to two decimals.
            QVERIFY2(qAbs(row.toDouble(MValue::TAUTEMP) - dewPoint.toDouble()) < 0.01,
                     qPrintable(row.toString(MValue::TAUTEMP)));
            QVERIFY2(qAbs(row.toDouble(MValue::ABSFEUCHTE) - absolute.toDouble()) < 0.01,
                     qPrintable(row.toString(MValue::ABSFEUCHTE)));
        }
    }
    // The name used for sorting, tautemp, must map to the same column the rows were checked on.
    QCOMPARE(ValueRow::columnIndex(u"tautemp"), int(MValue::TAUTEMP));
}

void TestDatasets::editingNotifiesAndKeepsOtherColumns() {
    const int id = addSeries("BUILDING", 1);
    // FIELD1 and AVG2 are set behind the model's back, so they survive only if post leaves the
    // columns it did not edit alone.
    module().connection().execute("update MEASUREMENT set FIELD1 = 'kept', AVG2 = 4.5");
    SeriesModel& series = module().seriesModel();
    series.open();
    QSignalSpy edited(&series, &SeriesModel::afterEdit);
    QSignalSpy posted(&series, &SeriesModel::afterPost);
    QSignalSpy cancelled(&series, &SeriesModel::afterCancel);

    // CAPTION1 is read-only in the model, while CAPTION2 below accepts setData.
    QVERIFY(!(series.flags(series.index(0, Series::CAPTION1)) & Qt::ItemIsEditable));
    // edit must come before setData and setValue; edit, post and cancel each emit their signal
    // once.
    series.edit(0);
    QCOMPARE(edited.size(), 1);
    QVERIFY(series.setData(series.index(0, Series::CAPTION2), QStringLiteral("Halle 3")));
    series.post();
    QCOMPARE(posted.size(), 1);
    // post ends edit mode and has written to the database by the time it returns, as the store
    // read just after shows.
    QVERIFY(!series.isEditing());
    const std::optional<SeriesRow> stored = module().store().refreshSeries(id);
    QVERIFY(stored);
    QCOMPARE(stored->toString(Series::CAPTION2), QString("Halle 3"));
    QCOMPARE(stored->toString(Series::FIELD1), QString("kept")); // not lost by the update
    QCOMPARE(stored->toDouble(Series::AVG2), 4.5);

    series.edit(0);
    series.setValue(Series::CAPTION2, QStringLiteral("wrong"));
    series.setValue(Series::AVGVAL, 1000.0); // aggregates are never written
    // cancel drops both changes from the model row, and neither reached the database.
    series.cancel();
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(series.row(0).toString(Series::CAPTION2), QString("Halle 3"));
    QCOMPARE(module().store().refreshSeries(id)->toString(Series::CAPTION2), QString("Halle 3"));

    // Removes the row from the model and the series from the database.
    series.deleteSeries(0);
    QCOMPARE(series.rowCount(), 0);
    QVERIFY(!module().store().refreshSeries(id));
}

void TestDatasets::listsAndNewestSensor() {
    // An empty database gives no sensor rather than an empty name.
    QCOMPARE(module().newestSensor(), std::nullopt);
    addSeries("FIRST", 1);
    // NEWEST has no value rows and the same start time as FIRST, yet it is returned, so the lookup
    // does not need values.
    addSeries("NEWEST", 0);
    QCOMPARE(module().newestSensor(), std::optional<QString>("NEWEST"));

    Connection& db = module().connection();
    // Rows of CUSTOMERTYPE 1 land in customers and rows of type 2 in suppliers.
    db.execute("insert into CUSTOMER (CUSTOMERID, CUSTOMERNAME, CUSTOMERTYPE) values "
               "(1, 'Zimmerei', 1)");
    db.execute("insert into CUSTOMER (CUSTOMERID, CUSTOMERNAME, CUSTOMERTYPE) values "
               "(2, 'Holzhandel', 2)");
    db.execute("insert into CUSTOMER (CUSTOMERID, CUSTOMERNAME, CUSTOMERTYPE, CITY) values "
               "(3, 'Bauhof', 1, 'Linz')");
    module().customers().open();
    module().suppliers().open();
    QCOMPARE(module().customers().rowCount(), 2);
    // Bauhof, inserted last, comes first, ahead of Zimmerei.
    QCOMPARE(module().customers().row(0).toString(Customer::CUSTOMERNAME), QString("Bauhof"));
    QCOMPARE(module().customers().row(0).toString(Customer::CITY), QString("Linz"));
    QCOMPARE(module().suppliers().rowCount(), 1);
    // Suppliers are read with the Customer column indices as well.
    QCOMPARE(module().suppliers().row(0).toInt(Customer::CUSTOMERID), 2);
}

QTEST_GUILESS_MAIN(TestDatasets)
#include "tst_datasets.moc"
