// Several workstations on one Firebird server: a server process of the test's own on a free
// loopback port, data modules as workstations in this process, and `quillbox --import`
// processes (or this test program itself) as workstations beside them. The workstations log in
// as the user of the README's server section, with only the rights workstation-user.sql grants;
// SYSDBA only prepares each database and looks at what was stored.
#include "DataTestSupport.h"
#include "FirebirdServer.h"
#include "ScriptedPrompts.h"
#include "SeriesLog.h"

#include "app/MainActions.h"
#include "app/MainStatusBar.h"
#include "app/MeasurementBrowser.h"
#include "app/SeriesTreeModel.h"
#include "data/DataModule.h"
#include "import/BackgroundImport.h"
#include "series/SeriesDeletion.h"
#include "support/Settings.h"
#include "support/Windows1252.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>

namespace {

using data::Series;

constexpr int kLiveMs = 1000; // a committed change reaches the other workstations within this

// One workstation: a data module on the server with its series and partners read, listening.
struct Workstation {
    data::DataModule dm;
    bool opened = false;

    explicit Workstation(const QString& databaseName) {
        opened = dm.openDatabase(databaseName);
        if (!opened)
            return;
        dm.seriesModel().open();
        dm.customers().open();
        dm.suppliers().open();
        dm.startListening();
    }
    data::SeriesModel& series() { return dm.seriesModel(); }
    QString caption(int id) {
        const int row = series().rowOfId(id);
        return row < 0 ? QStringLiteral("<gone>") : series().row(row).toString(Series::CAPTION1);
    }
    void editCaption(int id, const QString& caption) {
        series().edit(series().rowOfId(id));
        series().setValue(Series::CAPTION1, caption);
    }
};

// What a fresh connection finds committed.
QString storedCaption(const QString& databaseName, int id) {
    data::Connection connection;
    connection.open(databaseName, "SYSDBA", FirebirdServer::kPassword);
    data::Statement select(connection, "select CAPTION1 from MEASUREMENT where MEASUREMENTID = ?");
    select.setInt(0, id);
    select.open();
    return select.next() ? select.toString(0) : QStringLiteral("<gone>");
}

int countOf(const QString& databaseName, const QString& query) {
    data::Connection connection;
    connection.open(databaseName, "SYSDBA", FirebirdServer::kPassword);
    data::Statement select(connection, query);
    select.open();
    return select.next() ? select.toInt(0) : -1;
}

// The child workstation of savedEditSurvivesAKill: saves a caption, says so, then waits to be
// killed.
int editThenWait(const QString& databaseName, int id, const QString& caption) {
    support::Folders::setProgramDir(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR));
    RecordingPrompts prompts;
    Workstation station(databaseName);
    station.editCaption(id, caption);
    station.series().post();
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write("saved\n");
    out.flush();
    QThread::sleep(600);
    return 0;
}

} // namespace

// The folders of this process's current case, for a workstation process started beside it.
QProcessEnvironment workstationEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", support::Folders::userDataDir());
    environment.insert("XDG_DATA_HOME", support::Folders::machineDataDir());
    return environment;
}

class TestWorkstations : public QObject {
    Q_OBJECT
    DataCases m_cases;
    QTemporaryDir m_serverFolder;
    std::unique_ptr<FirebirdServer> m_server;
    QString m_database; // the server's database name of the current case's DATA.gdb

    struct Run {
        int exitCode = -1;
        QString err;
    };

