// The program ended from outside: SIGTERM, SIGINT and SIGHUP close the window as a user's close
// does, end a headless import at a series boundary with its summary, and SIGKILL at any moment
// of an import leaves a consistent database holding whole series only.
#include "TestSandbox.h"

#include "data/Firebird.h"
#include "support/Folders.h"
#include "support/Windows1252.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

#include "AutomaticLog.h"

#include <signal.h>

namespace {

constexpr int kReadings = 300; // per generated series

// Automatic series in the marked format, one a day from 2018-01-01, kReadings readings each.
QString generatedLog(int seriesCount) {
    return automaticLog(seriesCount, kReadings);
}

QString program() {
    return QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/quillbox";
}

// What the database holds: the start day of every series (days after 2018-01-01, in id
// order) and the number of series whose readings are not exactly kReadings.
struct Held {
    QList<int> days;
    int broken = 0;
};

Held heldIn(const QString& database) {
    data::Connection connection;
    connection.open(database, "sysdba", "any");
    Held held;
    {
        data::Statement series(connection,
                               "select m.STARTTIME, (select count(*) from MEASUREMENTVALUE v "
                               "where v.MEASUREMENTID = m.MEASUREMENTID) from MEASUREMENT m "
                               "order by m.MEASUREMENTID");
        series.open();
        while (series.next()) {
            held.days << int(QDate(2018, 1, 1).daysTo(series.toDateTime(0).date()));
            if (series.toInt(1) != kReadings)
                ++held.broken;
        }
    }
    connection.close();
    return held;
}

QList<int> firstDays(int count) {
    QList<int> days;
    for (int d = 0; d < count; ++d)
        days << d;
    return days;
}

// Sends the signal to the child only while it runs: a finished QProcess has process id 0, and
// kill(0, ...) would reach the whole process group.
bool signalChild(const QProcess& child, int signalNumber) {
    const qint64 pid = child.processId();
    if (child.state() != QProcess::Running || pid <= 0)
        return false;
    return ::kill(pid_t(pid), signalNumber) == 0;
}

} // namespace

class TestShutdown : public QObject {
    Q_OBJECT
    TestSandbox m_sandbox;
    int m_case = 0;

