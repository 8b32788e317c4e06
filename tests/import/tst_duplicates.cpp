// "Already stored" through the real import into real embedded databases: which logs are the same
// (serial number, or for logs without one the kind and header fields), whatever the series list
// shows; merged and deleted series; databases from before the series keys; and a first opening
// killed at any moment.
#include "ImportTestSupport.h"

#include "import/ImportSummary.h"
#include "series/SeriesMerge.h"
#include "support/Language.h"
#include "support/RegionalFormat.h"
#include "support/Windows1252.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

namespace {

// A legacy log (no serial number) of one series: kind 1 manual, 2 automatic.
QString legacyLog(int kind, const QString& caption = "A", const QString& sensor = "HF1",
                  const QString& sort = "Fichte") {
    const QString header = "\t" + caption + "\tB\tC\t" + sort + "\t" + sensor +
                           "\t18.03.05\t10:00:00\t2logs\t18.03.05\t10:00:30\n";
    if (kind == 2)
        return logText(header + "Nr.: 1\t79.8%  27.8\u00F8C\nNr.: 2\t79.6%  27.8\u00F8C\n");
    return logText(header + "\t18.03.05\t10:00:00\tNr.: 1\t  79.8%  27.8\u00F8C\n"
                            "\t18.03.05\t10:00:30\tNr.: 2\t  79.6%  27.8\u00F8C\n");
}

// A marked automatic log of one series of the instrument with this serial number.
QString markedLog(const QString& serial, const QString& caption = "P1",
                  const QString& day = "18.03.05") {
    return logText("X" + serial + "Y<1>\t" + caption + "\tP2\tP3\tBuche\tMS1\t" + day +
                   "\t10:00:00\t2logs\t" + day + "\t10:00:30\tignored\n"
                   "<3>Nr.: 1\t12.4% 27.8\u00F8C\n"
                   "<3>Nr.: 2\t12.6% 27.9\u00F8C\n");
}

QString columnLog(const QString& serial) {
    return logText("X" + serial + "Y<1>A1<1>Auto\tBuche\tCS2\t18.03.05\t14:00:00\t18.03.05"
                   "\t14:00:20\n"
                   "<3>pos\tmoisture\ttemp\n"
                   "<3> Nr. 1\t12.4%\t27.8\u00F8C\n"
                   " Nr. 2\t12.5%\t27.9\u00F8C\n"
                   "<5>\n");
}

QString jsonLog(const QString& serial, const QString& note = "Silo 3") {
    const QJsonObject element{{"datetime", "2018-03-05 14:22:31"}, {"barcode", "400638"},
                              {"note", note},           {"calibration", "Weizen"},
                              {"device", "HM8-GR"},     {"serial_number", serial},
                              {"version", "3"},         {"result_gauged", "1"},
                              {"moisture", "12.5"},     {"temperature", "21.5"},
                              {"hl_weight", "76.2"},    {"hl_weight_unit", "kg/hl"},
                              {"temp_unit", "C"},       {"moisture_unit", "%"}};
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"measurements", QJsonArray{element}}}).toJson());
}

int countOf(ImportCase& db, const QString& sql) {
    return db.rows(sql).value(0).toInt();
}

} // namespace

class TestDuplicates : public QObject {
    Q_OBJECT
    DataCases m_cases;
    RecordingPrompts m_prompts;

private slots:
    void init() { m_prompts.messages.clear(); }

