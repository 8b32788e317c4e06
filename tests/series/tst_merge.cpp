/*
 * Runs series::mergeSeries against a database that init renews before every test, with English as
 * the interface language until cleanup restores German. Each test builds its sources with
 * m_db.addSeries and merges a list of ids. It then checks the outcome, reads the new series and
 * value rows back through the store, and counts the MEASUREMENT and MEASUREMENTVALUE rows to show
 * what was or was not written. Messages are checked in m_prompts.shown, which init clears. The
 * last test runs the merge through the acMergeMeasurements action, with a FakeBrowser giving the
 * selection and taking the focus.
 */
#include "SeriesTestSupport.h"

#include "app/MainActions.h"
#include "series/SeriesMerge.h"
#include "series/ui/SeriesOperations.h"
#include "support/Language.h"

#include <QtTest>

using data::MValue;
using data::Series;
using series::MergeOutcome;

// Merging series on a real database: the new series row, the value rows in time order, the
// SORTE and unit checks, and the action reporting the new series to the browser.
class TestMerge : public QObject {
    Q_OBJECT

private slots:
    void init();
    void consecutiveSeries();
    void interleavedSeriesFollowTheTime();
    void oneSeriesAsksForTwo();
    void valuesStoredOutOfOrderAreRenumbered();
    void sorteCheck_data();
    void sorteCheck();
    void differingUnitsAreRefused_data();
    void differingUnitsAreRefused();
    void sameUnitsWrittenDifferentlyMerge_data();
    void sameUnitsWrittenDifferentlyMerge();
    void nothingSelected();
    void failurePartWayLeavesNothing();
    void actionFocusesTheNewSeries();
    void cleanup();

private:
    // The merged value rows by POS.
    QList<data::ValueRow> valuesOf(int id) { return m_db.dm().store().values(id); }
    // German in every interface language.
    static QString refusal() {
        // The same text refuses both a SORTE mismatch and a unit mismatch.
        return QStringLiteral(
            "Das Zusammenführen von Messreihen unterschiedlicher Einheit ist nicht möglich.");
    }

    SeriesDatabase m_db;
    PromptRecorder m_prompts;
};

void TestMerge::init() {
    // A new database per test keeps one test's ids and row counts out of the next.
    m_db.newDatabase();
    m_prompts.shown.clear();
    support::setActiveLanguage(support::English);
}

void TestMerge::cleanup() {
    support::setActiveLanguage(support::German);
}

