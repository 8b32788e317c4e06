/*
 * Tests how DataModule opens its Firebird database. On first start it copies a template into the
 * default folder. It then runs numbered upgrade steps, records which ones succeeded, passes over
 * steps whose columns or indexes already exist and writes other step failures to the event log.
 * When opening fails it shows exactly one prompt. The anonymous-namespace helpers build the
 * expected column lists in table order and store one series, so a later open can show the data
 * survives; init advances m_cases before every test function, and RecordingPrompts collects the
 * messages shown, which tests clear before the open they check.
 */
#include "DataTestSupport.h"

#include "data/DataModule.h"
#include "support/EventLog.h"
#include "support/Settings.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using data::DataModule;

namespace {

// Converts each Latin-1 literal to a QString, keeping order, so long column lists can be written
// compactly.
QStringList names(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* name : list)
        result << QString::fromLatin1(name);
    return result;
}

// Both ends are inclusive, e.g. numbered("AVG", 1, 6) gives AVG1 to AVG6; from greater than to
// gives an empty list.
QStringList numbered(const QString& prefix, int from, int to) {
    QStringList result;
    for (int i = from; i <= to; ++i)
        result << prefix + QString::number(i);
    return result;
}

// Every column the upgraded schema has, in table order.
QStringList measurementColumns() {
    // The order of these pieces must match tableColumns exactly, since QCOMPARE compares the lists
    // element by element.
    return names({"MEASUREMENTID", "CAPTION1", "CAPTION2", "CAPTION3", "SENSOR", "STARTTIME",
                  "ENDTIME", "VAL1", "MANLOG", "SORTE", "KENNLINIE", "SERIENNUMMER", "CAPTION4",
                  "CAPTION5", "CAPTION6"}) +
           numbered("AVG", 1, 6) + numbered("FIELD", 1, 14) + numbered("CUSTVAL", 8, 14) +
           names({"CUSTOMERID", "SUPPLIERID", "VERSION", "RESULT_GAUGED"});
}

// Caption and value columns interleave as CUSTCAPTION1, CUSTVAL1, CUSTCAPTION2 and so on to
// CUSTVAL6, and they sit between ATROIUNIT and HEKTOLITERUNIT.
QStringList valueColumns() {
    QStringList custom;
    for (int i = 1; i <= 6; ++i)
        custom << QStringLiteral("CUSTCAPTION%1").arg(i) << QStringLiteral("CUSTVAL%1").arg(i);
    return names({"MEASUREMENTID", "MDATE", "MVAL", "POS", "MTEMP", "UNIT", "UNITTEMP", "WEIGHT",
                  "WEIGHTUNIT", "BULK", "BULKUNIT", "ATRO", "ATROIUNIT"}) +
           custom +
           names({"HEKTOLITERUNIT", "HEKTOLITER", "BARCODE", "TAUPUNKTUNIT", "TAUPUNKT", "CO2UNIT",
                  "CO2", "LUFTDRUCKUNIT", "LUFTDRUCK", "VOCUNIT", "VOC"});
}

QStringList customerColumns() {
    return names({"CUSTOMERID", "CUSTOMERNAME", "CUSTOMERTYPE", "UID", "PLZ", "CITY", "COUNTRY",
                  "STREET1", "STREET2", "CONTACTNAME", "TELEPHONE", "EMAIL", "COMMENT1",
                  "COMMENT2"});
}

// Inclusive list of step numbers in the form appliedUpgradeSteps returns, e.g. steps(1, 13) is 1
// to 13.
QList<int> steps(int from, int to) {
    QList<int> result;
    for (int i = from; i <= to; ++i)
        result << i;
    return result;
}

// Runs a one-value query and returns the first column of its first row; -1 when no row comes back,
// which no count(*) comparison expects.
int countOf(data::Connection& connection, const QString& sql) {
    data::Statement statement(connection, sql);
    statement.open();
    return statement.next() ? statement.toInt(0) : -1;
}