    std::unique_ptr<QProcess> startImport(const QByteArray& log, const QString& name) {
        const QString path = m_cases.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(log);
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(workstationEnvironment());
        process->start(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/quillbox",
                       {"--import", path, "--database", m_database});
        return process;
    }
    Run import(const QByteArray& log, const QString& name) {
        auto process = startImport(log, name);
        process->waitForFinished(120000);
        return {process->exitCode(), QString::fromLocal8Bit(process->readAllStandardError())};
    }
    QList<int> storedIds() {
        data::Connection connection;
        connection.open(m_database, "SYSDBA", FirebirdServer::kPassword);
        data::Statement select(connection,
                               "select MEASUREMENTID from MEASUREMENT order by MEASUREMENTID");
        select.open();
        QList<int> ids;
        while (select.next())
            ids << select.toInt(0);
        return ids;
    }

private slots:
    void initTestCase() {
        m_server = std::make_unique<FirebirdServer>(m_serverFolder.path());
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    }

    void init() {
        m_cases.next();
        const QString path = m_server->createDatabase(
            QStringLiteral("DATA%1.gdb").arg(QDir(m_cases.path()).dirName()));
        m_database = m_server->databaseName(path);
        // The administrator's part: a first start as SYSDBA completes the schema, then the
        // workstation user gets its rights.
        {
            RecordingPrompts prompts;
            data::DataModule owner;
            QVERIFY(owner.openDatabase(m_database));
        }
        QVERIFY2(m_server->grantWorkstationUser(path), qPrintable(m_server->error()));
        support::Settings::writeString("GENERAL", "USER", FirebirdServer::kWorkstationUser);
        support::Settings::writeString("GENERAL", "PASSWD", FirebirdServer::kWorkstationPassword);
    }

    void importElsewhereAppearsWithoutRefresh() {
        RecordingPrompts prompts;
        Workstation a(m_database);
        QVERIFY(a.opened);
        QCOMPARE(a.series().rowCount(), 0);

        const Run b = import(seriesLog(0, 3, 5), "b.txt");
        QCOMPARE(b.exitCode, 0);
        QTRY_COMPARE_WITH_TIMEOUT(a.series().rowCount(), 3, kLiveMs);
        const data::SeriesRow first = a.series().row(0);
        QCOMPARE(first.toInt(Series::AVGPOS), 5);
        QCOMPARE(first.toString(Series::SORTE), QString("Buche"));
        QVERIFY(!a.dm.connection().inTransaction()); // reading holds no writing transaction
        // The importing workstation kept the aggregates: nothing left to compute here.
        data::Statement exact(a.dm.connection(),
                              "select count(*) from SERIESAGGREGATES where STALE = 0");
        exact.open();
        QVERIFY(exact.next());
        QCOMPARE(exact.toInt(0), 3);
    }

    void savedEditAndDeletionReachTheOthers() {
        RecordingPrompts prompts;
        QCOMPARE(import(seriesLog(0, 2, 4), "b.txt").exitCode, 0);
        Workstation a(m_database);
        Workstation b(m_database);
        const QList<int> ids = storedIds();
        QCOMPARE(ids.size(), 2);

        a.editCaption(ids[0], "Kiln 7");
        a.series().post();
        QCOMPARE(storedCaption(m_database, ids[0]), QString("Kiln 7")); // committed at once
        QTRY_COMPARE_WITH_TIMEOUT(b.caption(ids[0]), QString("Kiln 7"), kLiveMs);

        // B is editing the other series meanwhile: its pending edit survives A's change.
        b.editCaption(ids[1], "B's text");
        a.editCaption(ids[0], "Kiln 8");
        a.series().post();
        QCOMPARE(storedCaption(m_database, ids[0]), QString("Kiln 8"));
        QTRY_COMPARE_WITH_TIMEOUT(b.caption(ids[0]), QString("Kiln 8"), kLiveMs);
        QVERIFY(b.series().isEditing());
        QCOMPARE(b.caption(ids[1]), QString("B's text"));
        b.series().post();
        QTRY_COMPARE_WITH_TIMEOUT(a.caption(ids[1]), QString("B's text"), kLiveMs);

        // A deletes a series B has expanded in its browser.
        app::MainActions actions(nullptr);
        app::MeasurementBrowser browser(actions);
        browser.attach(b.dm);
        browser.show();
        browser.setExpanded(ids[0], true);
        QVERIFY(browser.valueTable(ids[0]));
        QTRY_COMPARE(browser.valueTable(ids[0])->model()->rowCount(), 4);
        ScriptedPrompts yes;
        yes.answers = {support::UserPrompts::Answer::Yes};
        QCOMPARE(series::deleteSeries(a.dm, {ids[0]}), 1);
        QTRY_COMPARE_WITH_TIMEOUT(b.series().rowOfId(ids[0]), -1, kLiveMs);
        QVERIFY(!browser.valueTable(ids[0]));
        QCOMPARE(browser.seriesTree().rowCount(), 1);
        QCOMPARE(storedIds(), QList<int>{ids[1]});
    }