void TestMerge::consecutiveSeries() {
    const int first = m_db.addSeries(
        {{m_db.at(10, 0), 11}, {m_db.at(10, 1), 12}, {m_db.at(10, 2), 13}}, "A", "SN-1", "Sensor1");
    const int second =
        m_db.addSeries({{m_db.at(11, 0), 21}, {m_db.at(11, 5), 22}}, "A", "SN-2", "Sensor2");

    // The new series shows the serial number SN-1, SORTE A and sensor Sensor1 of the first source.
    const series::MergeResult result = series::mergeSeries(m_db.dm(), {first, second});
    QCOMPARE(result.outcome, MergeOutcome::Merged);
    QVERIFY(result.measurementId > second);
    QVERIFY(m_prompts.shown.isEmpty());

    const data::SeriesRow merged = *m_db.dm().store().refreshSeries(result.measurementId);
    QCOMPARE(merged.value(Series::MANLOG), QVariant(0));
    for (const int caption : {Series::CAPTION1, Series::CAPTION2, Series::CAPTION3})
        QCOMPARE(merged.toString(caption), QString("????"));
    QCOMPARE(merged.toString(Series::SERIENNUMMER), QString("SN-1"));
    QCOMPARE(merged.toString(Series::SORTE), QString("A"));
    QCOMPARE(merged.toString(Series::SENSOR), QString("Sensor1"));
    // Start and end come from the earliest reading of first and the latest of second.
    QCOMPARE(merged.toDateTime(Series::STARTTIME), m_db.at(10, 0));
    QCOMPARE(merged.toDateTime(Series::ENDTIME), m_db.at(11, 5));
    for (const int empty : {Series::KENNLINIE, Series::VAL1, Series::CAPTION4, Series::CUSTOMERID,
                            Series::SUPPLIERID, Series::FIELD8, Series::CUSTVAL8})
        QVERIFY2(merged.isNull(empty), Series::names[empty]);

    // The five readings are renumbered from POS 1 and carry the new id.
    const QList<data::ValueRow> values = valuesOf(result.measurementId);
    QCOMPARE(values.size(), 5);
    const QList<double> expected{11, 12, 13, 21, 22};
    for (int i = 0; i < values.size(); ++i) {
        QCOMPARE(values[i].toInt(MValue::POS), i + 1);
        QCOMPARE(values[i].toInt(MValue::MEASUREMENTID), result.measurementId);
        QCOMPARE(values[i].toDouble(MValue::MVAL), expected[i]);
        QCOMPARE(values[i].toString(MValue::UNITTEMP), QString("°C"));
    }
    QCOMPARE(values[3].toString(MValue::BARCODE), QString("B1")); // every column is copied

    // The sources stay as they were; the browser lists the new series as merged.
    QCOMPARE(valuesOf(first).size(), 3);
    QCOMPARE(valuesOf(second).size(), 2);
    data::SeriesModel& model = m_db.dm().seriesModel();
    const int row = model.rowOfId(result.measurementId);
    QVERIFY(row >= 0);
    // AVGPOS in the browser's model equals the number of merged values, 5.
    QCOMPARE(model.row(row).toInt(Series::AVGPOS), 5);
    QCOMPARE(model.row(row).value(Series::MANLOG), QVariant(0));
}

void TestMerge::interleavedSeriesFollowTheTime() {
    const int first = m_db.addSeries({{m_db.at(9, 0), 1}, {m_db.at(9, 2), 3}, {m_db.at(9, 4), 5}});
    const int second = m_db.addSeries({{m_db.at(9, 1), 2}, {m_db.at(9, 3), 4}});
    // The selection lists second before first, yet the values follow their times, alternating
    // between the sources from 1 to 5.
    const series::MergeResult result = series::mergeSeries(m_db.dm(), {second, first});
    QCOMPARE(result.outcome, MergeOutcome::Merged);
    QList<double> order;
    for (const data::ValueRow& value : valuesOf(result.measurementId))
        order << value.toDouble(MValue::MVAL);
    QCOMPARE(order, (QList<double>{1, 2, 3, 4, 5}));
    const data::SeriesRow merged = *m_db.dm().store().refreshSeries(result.measurementId);
    QCOMPARE(merged.toDateTime(Series::STARTTIME), m_db.at(9, 0));
    QCOMPARE(merged.toDateTime(Series::ENDTIME), m_db.at(9, 4));
}

void TestMerge::oneSeriesAsksForTwo() {
    const int source = m_db.addSeries({{m_db.at(8, 10), 10}});
    // The same id given twice counts as one series, so the merge stops with one message and writes
    // nothing.
    QCOMPARE(series::mergeSeries(m_db.dm(), {source, source}).outcome, MergeOutcome::OnlyOne);
    QCOMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_prompts.shown[0].text,
             QString("Please select at least two series of measurement to merge."));
    QCOMPARE(m_db.count("MEASUREMENT"), 1);
    QCOMPARE(m_db.count("MEASUREMENTVALUE"), 1);
}

// The merge orders by time, not by POS: 10, 20, 25, 30, with the second series' 25 between 20 and
// 30 of the first.
void TestMerge::valuesStoredOutOfOrderAreRenumbered() {
    // Stored out of time order: POS 1 is the latest reading.
    const int first =
        m_db.addSeries({{m_db.at(8, 30), 30}, {m_db.at(8, 10), 10}, {m_db.at(8, 20), 20}});
    const int second = m_db.addSeries({{m_db.at(8, 25), 25}});
    const series::MergeResult result = series::mergeSeries(m_db.dm(), {first, second});
    QCOMPARE(result.outcome, MergeOutcome::Merged);
    const QList<data::ValueRow> values = valuesOf(result.measurementId);
    QCOMPARE(values.size(), 4);
    const QList<double> expected{10, 20, 25, 30};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(values[i].toInt(MValue::POS), i + 1);
        QCOMPARE(values[i].toDouble(MValue::MVAL), expected[i]);
    }
}

