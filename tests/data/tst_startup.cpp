#include "DataTestSupport.h"

#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "comm/ReaderOwner.h"
#include "data/DataModule.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using data::DataModule;
using data::Series;

// The main window's show handler with a real data module: the database is opened (created on
// first start), the profile follows the newest series and the series filter is on; a database
// that cannot be opened leaves the window up after one message.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init() { m_cases.next(); }

    void showOpensDatabaseAndFollowsNewestSeries() {
        {
            DataModule module;
            QVERIFY(module.openDatabase());
            module.reconnect();
            for (const char* sensor : {"UNLISTED", "HM-SENSOR"}) {
                data::SeriesRow row;
                const int id = module.newMeasurementId();
                row.setValue(Series::MEASUREMENTID, id);
                row.setValue(Series::SENSOR, QString::fromLatin1(sensor));
                row.setValue(Series::STARTTIME, QDateTime::currentDateTime());
                row.setValue(Series::ENDTIME, QDateTime::currentDateTime());
                module.store().insertSeries(row);
                data::ValueRow value;
                value.setValue(data::MValue::MEASUREMENTID, id);
                value.setValue(data::MValue::POS, 1);
                value.setValue(data::MValue::MDATE, QDateTime::currentDateTime());
                value.setValue(data::MValue::MVAL, 1.0);
                value.setValue(data::MValue::MTEMP, 2.0);
                module.store().insertValue(value);
            }
        }
        DataModule module;
        app::MainWindow window;
        window.setDataModule(&module);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(m_prompts.messages, QStringList());
        QVERIFY(module.connection().isOpen());
        QVERIFY(module.seriesModel().filtered());
        QCOMPARE(module.currentProfile(), 1); // an unlisted sensor gives profile 1
        QCOMPARE(module.seriesModel().rowCount(), 2);
    }

    void unopenableDatabaseLeavesWindowUp() {
        support::Folders::setProgramDir(m_cases.path()); // no template to copy
        DataModule module;
        app::MainWindow window;
        window.setDataModule(&module);
        m_prompts.messages.clear();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY(m_prompts.messages.first().startsWith(data::databaseOpenErrorText()));
        QVERIFY(!module.connection().isOpen());
        QCOMPARE(module.seriesModel().rowCount(), 0);
        QVERIFY(window.isVisible());
        QVERIFY(!QFile::exists(DataModule::defaultDatabasePath()));
    }

    // The embedded engine lets one process at a time use a database file. A second program
    // holding it gets one plain message and a window that says it has no database and offers
    // nothing that needs one.
    void databaseHeldByAnotherProgram() {
        {
            DataModule module;
            QVERIFY(module.openDatabase());
        }
        QProcess holder; // isql-fb attached to the file, waiting on its input
        holder.setProcessChannelMode(QProcess::MergedChannels);
        holder.start(QStringLiteral("isql-fb"),
                     {"-user", "sysdba", "-q", DataModule::defaultDatabasePath()});
        QVERIFY(holder.waitForStarted());
        holder.write("select 'attached' from rdb$database;\n");
        QByteArray said;
        QTRY_VERIFY2_WITH_TIMEOUT((said += holder.readAll()).contains("attached"), said.constData(),
                                  20000);

        m_prompts.messages.clear();
        {
            DataModule module;
            app::MainWindow window;
            window.setDataModule(&module);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(m_prompts.messages,
                     QStringList{"Die Datenbank ist in einem anderen Quillbox-Fenster oder "
                                 "Programm geöffnet: " +
                                 DataModule::defaultDatabasePath()});
            QCOMPARE(window.findChild<app::MainStatusBar*>()->panelText(0), QString("Keine Datenbank geöffnet"));
            for (const char* name : {"acShowGraph", "acPrint", "acEdit", "acDeleteMeasurement",
                                     "acSendAllAutoLogs", "acImportLogFile", "acCustomerEdit"})
                QVERIFY2(!window.action(name)->isEnabled(), name);
            for (const char* name : {"acSpeech", "acSetLanguageToEnglish", "acAbout"})
                QVERIFY2(window.action(name)->isEnabled(), name);
            QVERIFY(!window.readers().readingThread()); // nothing to import into
        }
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(20000));
    }

private:
    DataCases m_cases;
    RecordingPrompts m_prompts;
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