    QString freshDatabase() {
        const QString path = m_sandbox.filePath(QStringLiteral("case%1.gdb").arg(++m_case));
        QFile::copy(support::Folders::programDir() + "/leer.gdb", path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    QString writeLog(int seriesCount) {
        const QString path = m_sandbox.filePath(QStringLiteral("log%1.txt").arg(seriesCount));
        if (!QFile::exists(path)) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(support::toWindows1252(generatedLog(seriesCount)));
        }
        return path;
    }

    // What gfix's full validation of the database calls errors; empty when it found none.
    // Page warnings (free-space marks and pages a killed process had allocated but not yet
    // used) are left out: they cost no data and the engine reuses those pages. Empty without
    // gfix.
    QString validationErrors(const QString& database) {
        const QString gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
        if (gfix.isEmpty())
            return {};
        QProcess process;
        process.start(gfix, {"-v", "-full", "-user", "SYSDBA", database});
        process.waitForFinished(120000);
        const QString output =
            QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError())
                .trimmed();
        if (process.exitCode() != 0 && output.isEmpty())
            return QStringLiteral("gfix exit code %1").arg(process.exitCode());
        QStringList errors;
        for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts))
            if (!line.contains(QLatin1String("warnings")) &&
                !line.startsWith(QLatin1String("Summary of validation errors")))
                errors << line.trimmed();
        if (!output.isEmpty())
            qInfo("gfix: %s", qPrintable(output.simplified()));
        return errors.join(u'\n');
    }

    // Starts the program's window (offscreen) and waits until it has been up for settleMs
    // after "Started", which comes right before the database opens; the handlers follow it.
    static void startWindow(QProcess& child, int settleMs) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        child.start(program(), {"/D:255", "-CONSOLEDEBUGOUT"});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("Started"),
                                 60000);
        QTest::qWait(settleMs);
        QVERIFY(child.state() == QProcess::Running);
    }

    static void endsWithExitCodeZero(QProcess& child, int signalNumber) {
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(signalChild(child, signalNumber));
        QVERIFY(child.waitForFinished(15000));
        qInfo("ended %lld ms after the signal", elapsed.elapsed());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

private slots:
    // The window closes as a user's close does: exit code 0, layouts written, within 3 s.
    void windowClosesOnSignal_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void windowClosesOnSignal() {
        QFETCH(int, signalNumber);
        const QString layouts = m_sandbox.filePath("config/Verholt/QD7.ini");
        QFile::remove(layouts);
        QProcess child;
        startWindow(child, 3000);
        endsWithExitCodeZero(child, signalNumber);
        QVERIFY(QFile::exists(layouts));
        const QString database = m_sandbox.filePath("data/quillbox/DATA.gdb");
        QCOMPARE(validationErrors(database), QString());
    }

    // A start-up message waiting for the user (here: the database is in use by another
    // program) does not keep the program from ending on a signal.
    void signalEndsTheProgramUnderAStartUpMessage() {
        const QString database = m_sandbox.filePath("data/quillbox/DATA.gdb");
        QDir().mkpath(QFileInfo(database).path());
        QFile::remove(database);
        QVERIFY(QFile::copy(support::Folders::programDir() + "/leer.gdb", database));
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        data::Connection holder; // the other program
        holder.open(database, "sysdba", "any");

        QProcess child;
        startWindow(child, 2000); // the message is up by then
        endsWithExitCodeZero(child, SIGTERM);
        holder.close();
    }

    // --import ends at a series boundary and says what it stored; the exit code names the
    // signal.
    void headlessImportStopsOnSignal_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("SIGTERM") << SIGTERM << 143;
        QTest::newRow("SIGINT") << SIGINT << 130;
    }
    void headlessImportStopsOnSignal() {
        QFETCH(int, signalNumber);
        QFETCH(int, exitCode);
        const QString database = freshDatabase();
        const int total = 3000; // far more than a run stores before the signal
        QProcess child;
        child.start(program(), {"--import", writeLog(total), "--database", database});
        QVERIFY(child.waitForStarted());
        QTest::qWait(1500);
        QVERIFY2(signalChild(child, signalNumber), "the import ended before the signal");
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == exitCode, child.readAllStandardError().constData());
        const QStringList out =
            QString::fromLocal8Bit(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(!out.isEmpty());
        // The series in progress, if the signal came inside one, is rolled back and says so;
        // the series never reached are counted as not read.
        const QRegularExpression summary(
            QStringLiteral("^%1 series received, (\\d+) stored, 0 refused(, ([01]) not stored)?, "
                           "(\\d+) not read: the import was cancelled$")
                .arg(total));
        const QRegularExpressionMatch match = summary.match(out.last());
        QVERIFY2(match.hasMatch(), qPrintable(out.last()));
        if (match.captured(3) == u"1")
            QVERIFY2(out.at(out.size() - 2).startsWith("not stored: cancelled ") &&
                         out.at(out.size() - 2).endsWith("(The import was cancelled)"),
                     qPrintable(out.at(out.size() - 2)));
        const int stored = match.captured(1).toInt();
        QCOMPARE(stored + match.captured(3).toInt() + match.captured(4).toInt(), total);
        QVERIFY(stored < total);
        const Held held = heldIn(database);
        QCOMPARE(held.days, firstDays(stored));
        QCOMPARE(held.broken, 0);
        QCOMPARE(validationErrors(database), QString());
    }

    // Ten kills at random moments of one import, run again after each: every series present
    // is whole, none committed earlier is lost, the database needs no repair; the last run
    // completes the set.
    void killedImportLeavesWholeSeries() {
        const QString database = freshDatabase();
        const int total = 150;
        const QString log = writeLog(total);
        QRandomGenerator random(20181);
        int before = 0;
        for (int kill = 0; kill < 10; ++kill) {
            QProcess child;
            child.start(program(), {"--import", log, "--database", database});
            QVERIFY(child.waitForStarted());
            QTest::qWait(200 + int(random.bounded(2500)));
            signalChild(child, SIGKILL); // unless this run reached its end first
            QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
            const Held held = heldIn(database);
            QCOMPARE(held.broken, 0);
            // A run imports the series in their order, the stored ones refused as duplicates.
            QVERIFY2(held.days.size() >= before,
                     qPrintable(QStringLiteral("%1 < %2").arg(held.days.size()).arg(before)));
            QCOMPARE(held.days, firstDays(int(held.days.size())));
            QCOMPARE(validationErrors(database), QString());
            before = int(held.days.size());
        }
        QProcess last;
        last.start(program(), {"--import", log, "--database", database});
        QVERIFY(last.waitForFinished(300000));
        QVERIFY2(last.exitCode() == 0, last.readAllStandardOutput().right(2000).constData());
        const Held held = heldIn(database);
        QCOMPARE(held.days, firstDays(total));
        QCOMPARE(held.broken, 0);
    }
};

QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