    void sameLogIsStoredOnce_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("stored"); // series the second import stores
        QTest::newRow("legacy automatic log twice") << legacyLog(2) << legacyLog(2) << 0;
        QTest::newRow("legacy manual log twice") << legacyLog(1) << legacyLog(1) << 0;
        QTest::newRow("legacy, other caption, same period")
            << legacyLog(2) << legacyLog(2, "Kiln 2") << 1;
        QTest::newRow("legacy, other sensor, same period")
            << legacyLog(2) << legacyLog(2, "A", "HF2") << 1;
        QTest::newRow("legacy, other sort, same period")
            << legacyLog(2) << legacyLog(2, "A", "HF1", "Buche") << 1;
        QTest::newRow("legacy, manual and automatic over one period")
            << legacyLog(2) << legacyLog(1) << 1;
        QTest::newRow("marked log twice") << markedLog("4711") << markedLog("4711") << 0;
        QTest::newRow("marked, edited caption is still the same log")
            << markedLog("4711") << markedLog("4711", "other") << 0;
        QTest::newRow("marked, another instrument over the same period")
            << markedLog("4711") << markedLog("4712") << 1;
        QTest::newRow("column log twice") << columnLog("12345") << columnLog("12345") << 0;
        QTest::newRow("column, another instrument") << columnLog("12345") << columnLog("9") << 1;
        QTest::newRow("JSON twice") << jsonLog("98765") << jsonLog("98765", "other note") << 0;
        QTest::newRow("JSON, another instrument in the same second")
            << jsonLog("98765") << jsonLog("11111") << 1;
        QTest::newRow("a log with and one without serial number over one period")
            << markedLog("4711") << legacyLog(2, "P1", "MS1", "Buche") << 1;
    }
    void sameLogIsStoredOnce() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, stored);
        ImportCase db(m_cases);
        QCOMPARE(db.run(first).storedCount(), 1);
        const QStringList series = db.series();
        db.refreshLikeTheWindow();

        const importer::ImportReport again = db.run(second);
        QVERIFY2(!again.failed(), qPrintable(again.error));
        QCOMPARE(again.storedCount(), stored);
        QCOMPARE(again.count(importer::ImportReport::Outcome::Duplicate), 1 - stored);
        QCOMPARE(again.refusedCount(), 1 - stored);
        QCOMPARE(db.series().size(), series.size() + stored);
        QCOMPARE(db.series().mid(0, series.size()), series); // nothing stored was changed
        // The import asks nothing; its owner tells the refused series after it.
        QVERIFY(m_prompts.messages.isEmpty());
        QCOMPARE(importer::refusedSeriesText(again).isEmpty(), stored == 1);
        // A refused series draws no id: the next one stored takes the next number.
        if (stored == 0) {
            QCOMPARE(db.run(markedLog("1", "P1", "01.01.10")).storedCount(), 1);
            QCOMPARE(db.series().last().section(u'|', 0, 0).toInt(), 2);
        }
    }

    void logOfAnotherProfileIsFound() {
        // A climate series first, then a series of profile 1 becomes the newest: the series
        // list no longer shows the climate series, yet its log is refused again.
        const QString programDir = programDirWithSensors(m_cases, "KLIMA=4\n");
        ImportCase db(m_cases, programDir);
        const QString climate = logText(
            "X1Y<1>\tC1\t\t\tLuft\tKLIMA\t18.03.05\t10:00:00\t1logs\t18.03.05\t10:00:30\t\n"
            "<3>Nr.: 1\t1% 2\u00F8C\n");
        QCOMPARE(db.run(climate).storedCount(), 1);
        QCOMPARE(db.run(legacyLog(2)).storedCount(), 1);
        db.refreshLikeTheWindow();
        QCOMPARE(db.dm.currentProfile(), 1);
        QCOMPARE(db.dm.seriesModel().rowOfId(1), -1);

        QCOMPARE(db.run(climate).storedCount(), 0);
        QCOMPARE(db.run(legacyLog(2)).storedCount(), 0);
        QCOMPARE(countOf(db, "select count(*) from MEASUREMENT"), 2);
    }

    void duplicateMessageNamesEverySeriesOnce_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("expected"); // the transfer's, the legacy log's
        QTest::newRow("German")
            << int(support::German) << "de_DE"
            << QStringList{"Messreihe ist bereits vorhanden und kann nicht in DB eingelesen "
                           "werden.\nAbgelehnte Messreihen:\n"
                           "SN 4711, P1, Beginn 05.03.18 10:00:00: schon vorhanden\n"
                           "SN 4711, K2, Beginn 05.03.19 10:00:00: schon vorhanden",
                           "Messreihe ist bereits vorhanden und kann nicht in DB eingelesen "
                           "werden.\nAbgelehnte Messreihen:\n"
                           "SN \u2013, A, Beginn 05.03.18 10:00:00: schon vorhanden"};
        QTest::newRow("French")
            << int(support::French) << "fr_FR"
            << QStringList{"Séries de mesures impossible à lire en DB\nSéries refusées :\n"
                           "SN 4711, P1, début 05/03/2018 10:00:00: déjà présente\n"
                           "SN 4711, K2, début 05/03/2019 10:00:00: déjà présente",
                           "Séries de mesures impossible à lire en DB\nSéries refusées :\n"
                           "SN \u2013, A, début 05/03/2018 10:00:00: déjà présente"};
    }
    void duplicateMessageNamesEverySeriesOnce() {
        QFETCH(int, language);
        QFETCH(QString, locale);
        QFETCH(QStringList, expected);
        ImportCase db(m_cases);
        // A transfer of two series (a chain), then a legacy log.
        const QString transfer = markedLog("4711") + markedLog("4711", "K2", "19.03.05");
        QCOMPARE(db.run(transfer).storedCount(), 2);
        QCOMPARE(db.run(legacyLog(2)).storedCount(), 1);

        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        support::setActiveLanguage(support::Language(language));
        const importer::ImportReport report = db.run(transfer);
        const QStringList told{importer::refusedSeriesText(report),
                               importer::refusedSeriesText(db.run(legacyLog(2)))};
        support::setActiveLanguage(support::German);
        QLocale::setDefault(previous);
        QCOMPARE(report.refusedCount(), 2);
        QCOMPARE(told, expected);
    }

    void mergedAndDeletedSeriesAreNoLongerTheLog() {
        ImportCase db(m_cases);
        QCOMPARE(db.run(markedLog("4711")).storedCount(), 1);
        QCOMPARE(db.run(markedLog("4711", "P1", "19.03.05")).storedCount(), 1);
        // The merged series (same serial number, the sources' times) is not refused against
        // its sources, and takes no key of its own.
        const series::MergeResult merged = series::mergeSeries(db.dm, {1, 2});
        QCOMPARE(merged.outcome, series::MergeOutcome::Merged);
        QCOMPARE(countOf(db, "select count(*) from SERIESKEYS where MEASUREMENTID > 0"), 2);

        // A deleted series frees its log; the merged series does not hold it.
        db.dm.connection().execute("delete from MEASUREMENT where MEASUREMENTID = 1");
        db.dm.commit();
        QCOMPARE(db.run(markedLog("4711")).storedCount(), 1);
        QCOMPARE(db.run(markedLog("4711")).storedCount(), 0);
        QCOMPARE(db.run(markedLog("4711", "P1", "19.03.05")).storedCount(), 0);
    }

    void existingDatabaseIsComparedByTheSameRule() {
        // Series stored before the keys were kept: a log stored twice (the legacy format was
        // stored on every re-send), another instrument's log and a merged series.
        cases().next();
        const QString path = cases().filePath("old.gdb");
        QFile::copy(support::Folders::programDir() + "/leer.gdb", path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QStringList before;
        {
            data::DataModule old;
            old.connection().open(path, "SYSDBA", "");
            for (const char* sql :
                 {"insert into MEASUREMENT (MEASUREMENTID, CAPTION1, CAPTION2, CAPTION3, SORTE, "
                  "SENSOR, STARTTIME, ENDTIME, MANLOG) values (1, 'A', 'B', 'C', 'Fichte', "
                  "'HF1', '2018-03-05 10:00:00', '2018-03-05 10:00:30', 2)",
                  "insert into MEASUREMENT (MEASUREMENTID, CAPTION1, CAPTION2, CAPTION3, SORTE, "
                  "SENSOR, STARTTIME, ENDTIME, MANLOG) values (2, 'A', 'B', 'C', 'Fichte', "
                  "'HF1', '2018-03-05 10:00:00', '2018-03-05 10:00:30', 2)",
                  "insert into MEASUREMENT (MEASUREMENTID, SERIENNUMMER, CAPTION1, SORTE, SENSOR, "
                  "STARTTIME, ENDTIME, MANLOG) values (3, '4712', 'P1', 'Buche', 'MS1', "
                  "'2018-03-05 10:00:00', '2018-03-05 10:00:30', 2)",
                  "insert into MEASUREMENT (MEASUREMENTID, SERIENNUMMER, CAPTION1, SORTE, SENSOR, "
                  "STARTTIME, ENDTIME, MANLOG) values (4, '4711', 'merged', 'Buche', 'MS1', "
                  "'2018-03-05 10:00:00', '2018-03-05 10:00:30', 0)",
                  "set generator GEN_MEASUREMENT_ID to 4"})
                old.connection().execute(QString::fromLatin1(sql));
            old.commit();
        }
        QDir().mkpath(data::DataModule::defaultFolder());
        QVERIFY(QFile::rename(path, data::DataModule::defaultDatabasePath()));
        ImportCase db{ImportCase::AsItIs{}};
        before = db.series();
        QCOMPARE(countOf(db, "select count(*) from SERIESKEYS where MEASUREMENTID > 0"), 2);
        QCOMPARE(db.dm.seriesKeys().fill(), 0); // once only

        QCOMPARE(db.run(legacyLog(2)).storedCount(), 0);     // the log stored twice
        QCOMPARE(db.run(markedLog("4712")).storedCount(), 0); // the other instrument's
        QCOMPARE(db.run(markedLog("4711")).storedCount(), 1); // only merged so far
        QCOMPARE(db.series().mid(0, 4), before);
    }

    void fillWaitsForAnotherWorkstationsFill() {
        ImportCase db(m_cases);
        QCOMPARE(db.run(markedLog("4711") + markedLog("4711", "P1", "19.03.05")).storedCount(), 2);
        QCOMPARE(db.run(legacyLog(2)).storedCount(), 1);
        // Keys not filled yet, and another workstation is filling them right now.
        db.dm.connection().execute("delete from SERIESKEYS");
        db.dm.commit();
        data::Connection other;
        other.open(db.dm.login().databaseName, db.dm.login().user, db.dm.login().password);
        other.execute("insert into SERIESKEYS (SERIESKEY, MEASUREMENTID) values ('filled', 0)");

        data::DataModule second;
        second.open(db.dm.login());
        QCOMPARE(second.seriesKeys().fill(), 0); // waited for the other one, left it to it
        QVERIFY(!second.seriesKeys().isFilled());
        // Meanwhile the stored series are found all the same.
        importer::MeasurementImport import(second);
        import.openSeriesForImport();
        QCOMPARE(import.importText(legacyLog(2)).storedCount(), 0);
        QCOMPARE(import.importText(markedLog("4711", "P1", "19.03.05")).storedCount(), 0);
        QCOMPARE(import.importText(markedLog("4712")).storedCount(), 1);

        other.rollback(); // that workstation was killed: the next start fills them
        QCOMPARE(second.seriesKeys().fill(), 3); // the new series claimed its own
        QVERIFY(second.seriesKeys().isFilled());
        QCOMPARE(second.seriesKeys().fill(), 0);
        m_prompts.messages.clear();
    }

    // A series of one reading is stored in one statement, a longer one in steps.
    void logBeingStoredElsewhereIsRefusedAfterTheLockTimeOut_data() {
        QTest::addColumn<QString>("log");
        const QString twoReadings = markedLog("4711");
        QTest::newRow("two readings") << twoReadings;
        QTest::newRow("one reading")
            << twoReadings.left(twoReadings.lastIndexOf(logText("<3>Nr.: 2")));
    }
    void logBeingStoredElsewhereIsRefusedAfterTheLockTimeOut() {
        QFETCH(QString, log);
        ImportCase db(m_cases);
        // Another workstation is storing the same log and has not committed yet.
        data::DataModule other;
        other.open(db.dm.login());
        data::SeriesIdentity identity;
        identity.serialNumber = "4711";
        identity.start = data::SeriesIdentity::wallClockMsecs(
            QDateTime(QDate(2018, 3, 5), QTime(10, 0), Qt::UTC));
        identity.end = identity.start + 30000;
        QCOMPARE(other.seriesKeys().claim(999, identity), data::SeriesKeys::Claim::Claimed);

        // The import waits the lock time-out, then leaves the series out: not stored, for that
        // workstation may yet roll back; the import goes on and names it with the refused.
        const importer::ImportReport waited = db.run(log);
        QCOMPARE(waited.storedCount(), 0);
        QCOMPARE(waited.count(importer::ImportReport::Outcome::Error), 1);
        QVERIFY(!waited.failed());
        QVERIFY(!waited.complete());
        QVERIFY2(importer::refusedSeriesText(waited).contains(
                     "SN 4711, P1, Beginn " +
                     support::formatDateTime(QDateTime(QDate(2018, 3, 5), QTime(10, 0))) + ": " +
                     data::DataModule::conflictText()),
                 qPrintable(importer::refusedSeriesText(waited)));

        other.connection().rollback(); // that import did not store it after all
        QCOMPARE(db.run(log).storedCount(), 1);
    }

    void keysStayTheStoredOnes_data() {
        // Databases hold these keys: the same identity must give the same digest, byte for byte.
        QTest::addColumn<QString>("serialNumber");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("fields"); // three captions, sort, sensor
        QTest::addColumn<QByteArray>("key");
        const QStringList header{"P1", "", "P3 ", "Buche", "MS1"};
        QTest::newRow("serial number")
            << "4711  " << Q_INT64_C(212488992000000) << Q_INT64_C(212488992030000) << 2 << header
            << QByteArray("fe07c93232cd4c71aeb82d50f9dce4e49278250c");
        QTest::newRow("legacy log, trailing blanks and letters beyond ASCII")
            << "" << Q_INT64_C(212488992000000) << Q_INT64_C(212488992030000) << 1
            << QStringList{"Ma\u00DFe ", "\u20AC", "", "Fichte  ", "HF1"}
            << QByteArray("c379ad63d98c7cd81b56b8ebc4813804a0e42d66");
        QTest::newRow("legacy log, times before the epoch")
            << " " << Q_INT64_C(-5000) << Q_INT64_C(0) << -1 << header
            << QByteArray("9d00a42269c690d058ef07d9508e5d7c91417d04");
    }
    void keysStayTheStoredOnes() {
        QFETCH(QString, serialNumber);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(int, kind);
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, key);
        data::SeriesIdentity identity;
        identity.serialNumber = serialNumber;
        identity.start = start;
        identity.end = end;
        identity.kind = kind;
        for (int i = 0; i < 3; ++i)
            identity.captions[i] = fields[i];
        identity.sort = fields[3];
        identity.sensor = fields[4];
        QCOMPARE(identity.key(), key);
    }

    void killedFirstOpeningIsCompletedByTheNext() {
        // `quillbox --import` on a new database, killed at points spread over the time an
        // uninterrupted run takes; the next opening completes the schema and imports.
        const QString program = QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/quillbox";
        cases().next();
        const QString log = cases().filePath("log.txt");
        QFile file(log);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(support::toWindows1252(markedLog("4711")));
        file.close();
        const auto startOn = [&](QProcess& child, const QString& database) {
            QFile::remove(database);
            QFile::copy(support::Folders::programDir() + "/leer.gdb", database);
            QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("XDG_CONFIG_HOME", support::Folders::userDataDir());
            environment.insert("XDG_DATA_HOME", support::Folders::machineDataDir());
            child.setProcessEnvironment(environment);
            child.start(program, {"--import", log, "--database", database});
            return child.waitForStarted();
        };
        QElapsedTimer whole;
        {
            QProcess child;
            whole.start();
            QVERIFY(startOn(child, cases().filePath("whole.gdb")));
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitCode(), 0);
        }
        const qint64 wholeMs = whole.elapsed();
        // Every column of every table, in any order.
        const auto schemaOf = [](data::Connection& connection) {
            QStringList columns;
            for (const char* table :
                 {"MEASUREMENT", "MEASUREMENTVALUE", "CUSTOMER", "SERIESAGGREGATES", "SERIESKEYS"})
                columns << tableColumns(connection, table);
            columns.sort();
            return columns;
        };
        QStringList schema;
        {
            data::Connection connection;
            connection.open(cases().filePath("whole.gdb"), "SYSDBA", "");
            schema = schemaOf(connection);
        }
        constexpr int kPoints = 12;
        for (int point = 1; point <= kPoints; ++point) {
            const QString database = cases().filePath(QStringLiteral("killed%1.gdb").arg(point));
            {
                QProcess child;
                QVERIFY(startOn(child, database));
                QThread::msleep(wholeMs * point / (kPoints + 1));
                child.kill();
                child.waitForFinished();
            }
            data::DataModule dm;
            QVERIFY2(dm.openDatabase(database), qPrintable(database));
            QCOMPARE(schemaOf(dm.connection()), schema);
            QVERIFY(dm.aggregates().isKept());
            QVERIFY(dm.seriesKeys().isFilled());
            importer::MeasurementImport import(dm);
            const importer::ImportReport report = import.importText(markedLog("4711"));
            QVERIFY2(!report.failed(), qPrintable(report.error));
            // Stored now, or by the killed run when it came that far; stored once in any case.
            Statement count(dm.connection(),
                            "select count(*), (select count(*) from SERIESAGGREGATES where "
                            "STALE = 0 and AVGPOS = 2), (select count(*) from SERIESKEYS "
                            "where MEASUREMENTID > 0) from MEASUREMENT");
            count.open();
            QVERIFY(count.next());
            QCOMPARE(count.toInt(0), 1);
            QCOMPARE(count.toInt(1), 1);
            QCOMPARE(count.toInt(2), 1);
        }
        m_prompts.messages.clear();
    }

private:
    DataCases& cases() { return m_cases; }
    using Statement = data::Statement;
};

QTEST_GUILESS_MAIN(TestDuplicates)
#include "tst_duplicates.moc"