// Inserts one series with a fresh id and a 30-minute window, then one value at POS 1 under the
// same id. It commits so the rows outlast this module and are there for the next open.
void storeOneSeries(DataModule& module) {
    data::SeriesRow series;
    series.setValue(data::Series::MEASUREMENTID, module.newMeasurementId());
    series.setValue(data::Series::SENSOR, QStringLiteral("HM8-WS1"));
    series.setValue(data::Series::STARTTIME, QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    series.setValue(data::Series::ENDTIME, QDateTime(QDate(2024, 5, 2), QTime(9, 30)));
    module.store().insertSeries(series);
    data::ValueRow value;
    value.setValue(data::MValue::MEASUREMENTID, series.value(data::Series::MEASUREMENTID));
    value.setValue(data::MValue::POS, 1);
    value.setValue(data::MValue::MDATE, QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    value.setValue(data::MValue::MVAL, 12.5);
    value.setValue(data::MValue::MTEMP, 20.0);
    module.store().insertValue(value);
    // Without this commit the rows would not be guaranteed to reach the database file before the
    // module goes out of scope.
    module.commit();
}

// The event log's lines about upgrade steps since `from` lines.
QStringList upgradeLines(qsizetype from) {
    // from is the event count taken before the open under test, so mid drops older lines; filter
    // is case-sensitive.
    return support::getEventLog().currentEvents().mid(from).filter("Upgrade step");
}

} // namespace

// Opening the database: template copy, connection, the fourteen upgrade steps, and the message
// shown when the database cannot be opened.
class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    // Tests index currentEvents() from a size snapshot, so the log is given a large line memory, 1
    // << 20, once for the whole run.
    void initTestCase() { support::getEventLog().setLineMemory(1 << 20); }
    void init() { m_cases.next(); }

    void firstStartCopiesTemplateAndUpgrades();
    void secondStartChangesNothing();
    void olderDatabaseGainsMissingColumns();
    void stepLeftHalfDoneIsCompleted();
    void stepFailingOtherwiseIsLogged();
    void databaseNameElsewhere();
    void failureShowsMessage_data();
    void failureShowsMessage();
    void databaseInUseByAnotherProcess();
    void debugSetting_data();
    void debugSetting();

private:
    DataCases m_cases;
    RecordingPrompts m_prompts;
};

// Needs a case whose default folder does not exist yet, so that openDatabase is what creates it
// together with DATA.gdb.
void TestDatabase::firstStartCopiesTemplateAndUpgrades() {
    m_prompts.messages.clear();
    DataModule module;
    QVERIFY(!QDir(DataModule::defaultFolder()).exists());
    QVERIFY(module.openDatabase());
    QCOMPARE(m_prompts.messages, QStringList());
    QVERIFY(QFile::exists(DataModule::defaultFolder() + "/DATA.gdb"));
    // The default folder is the quillbox subfolder of the machine data folder.
    QCOMPARE(DataModule::defaultFolder(), support::Folders::machineDataDir() + "/quillbox");
    QCOMPARE(module.connection().databaseName(), DataModule::defaultDatabasePath());
    // The template has CAPTION1 to CAPTION3 already, so only step 14 fails.
    QCOMPARE(module.appliedUpgradeSteps(), steps(1, 13));

    module.reconnect();
    data::Connection& db = module.connection();
    QCOMPARE(tableColumns(db, "MEASUREMENT"), measurementColumns());
    QCOMPARE(tableColumns(db, "MEASUREMENTVALUE"), valueColumns());
    QCOMPARE(tableColumns(db, "CUSTOMER"), customerColumns());
    // All four index names must be present in Firebird's rdb$indices after the upgrade.
    QCOMPARE(countOf(db, "select count(*) from rdb$indices where rdb$index_name in "
                         "('IDXCUSTEMER1', 'IDXCUSTEMER2', 'IDXCUSTEMER3', 'IDXCUSTEMER4')"),
             4);
    // Every dataset's statement runs on the upgraded schema.
    module.seriesModel().open();
    module.customers().open();
    module.suppliers().open();
    module.filterValues(0);
    // A freshly copied and upgraded database holds no series.
    QCOMPARE(module.seriesModel().rowCount(), 0);
}