// By these rows, SORTE texts must match exactly, case included. An empty SORTE on the first source
// still accepted A, while A followed by an empty one was refused.
void TestMerge::sorteCheck_data() {
    QTest::addColumn<QString>("firstMaterial");
    QTest::addColumn<QString>("secondMaterial");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty then A") << ""
                                  << "A" << true;
    QTest::newRow("A then empty") << "A"
                                  << "" << false;
    QTest::newRow("A then B") << "A"
                              << "B" << false;
    QTest::newRow("A then A") << "A"
                              << "A" << true;
    QTest::newRow("a then A") << "a"
                              << "A" << false;
}

void TestMerge::sorteCheck() {
    QFETCH(QString, firstMaterial);
    QFETCH(QString, secondMaterial);
    QFETCH(bool, accepted);
    const int first = m_db.addSeries({{m_db.at(7, 0), 1}}, firstMaterial);
    const int second = m_db.addSeries({{m_db.at(7, 1), 2}}, secondMaterial);
    const int seriesBefore = m_db.count("MEASUREMENT");
    const series::MergeResult result = series::mergeSeries(m_db.dm(), {first, second});
    if (accepted) {
        QCOMPARE(result.outcome, MergeOutcome::Merged);
        QVERIFY(m_prompts.shown.isEmpty());
        QCOMPARE(m_db.count("MEASUREMENT"), seriesBefore + 1);
        return;
    }
    QCOMPARE(result.outcome, MergeOutcome::Refused);
    QCOMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_prompts.shown[0].text, refusal());
    QCOMPARE(m_prompts.shown[0].icon, support::UserPrompts::Icon::Information);
    QCOMPARE(m_db.count("MEASUREMENT"), seriesBefore);
    // The two source values are untouched, and no merged value exists.
    QCOMPARE(m_db.count("MEASUREMENTVALUE"), 2);
}

// Each row changes one unit of the second source's reading, either the value unit or the
// temperature unit, and each change refuses the merge.
void TestMerge::differingUnitsAreRefused_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("unitTemp");
    QTest::newRow("temperature °F") << "%"
                                    << "°F";
    QTest::newRow("moisture g/m3") << "g/m3"
                                   << "°C";
    QTest::newRow("relative humidity") << "%rF"
                                       << "°C";
}

void TestMerge::differingUnitsAreRefused() {
    QFETCH(QString, unit);
    QFETCH(QString, unitTemp);
    const int first = m_db.addSeries({{m_db.at(6, 0), 1}, {m_db.at(6, 2), 3}});
    const int second = m_db.addSeries({{m_db.at(6, 1), 2, 20, unit, unitTemp}});
    const series::MergeResult result = series::mergeSeries(m_db.dm(), {first, second});
    QCOMPARE(result.outcome, MergeOutcome::Refused);
    QCOMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_prompts.shown[0].text, refusal());
    QCOMPARE(m_db.count("MEASUREMENT"), 2);
    // Three values remain, all in the sources; none were merged.
    QCOMPARE(m_db.count("MEASUREMENTVALUE"), 3);
}

// Instrument generations write the same unit differently: such series merge.
void TestMerge::sameUnitsWrittenDifferentlyMerge_data() {
    // These spellings count as the same unit as the first source's: "% F" and "° C", "øC", and
    // "°c".
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("unitTemp");
    QTest::newRow("legacy % F, ° C") << "% F"
                                     << "° C";
    QTest::newRow("old degree sign") << "%"
                                     << "øC";
    QTest::newRow("letter case") << "%"
                                 << "°c";
}