    void secondSaveOfTheSameSeriesIsRefused() {
        RecordingPrompts prompts;
        QCOMPARE(import(seriesLog(0, 1, 3), "b.txt").exitCode, 0);
        Workstation a(m_database);
        Workstation b(m_database);
        const int id = storedIds().value(0);

        // Both edit at once; the first save is kept, the second is refused and shows it.
        a.editCaption(id, "from A");
        b.editCaption(id, "from B");
        a.series().post();
        try {
            b.series().post();
            QFAIL("the second save went through");
        } catch (const data::FbError& error) {
            QVERIFY(error.isConflict());
            QCOMPARE(data::DataModule::failureMessage(error), data::DataModule::conflictText());
        }
        QVERIFY(!b.series().isEditing());
        QCOMPARE(b.caption(id), QString("from A"));
        QCOMPARE(storedCaption(m_database, id), QString("from A"));

        // Another workstation's operation holds the row: the save waits the lock time-out at
        // most, is refused, and succeeds when tried again after that operation ended.
        data::Connection other;
        other.open(m_database, "SYSDBA", FirebirdServer::kPassword);
        data::Statement hold(other,
                             "update MEASUREMENT set CAPTION2 = 'held' where MEASUREMENTID = ?");
        hold.setInt(0, id);
        hold.execute();
        b.editCaption(id, "from B again");
        QElapsedTimer waited;
        waited.start();
        try {
            b.series().post();
            QFAIL("the save did not wait for the lock");
        } catch (const data::FbError& error) {
            QVERIFY2(error.isConflict(), qPrintable(error.text()));
        }
        QVERIFY(waited.elapsed() < (data::Connection::kLockTimeoutSeconds + 3) * 1000);
        QVERIFY(!b.dm.connection().inTransaction()); // the failed save rolled back
        other.rollback();
        b.editCaption(id, "from B again");
        b.series().post();
        QCOMPARE(storedCaption(m_database, id), QString("from B again"));
    }