// The first module lives only in the inner scope, so it is destroyed before the second open. That
// second open must apply no step, log no upgrade line and still read back the stored series.
void TestDatabase::secondStartChangesNothing() {
    {
        DataModule first;
        QVERIFY(first.openDatabase());
        first.reconnect();
        storeOneSeries(first);
    }
    // Snapshot taken after the first module is gone, so only lines from the second open are
    // checked.
    const qsizetype logged = support::getEventLog().currentEvents().size();
    DataModule second;
    QVERIFY(second.openDatabase());
    QCOMPARE(second.appliedUpgradeSteps(), QList<int>());
    // What is there already is no failure.
    QCOMPARE(upgradeLines(logged), QStringList());
    second.reconnect();
    QCOMPARE(tableColumns(second.connection(), "MEASUREMENT"), measurementColumns());
    second.seriesModel().open();
    QCOMPARE(second.seriesModel().rowCount(), 1);
    QCOMPARE(second.seriesModel().row(0).toString(data::Series::SENSOR), QString("HM8-WS1"));
    QCOMPARE(second.seriesModel().row(0).toInt(data::Series::AVGPOS), 1);
}

// Drops the columns steps 11 to 13 add: three from MEASUREMENT and eleven from MEASUREMENTVALUE.
// The reopen must bring back exactly those steps while the one stored value row survives.
void TestDatabase::olderDatabaseGainsMissingColumns() {
    {
        DataModule module;
        QVERIFY(module.openDatabase());
        module.reconnect();
        storeOneSeries(module);
        data::Connection& db = module.connection();
        db.execute("alter table measurement drop supplierid, drop version, drop result_gauged");
        db.execute("alter table measurementvalue drop Hektoliterunit, drop Hektoliter, "
                   "drop Barcode, drop Taupunktunit, drop Taupunkt, drop co2unit, drop co2, "
                   "drop luftdruckunit, drop luftdruck, drop vocunit, drop voc");
    }
    DataModule module;
    QVERIFY(module.openDatabase());
    QCOMPARE(module.appliedUpgradeSteps(), QList<int>({11, 12, 13}));
    module.reconnect();
    QCOMPARE(tableColumns(module.connection(), "MEASUREMENT"), measurementColumns());
    QCOMPARE(tableColumns(module.connection(), "MEASUREMENTVALUE"), valueColumns());
    QCOMPARE(countOf(module.connection(), "select count(*) from measurementvalue"), 1);
}

// A kill while a step was committed can leave some of its columns: the step itself then fails
// for good, and its other columns are added one by one.
void TestDatabase::stepLeftHalfDoneIsCompleted() {
    {
        DataModule module;
        QVERIFY(module.openDatabase());
        module.reconnect();
        storeOneSeries(module);
        // Only AVG3 to AVG6 and SUPPLIERID are dropped, leaving AVG1 and AVG2, so the AVG step
        // finds part of its columns already there.
        module.connection().execute("alter table measurement drop avg3, drop avg4, drop avg5, "
                                    "drop avg6, drop supplierid");
    }
    DataModule module;
    QVERIFY(module.openDatabase());
    // The dropped AVG columns bring back step 2 and SUPPLIERID brings back step 11; no other step
    // runs.
    QCOMPARE(module.appliedUpgradeSteps(), QList<int>({2, 11}));
    module.reconnect();
    // Only the column count is compared here, not the order of the columns.
    QCOMPARE(tableColumns(module.connection(), "MEASUREMENT").size(), measurementColumns().size());
    QCOMPARE(countOf(module.connection(), "select count(*) from measurementvalue"), 1);
}