void TestMerge::sameUnitsWrittenDifferentlyMerge() {
    QFETCH(QString, unit);
    QFETCH(QString, unitTemp);
    const int first = m_db.addSeries({{m_db.at(6, 0), 1}, {m_db.at(6, 2), 3}});
    const int second = m_db.addSeries({{m_db.at(6, 1), 2, 20, unit, unitTemp}});
    const series::MergeResult result = series::mergeSeries(m_db.dm(), {first, second});
    QCOMPARE(result.outcome, MergeOutcome::Merged);
    QVERIFY(m_prompts.shown.isEmpty());
    // Six values: three in the sources and three copied into the merged series.
    QCOMPARE(m_db.count("MEASUREMENTVALUE"), 6);
}

void TestMerge::nothingSelected() {
    m_db.addSeries({{m_db.at(5, 0), 1}});
    // An empty list returns NothingSelected without a message.
    QCOMPARE(series::mergeSeries(m_db.dm(), {}).outcome, MergeOutcome::NothingSelected);
    // Identities are positive: anything else selects nothing.
    QCOMPARE(series::mergeSeries(m_db.dm(), {0, -3}).outcome, MergeOutcome::NothingSelected);
    QVERIFY(m_prompts.shown.isEmpty());
    QCOMPARE(m_db.count("MEASUREMENT"), 1);
    // The model still lists only the one series.
    QCOMPARE(m_db.dm().seriesModel().rowCount(), 1);
}

void TestMerge::failurePartWayLeavesNothing() {
    const int source = m_db.addSeries({{m_db.at(3, 0), 1}, {m_db.at(3, 1), 2}, {m_db.at(3, 2), 3}});
    const int other = m_db.addSeries({{m_db.at(2, 0), 9}});
    data::Connection& connection = m_db.dm().connection();
    // The exception and the trigger make any insert of a value row with BARCODE 'FAIL' fail. The
    // commit puts them in force before the update below.
    connection.execute("create exception REFUSED 'refused'");
    connection.execute("create trigger REFUSE_FAIL for MEASUREMENTVALUE before insert as "
                       "begin if (new.BARCODE = 'FAIL') then exception REFUSED; end");
    connection.commit();
    // Marks the third reading of source, so the merge fails while copying that row.
    connection.execute(QStringLiteral("update MEASUREMENTVALUE set BARCODE = 'FAIL' "
                                      "where MEASUREMENTID = %1 and POS = 3")
                           .arg(source));

    QVERIFY_THROWS_EXCEPTION(data::FbError, series::mergeSeries(m_db.dm(), {source, other}));
    // Both counts are as before the merge, two series and four values, so nothing the merge wrote
    // remains.
    QCOMPARE(m_db.count("MEASUREMENT"), 2);
    QCOMPARE(m_db.count("MEASUREMENTVALUE"), 4);
    // The transaction goes on: the update before the merge is still there.
    QCOMPARE(valuesOf(source).at(2).toString(MValue::BARCODE), QString("FAIL"));
}

void TestMerge::actionFocusesTheNewSeries() {
    const int first = m_db.addSeries({{m_db.at(4, 0), 1}});
    const int second = m_db.addSeries({{m_db.at(4, 1), 2}});
    QWidget window;
    app::MainActions actions(&window);
    FakeBrowser browser;
    series::SeriesOperations operations(
        [&](const QString& name) { return actions.get(name); }, browser, &window);
    operations.setDataModule(&m_db.dm());
    QAction* merge = actions.get("acMergeMeasurements");
    // With the data module set, the merge action is enabled.
    QVERIFY(merge->isEnabled());

    browser.selected = {first, second};
    merge->trigger();
    // The browser was asked to focus the new series; its id exceeds both sources' ids, and the
    // model lists it.
    QVERIFY(browser.focused > second);
    QVERIFY(m_db.dm().seriesModel().rowOfId(browser.focused) >= 0);

    browser.focused = 0;
    browser.selected = {};
    // With nothing selected, the action focuses nothing and adds no series: the three are the two
    // sources and the first merge.
    merge->trigger();
    QCOMPARE(browser.focused, 0);
    QCOMPARE(m_db.count("MEASUREMENT"), 3);
}

QTEST_MAIN(TestMerge)
#include "tst_merge.moc"