    // What another workstation does to a series while this one edits it: a save shows once the
    // edit is discarded (and the next edit saves), deleted readings show at once in the
    // figures while the edit goes on, a deletion ends the edit with word of it.
    void changesElsewhereDuringAnEdit() {
        RecordingPrompts prompts;
        QCOMPARE(import(seriesLog(0, 3, 4), "b.txt").exitCode, 0);
        Workstation a(m_database);
        Workstation b(m_database);
        const QList<int> ids = storedIds();
        QCOMPARE(ids.size(), 3);

        b.editCaption(ids[0], "from B");
        a.editCaption(ids[0], "from A");
        a.series().post();
        b.dm.refresh(); // F5, or the event
        QCOMPARE(b.caption(ids[0]), QString("from B")); // the pending edit stays
        b.series().cancel();
        QCOMPARE(b.caption(ids[0]), QString("from A"));
        b.editCaption(ids[0], "from B, later");
        b.series().post();
        QCOMPARE(storedCaption(m_database, ids[0]), QString("from B, later"));

        b.editCaption(ids[1], "B edits");
        const auto readings = [&b, id = ids[1]] {
            return b.series().row(b.series().rowOfId(id)).toInt(Series::AVGPOS);
        };
        QCOMPARE(readings(), 4);
        ScriptedPrompts yes;
        yes.answers = {support::UserPrompts::Answer::Yes};
        QVERIFY(series::deleteValue(a.dm, {ids[1], 2}));
        QTRY_COMPARE_WITH_TIMEOUT(readings(), 3, kLiveMs);
        QVERIFY(b.series().isEditing());
        QCOMPARE(b.caption(ids[1]), QString("B edits"));
        b.series().post();
        QCOMPARE(storedCaption(m_database, ids[1]), QString("B edits"));

        QSignalSpy lost(&b.series(), &data::SeriesModel::editLost);
        b.editCaption(ids[2], "B edits the last");
        yes.answers = {support::UserPrompts::Answer::Yes};
        QCOMPARE(series::deleteSeries(a.dm, {ids[2]}), 1);
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, kLiveMs);
        QCOMPARE(lost.first().first().toInt(), ids[2]);
        QVERIFY(!b.series().isEditing());
        b.editCaption(ids[1], "editing goes on");
        b.series().post();
        QCOMPARE(storedCaption(m_database, ids[1]), QString("editing goes on"));
    }

    void importProcessesAtOnceKeepEverything() {
        auto first = startImport(seriesLog(0, 20, 30), "first.txt");
        auto second = startImport(seriesLog(100, 20, 30), "second.txt");
        QVERIFY(first->waitForFinished(180000));
        QVERIFY(second->waitForFinished(180000));
        QCOMPARE(first->exitCode(), 0);
        QCOMPARE(second->exitCode(), 0);
        const QList<int> ids = storedIds();
        QCOMPARE(ids.size(), 40);
        QCOMPARE(QSet<int>(ids.begin(), ids.end()).size(), 40);
        QCOMPARE(countOf(m_database, "select count(*) from MEASUREMENTVALUE"), 40 * 30);
    }

    void sameLogsFromThreeWorkstationsAreStoredOnce() {
        // Two `--import` processes and a window's background import of the same 20 logs at
        // once: each log is stored by one of them and refused by the other two.
        RecordingPrompts prompts;
        const QByteArray log = seriesLog(0, 20, 30);
        auto first = startImport(log, "first.txt");
        auto second = startImport(log, "second.txt");
        Workstation window(m_database);
        QVERIFY(window.opened);
        // A workstation user: it may not change the schema.
        QCOMPARE(window.dm.login().user, QString(FirebirdServer::kWorkstationUser));
        QVERIFY_THROWS_EXCEPTION(data::FbError, window.dm.connection().execute(
                                                    "alter table MEASUREMENT add X integer"));
        window.dm.connection().rollback();
        importer::BackgroundImport background(window.dm);
        std::optional<importer::ImportReport> windowReport;
        connect(&background, &importer::BackgroundImport::finished, this,
                [&windowReport](const importer::ImportReport& report) { windowReport = report; });
        background.enqueue(support::fromWindows1252(log));
        QVERIFY(first->waitForFinished(180000));
        QVERIFY(second->waitForFinished(180000));
        QTRY_VERIFY_WITH_TIMEOUT(windowReport.has_value(), 180000);

        int stored = windowReport->storedCount();
        for (QProcess* process : {first.get(), second.get()}) {
            QCOMPARE(process->exitCode(), 0);
            // The summary line: "<n> series received, <s> stored, <m> refused (...)".
            const QStringList lines =
                QString::fromLocal8Bit(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            QVERIFY(!lines.isEmpty());
            const QRegularExpressionMatch summary =
                QRegularExpression("^20 series received, (\\d+) stored, ").match(lines.last());
            QVERIFY2(summary.hasMatch(), qPrintable(lines.last()));
            stored += summary.captured(1).toInt();
        }
        QCOMPARE(stored, 20);
        QCOMPARE(storedIds().size(), 20);
        QCOMPARE(countOf(m_database, "select count(*) from MEASUREMENTVALUE"), 20 * 30);
        QCOMPARE(countOf(m_database, "select count(*) from SERIESKEYS where MEASUREMENTID > 0"),
                 20);
        QCOMPARE(countOf(m_database, "select count(*) from SERIESAGGREGATES where STALE = 0"), 20);
    }

    // What the refusal means comes first, in the interface language (English here).
    void wrongPasswordIsRefusedWithTheServersText() {
        support::Settings::writeString("GENERAL", "PASSWD", "not the password");
        const Run b = import(seriesLog(0, 1, 2), "b.txt");
        support::Settings::writeString("GENERAL", "PASSWD", FirebirdServer::kWorkstationPassword);
        QCOMPARE(b.exitCode, 2);
        QVERIFY2(b.err.contains("Your user name and password are not defined"), qPrintable(b.err));
        QVERIFY2(b.err.contains("The database does not accept the user name or password"),
                 qPrintable(b.err));
    }

    void lostServerIsToldAndWorkGoesOnAfterRestart() {
        RecordingPrompts prompts;
        QCOMPARE(import(seriesLog(0, 1, 2), "b.txt").exitCode, 0);
        Workstation a(m_database);
        const int id = storedIds().value(0);
        // Changes heard before the server goes: the restarted server counts from zero again.
        QSignalSpy heard(&a.dm.changeListener(), &data::ChangeListener::changed);
        for (const char* caption : {"one", "two", "three"}) {
            a.editCaption(id, caption);
            a.series().post();
            QTRY_VERIFY(!heard.isEmpty());
            heard.clear();
        }

        m_server->stop();
        a.editCaption(id, "while away");
        try {
            a.series().post();
            QFAIL("a save without a server succeeded");
        } catch (const data::FbError& error) {
            QVERIFY2(error.isConnectionLost(), qPrintable(error.text()));
            QCOMPARE(data::DataModule::failureMessage(error),
                     data::DataModule::connectionLostText());
        }
        QVERIFY(a.series().isEditing()); // the user's edit is kept for the next try
        QVERIFY_THROWS_EXCEPTION(data::FbError, a.dm.refresh()); // still away

        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
        a.dm.refresh(); // attaches again
        a.series().post();
        QCOMPARE(storedCaption(m_database, id), QString("while away"));
        // Listening resumed on the new attachment.
        QCOMPARE(import(seriesLog(10, 1, 2), "c.txt").exitCode, 0);
        QTRY_COMPARE_WITH_TIMEOUT(a.series().rowCount(), 2, kLiveMs);
    }

    // The server cannot open an event channel (its fixed event port is taken, as a firewall
    // would refuse it): saves, refreshes and imports go on without "connection lost", only
    // live updates are off; the next attachment that can listen again turns them back on.
    void refusedEventPortIsNoLostConnection() {
        RecordingPrompts prompts;
        QCOMPARE(import(seriesLog(0, 1, 2), "b.txt").exitCode, 0);
        QTcpServer occupier; // holds the server's event port
        QVERIFY(occupier.listen(QHostAddress::LocalHost, 0));
        const auto restore = qScopeGuard([this] {
            m_server->stop();
            m_server->setAuxPort(0);
            m_server->start();
        });
        m_server->stop();
        m_server->setAuxPort(occupier.serverPort());
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));

        Workstation a(m_database);
        QVERIFY(a.opened);
        QVERIFY(a.dm.changeListener().liveUpdatesUnavailable());
        app::MainStatusBar status(nullptr);
        status.retranslate();
        status.followChangeListener(a.dm.changeListener());
        const auto* hint = status.findChild<QLabel*>("LiveUpdatesHint");
        QVERIFY(!hint->isHidden());
        QCOMPARE(hint->text(), data::DataModule::liveUpdatesUnavailableText());
        QSignalSpy told(&a.dm.changeListener(), &data::ChangeListener::liveUpdatesChanged);
        const int id = storedIds().value(0);
        for (const char* caption : {"first", "second"}) {
            a.editCaption(id, caption);
            a.series().post();
            QCOMPARE(storedCaption(m_database, id), QString(caption));
        }
        QCOMPARE(import(seriesLog(10, 1, 2), "c.txt").exitCode, 0);
        a.dm.refresh(); // F5 shows the other workstation's series
        QCOMPARE(a.series().rowCount(), 2);
        a.dm.refresh();
        QVERIFY(prompts.messages.isEmpty());
        QVERIFY(told.isEmpty()); // said once, at the start
        QVERIFY(a.dm.changeListener().liveUpdatesUnavailable());

        occupier.close();
        a.dm.reconnect();
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.takeFirst().value(0).toBool(), true);
        QVERIFY(!a.dm.changeListener().liveUpdatesUnavailable());
        QVERIFY(hint->isHidden());
        QCOMPARE(import(seriesLog(20, 1, 2), "d.txt").exitCode, 0);
        QTRY_COMPARE_WITH_TIMEOUT(a.series().rowCount(), 3, kLiveMs);
    }

    // The server stops while `quillbox --import` runs: the import ends at once with one message
    // and exit 1, and exactly the series it reported stored are in the database, each whole.
    void serverStoppedMidImport() {
        const int readings = 200;
        auto process = startImport(seriesLog(0, 2000, readings), "long.txt");
        QTRY_VERIFY_WITH_TIMEOUT(
            countOf(m_database, "select count(*) from MEASUREMENT") > 0, 120000);
        m_server->stop();
        QVERIFY(process->waitForFinished(120000));
        const QStringList out = QString::fromLocal8Bit(process->readAllStandardOutput())
                                    .split(u'\n', Qt::SkipEmptyParts);
        const QString err = QString::fromLocal8Bit(process->readAllStandardError());
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));

        QCOMPARE(process->exitCode(), 1);
        QCOMPARE(err.count("The import ended with an error"), 1);
        QList<int> reported;
        for (const QString& line : out)
            if (line.startsWith("stored "))
                reported << line.section(u' ', 1, 1).toInt();
        QVERIFY(!reported.isEmpty());
        QCOMPARE(storedIds(), reported);
        QCOMPARE(countOf(m_database, "select count(*) from MEASUREMENTVALUE"),
                 int(reported.size()) * readings);
        QVERIFY2(out.last().startsWith(
                     QStringLiteral("%1 series received, %2 stored, 0 refused")
                         .arg(2000)
                         .arg(reported.size())) &&
                     out.last().contains(": the import ended with an error: "),
                 qPrintable(out.last()));
    }

    void savedEditSurvivesAKill() {
        QCOMPARE(import(seriesLog(0, 1, 2), "b.txt").exitCode, 0);
        const int id = storedIds().value(0);
        QProcess child;
        QProcessEnvironment environment = workstationEnvironment();
        environment.insert("QUILLBOX_EDIT_THEN_WAIT",
                           QStringLiteral("%1|%2|%3").arg(m_database).arg(id).arg("kept"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("saved") ||
                                     child.state() == QProcess::NotRunning,
                                 60000);
        QCOMPARE(child.state(), QProcess::Running);
        child.kill(); // SIGKILL: nothing of the program's own ending runs
        child.waitForFinished();
        QCOMPARE(storedCaption(m_database, id), QString("kept"));
    }

    void cleanupTestCase() { m_server.reset(); }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString child = qEnvironmentVariable("QUILLBOX_EDIT_THEN_WAIT");
    if (!child.isEmpty()) {
        const QStringList parts = child.split('|');
        return editThenWait(parts.value(0), parts.value(1).toInt(), parts.value(2));
    }
    TestWorkstations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workstations.moc"