// A step that fails for another reason than its column, table or index being there is written
// to the event log with its number; the other steps and the start go on.
void TestDatabase::stepFailingOtherwiseIsLogged() {
    {
        DataModule module;
        QVERIFY(module.openDatabase());
        module.reconnect();
        // With IDXCUSTEMER2 gone, step 8 is attempted again. The renamed CUSTOMERNAME column makes
        // it fail, and the expected log line names both step 8 and that index.
        module.connection().execute("drop index idxcustemer2");
        module.connection().execute("alter table customer alter customername to customer_name");
    }
    m_prompts.messages.clear();
    const qsizetype logged = support::getEventLog().currentEvents().size();
    DataModule module;
    QVERIFY(module.openDatabase());
    QCOMPARE(m_prompts.messages, QStringList());
    // The failed step 8 does not count as applied, and every other step finds its objects present.
    QCOMPARE(module.appliedUpgradeSteps(), QList<int>());
    const QStringList lines = upgradeLines(logged);
    QCOMPARE(lines.size(), 1);
    // The leading semicolon is part of the expected text of the line.
    QVERIFY2(lines.first().contains(";Upgrade step 8 failed: ") &&
                 lines.first().contains("IDXCUSTEMER2", Qt::CaseInsensitive),
             qPrintable(lines.first()));
    module.reconnect();
    QVERIFY(module.connection().isOpen());
}

// DATABASENAME points at a copy of leer.gdb in the case folder. The open must use that copy,
// upgrade it with steps 1 to 13 and leave the default path without a file.
void TestDatabase::databaseNameElsewhere() {
    const QString other = m_cases.filePath("other.gdb");
    QVERIFY(QFile::copy(support::Folders::programDir() + "/leer.gdb", other));
    support::Settings::writeString("GENERAL", "DATABASENAME", other);
    DataModule module;
    QVERIFY(module.openDatabase());
    QCOMPARE(module.connection().databaseName(), other);
    QCOMPARE(module.appliedUpgradeSteps(), steps(1, 13));
    // The template is copied only when the default database is the one opened.
    QVERIFY(!QFile::exists(DataModule::defaultDatabasePath()));
    module.reconnect();
    QCOMPARE(tableColumns(module.connection(), "MEASUREMENT"), measurementColumns());
}

// Each row names a fault, a fragment of Firebird's error text and an interface-language phrase
// that must come before that fragment.
void TestDatabase::failureShowsMessage_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("firebirdText");
    QTest::addColumn<QString>("meaning"); // in the interface language, before Firebird's text
    QTest::newRow("missing template") << "template"
                                      << "No such file"
                                      << "Die Datenbankdatei ist nicht vorhanden.";
    QTest::newRow("not a database") << "garbage"
                                    << "not a valid database"
                                    << "keine Datenbank";
    QTest::newRow("unreachable server") << "server"
                                        << "network request"
                                        << "nicht erreichbar";
}

