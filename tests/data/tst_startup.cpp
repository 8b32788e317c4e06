#include "DataTestSupport.h"

#include "app/MainWindow.h"
#include "data/DataModule.h"

#include <QFile>
#include <QtTest>

using data::Series;
using data::TDataModule1;

// The main window's show handler with a real data module: the database is opened (created on
// first start), the profile follows the newest series and the series filter is on; a database
// that cannot be opened leaves the window up after one message.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init() { m_cases.next(); }

    void showOpensDatabaseAndFollowsNewestSeries() {
        {
            TDataModule1 module;
            QVERIFY(module.openDatabase());
            module.reconnect();
            for (const char* sensor : {"UNLISTED", "HM-SENSOR"}) {
                data::SeriesRow row;
                const int id = module.getNewMeasurementiD();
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
        TDataModule1 module;
        app::TForm1 window;
        window.setDataModule(&module);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(m_prompts.messages, QStringList());
        QVERIFY(module.IBDatabase1().isOpen());
        QVERIFY(module.IBTMeasurement().filtered());
        QCOMPARE(module.CurrentBranche(), 1); // an unlisted sensor gives profile 1
        QCOMPARE(module.IBTMeasurement().rowCount(), 2);
    }

    void unopenableDatabaseLeavesWindowUp() {
        support::Folders::setProgramDir(m_cases.path()); // no template to copy
        TDataModule1 module;
        app::TForm1 window;
        window.setDataModule(&module);
        m_prompts.messages.clear();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY(m_prompts.messages.first().startsWith(data::strERR_DB_OPEN()));
        QVERIFY(!module.IBDatabase1().isOpen());
        QCOMPARE(module.IBTMeasurement().rowCount(), 0);
        QVERIFY(window.isVisible());
        QVERIFY(!QFile::exists(TDataModule1::defaultDatabasePath()));
    }

private:
    DataCases m_cases;
    RecordingPrompts m_prompts;
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
