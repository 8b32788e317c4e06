#pragma once

#include "TestSandbox.h"

#include "app/MainWindow.h"
#include "app/SplashScreen.h"
#include "app/StartupSequence.h"
#include "data/DataModule.h"
#include "support/Folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

// One test case of the browser: fresh data and user folders and a program folder of its own
// (the build's defaults copied, so a case can write its own ini files), a database filled
// through the data layer, and the main window started on it as the program starts it.
class BrowserCase {
public:
    explicit BrowserCase(const TestSandbox& sandbox) {
        static int count = 0;
        m_dir = sandbox.filePath(QStringLiteral("case%1").arg(++count));
        const QString build = QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR);
        QDir().mkpath(m_dir + "/program/maintenance");
        for (const char* name : {"leer.gdb", "branches.ini", "characteristics.ini"})
            QFile::copy(build + '/' + name, m_dir + "/program/" + name);
        for (const QString& name : QDir(build + "/maintenance").entryList(QDir::Files))
            QFile::copy(build + "/maintenance/" + name, m_dir + "/program/maintenance/" + name);
        support::Folders::setProgramDir(m_dir + "/program");
        support::Folders::setMachineDataDir(m_dir + "/machine");
        support::Folders::setUserDataDir(m_dir + "/user");
        m_fill = std::make_unique<data::DataModule>();
        if (!m_fill->openDatabase())
            qFatal("cannot open the test database");
        m_fill->reconnect(); // the upgraded columns exist from the commit on
    }
    ~BrowserCase() { support::Folders::setProgramDir(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR)); }

    // Replaces a file of the program folder ("maintenance/sensors.ini", "branches.ini", ...).
    void writeProgramFile(const QString& name, const QByteArray& content) const {
        QFile file(m_dir + "/program/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Stores a series with one value row per moisture value, before or after the start;
    // returns its id.
    int addSeries(const QString& sensor, const QString& caption1, const QList<double>& moisture,
                  const QString& material = QStringLiteral("Fichte"), int manlog = 1) {
        data::DataModule& dm = m_dm ? *m_dm : *m_fill;
        const int id = dm.newMeasurementId();
        const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
        data::SeriesRow series;
        series.setValue(data::Series::MEASUREMENTID, id);
        series.setValue(data::Series::CAPTION1, caption1);
        series.setValue(data::Series::SENSOR, sensor);
        series.setValue(data::Series::SORTE, material);
        series.setValue(data::Series::SERIENNUMMER, QStringLiteral("4711"));
        series.setValue(data::Series::STARTTIME, start.addDays(id));
        series.setValue(data::Series::ENDTIME, start.addDays(id).addSecs(600));
        series.setValue(data::Series::MANLOG, manlog);
        dm.store().insertSeries(series);
        for (int pos = 1; pos <= moisture.size(); ++pos) {
            data::ValueRow value;
            value.setValue(data::MValue::MEASUREMENTID, id);
            value.setValue(data::MValue::POS, pos);
            value.setValue(data::MValue::MDATE, start.addDays(id).addSecs(pos * 10));
            value.setValue(data::MValue::MVAL, moisture[pos - 1]);
            value.setValue(data::MValue::MTEMP, 20.0);
            value.setValue(data::MValue::UNIT, QStringLiteral("%"));
            value.setValue(data::MValue::UNITTEMP, QStringLiteral("°C"));
            dm.store().insertValue(value);
        }
        dm.commit();
        return id;
    }

    // Starts the main window on the database as the program does (the filling connection is
    // closed first: the embedded engine opens a file once).
    app::MainWindow& start() {
        create();
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qWarning("main window not exposed");
        return *m_window;
    }
    // Starts the main window behind `splash` as main() does; returns when the splash has gone.
    app::MainWindow& startBehind(app::SplashScreen& splash) {
        create();
        m_dm->setCurrentProfile(0);
        m_window->startup().runBehind(splash);
        return *m_window;
    }
    // Closes the window (storing its layout) and releases it with its data module.
    void stop() {
        m_window->close();
        m_window.reset();
        m_dm.reset();
    }

    data::DataModule& dm() const { return *m_dm; }
    app::MainWindow& window() const { return *m_window; }
    QString programFile(const QString& name) const { return m_dir + "/program/" + name; }

private:
    void create() {
        m_fill.reset();
        m_dm = std::make_unique<data::DataModule>();
        m_window = std::make_unique<app::MainWindow>();
        m_window->setDataModule(m_dm.get());
    }

    QString m_dir;
    std::unique_ptr<data::DataModule> m_fill;
    std::unique_ptr<data::DataModule> m_dm;
    std::unique_ptr<app::MainWindow> m_window;
};