void TestDatabase::failureShowsMessage() {
    QFETCH(QString, fault);
    QFETCH(QString, firebirdText);
    QFETCH(QString, meaning);
    const QByteArray garbage(20000, 'x');
    if (fault == "template") {
        support::Folders::setProgramDir(m_cases.path()); // a program folder without leer.gdb
    } else if (fault == "garbage") {
        QDir().mkpath(DataModule::defaultFolder());
        QFile file(DataModule::defaultDatabasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    } else {
        support::Settings::writeString("GENERAL", "DATABASENAME", "127.0.0.1/1:/none/DATA.gdb");
    }
    m_prompts.messages.clear();
    DataModule module;
    QVERIFY(!module.openDatabase());
    QCOMPARE(m_prompts.messages.size(), 1);
    const QString message = m_prompts.messages.first();
    QVERIFY2(message.startsWith(data::databaseOpenErrorText()), qPrintable(message));
    QVERIFY2(message.contains(firebirdText, Qt::CaseInsensitive), qPrintable(message));
    // The contains check is needed because indexOf returns -1 when meaning is absent, and -1 would
    // also pass the < comparison.
    QVERIFY2(message.indexOf(meaning) < message.indexOf(firebirdText, 0, Qt::CaseInsensitive) &&
                 message.contains(meaning),
             qPrintable(message));
    QVERIFY(!module.connection().isOpen());
    QVERIFY(module.appliedUpgradeSteps().isEmpty());
    // The start-up's reconnect raises the same kind of error; the program carries on.
    QVERIFY_THROWS_EXCEPTION(data::FbError, module.reconnect());

    // Reads the file back byte for byte to show the failed open left the 20000 bytes as they were.
    if (fault == "garbage") { // an existing file is never replaced
        QFile file(DataModule::defaultDatabasePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    }
    // With no template to copy, no file may appear at the default path.
    if (fault == "template")
        QVERIFY(!QFile::exists(DataModule::defaultDatabasePath()));
    // The password never reaches the event log.
    for (const QString& line : support::getEventLog().currentEvents())
        QVERIFY2(!line.contains("tulipcorn"), qPrintable(line));
}

// Skipped without isql-fb and stdbuf. A first module creates the database; then isql-fb attaches
// to it. Only while that process still runs may the second open fail with one prompt naming
// another window.
void TestDatabase::databaseInUseByAnotherProcess() {
    const QString isql = QStandardPaths::findExecutable("isql-fb");
    const QString stdbuf = QStandardPaths::findExecutable("stdbuf");
    if (isql.isEmpty() || stdbuf.isEmpty())
        QSKIP("isql-fb or stdbuf is not installed");
    {
        DataModule module;
        QVERIFY(module.openDatabase());
    }
    QProcess other;
    // Line-buffered, so its answer shows that it holds the database.
    other.start(stdbuf, {"-oL", isql, "-q", "-user", "sysdba", DataModule::defaultDatabasePath()});
    QVERIFY(other.waitForStarted());
    other.write("select 'attached' from rdb$database;\n");
    QByteArray answer;
    // readAllStandardOutput returns only bytes not read before, so the answer is accumulated
    // across polls. The wait ends early if isql exits, and gives up after 30000 ms.
    QTRY_VERIFY_WITH_TIMEOUT((answer += other.readAllStandardOutput()).contains("attached") ||
                                 other.state() == QProcess::NotRunning,
                             30000);
    QCOMPARE(other.state(), QProcess::Running);

    m_prompts.messages.clear();
    DataModule module;
    const bool opened = module.openDatabase();
    // Closing isql's input lets it finish. This is done before the checks, since a failing check
    // returns from the function at once.
    other.closeWriteChannel();
    other.waitForFinished();
    QVERIFY(!opened);
    QCOMPARE(m_prompts.messages.size(), 1);
    QVERIFY2(m_prompts.messages.first().contains("in einem anderen Quillbox-Fenster"),
             qPrintable(m_prompts.messages.first()));
}

// A numeric setting becomes the level; a non-numeric one gives 0, and so does a missing key.
void TestDatabase::debugSetting_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("level");
    QTest::newRow("number") << "7" << 7;
    QTest::newRow("not a number") << "seven" << 0;
    QTest::newRow("missing") << QString() << 0;
}

void TestDatabase::debugSetting() {
    QFETCH(QString, setting);
    QFETCH(int, level);
    // A null setting means the key is not written at all, which is the missing row.
    if (!setting.isNull())
        support::Settings::writeString("GENERAL", "DEBUG", setting);
    // Starting from 255 shows that a resulting 0 was set by openDatabase rather than left over.
    support::getEventLog().setDebugLevel(255);
    DataModule module;
    QVERIFY(module.openDatabase());
    QCOMPARE(support::getEventLog().debugLevel(), level);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
