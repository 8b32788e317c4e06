#include "TestSandbox.h"
#include "support/Error.h"
#include "support/EventLog.h"
#include "support/Folders.h"

#include <QFile>
#include <QThread>
#include <QtTest>

#include <atomic>

using support::EventLog;

class TestEventLog : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;

    QStringList argsWithLogPath(QStringList extra = {}) const {
        return QStringList{"quillbox", "-logpath", m_sandbox.path() + "/log"} + extra;
    }
    // A log folder of its own, for a test that reads the file back.
    QStringList argsWithOwnFolder(const QString& name) const {
        QDir().mkpath(m_sandbox.path() + '/' + name);
        return QStringList{"quillbox", "-logpath", m_sandbox.path() + '/' + name};
    }
    static QStringList fileLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromLocal8Bit(file.readAll());
        QStringList lines = text.split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

private slots:
    void initTestCase() { QDir().mkpath(m_sandbox.path() + "/log"); }

    void maskRule_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("written");
        QTest::newRow("mask 0 at level 0") << 0 << 0 << true;
        QTest::newRow("mask 255 at level 0") << 0 << 255 << false;
        QTest::newRow("mask 255 at level -1") << -1 << 255 << true;
        QTest::newRow("mask 255 at level 255") << 255 << 255 << true;
        QTest::newRow("mask 3 at level 1") << 1 << 3 << false;
        QTest::newRow("mask 1 at level 3") << 3 << 1 << true;
    }
    void maskRule() {
        QFETCH(int, level);
        QFETCH(int, mask);
        QFETCH(bool, written);
        support::IEventLog& log = support::getEventLog();
        log.setLineMemory(1 << 20);
        const int kept = log.debugLevel();
        log.setDebugLevel(level);
        const qsizetype before = log.currentEvents().size();
        support::writeDebugLog(mask, "masked");
        log.setDebugLevel(kept);
        QCOMPARE(log.currentEvents().size() - before, written ? 1 : 0);
    }

    void debugSwitch_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("level");
        QTest::newRow("none") << QStringList{} << 0;
        QTest::newRow("upper case") << QStringList{"/D:255"} << 255;
        QTest::newRow("lower case") << QStringList{"/d:7"} << 7;
        QTest::newRow("not a number") << QStringList{"/D:abc"} << -1;
        QTest::newRow("empty") << QStringList{"/D:"} << -1;
        QTest::newRow("last wins") << QStringList{"/D:1", "/D:2"} << 2;
        QTest::newRow("only eight characters") << QStringList{"/D:123456789"} << 12345678;
    }
    void debugSwitch() {
        QFETCH(QStringList, arguments);
        QFETCH(int, level);
        EventLog log(argsWithLogPath(arguments));
        QCOMPARE(log.debugLevel(), level);
    }

    // The settings' DEBUG level (and the window's start-up level) give way to a "/D:" asked for.
    void commandLineLevelOutlastsTheConfiguredOne_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("level");
        QTest::newRow("no switch") << QStringList{} << 3;
        QTest::newRow("/D:255") << QStringList{"/D:255"} << 255;
        QTest::newRow("/D:0") << QStringList{"/D:0"} << 0;
    }
    void commandLineLevelOutlastsTheConfiguredOne() {
        QFETCH(QStringList, arguments);
        QFETCH(int, level);
        EventLog log(argsWithLogPath(arguments));
        log.setConfiguredDebugLevel(3);
        QCOMPARE(log.debugLevel(), level);
    }

    void logPathAndDefaultFolder() {
        EventLog explicitPath(QStringList{"quillbox", "-logpath", "/some/where"});
        QCOMPARE(explicitPath.path(), QString("/some/where/"));
        EventLog trailing(QStringList{"quillbox", "-logpath"});
        QCOMPARE(trailing.path(), QString("/"));
        // "-logpath" is case-sensitive; without it the default folder is created.
        EventLog byDefault(QStringList{"quillbox", "-LOGPATH", "/ignored"});
        QVERIFY(byDefault.path().endsWith("/corvane/" + support::Folders::programBaseName() + "/log/"));
        QVERIFY(QDir(byDefault.path()).exists());
    }

    // The log holds what instruments sent: the default folder and new files are the user's
    // alone; a file that exists keeps its mode.
    void logIsForTheUserAlone() {
        const QString folder = support::Folders::sharedDocumentsDir() + "/corvane/" +
                               support::Folders::programBaseName() + "/log";
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::Permissions(0x7755)); // as earlier versions left it
        EventLog log(QStringList{"quillbox"});
        // Owner, group and other bits (Qt's "user" bits tell what this process may do).
        const QFile::Permissions modeBits(0x7077);
        QCOMPARE(QFile::permissions(folder) & modeBits, QFile::Permissions(0x7000));
        log.setClock([] { return QDateTime(QDate(2001, 1, 1), QTime(12, 0)); });
        log.addLine("eins");
        QCOMPARE(QFile::permissions(log.currentFilePath()) & modeBits, QFile::Permissions(0x6000));
        QFile::setPermissions(log.currentFilePath(), QFile::Permissions(0x4444));
        log.addLine("zwei");
        QCOMPARE(QFile::permissions(log.currentFilePath()) & modeBits, QFile::Permissions(0x4044));
        QFile::setPermissions(log.currentFilePath(), QFile::Permissions(0x6600));
    }

    void lineMemoryIsBounded() {
        EventLog log(argsWithOwnFolder("memory"));
        for (int i = 1; i <= 1026; ++i)
            log.addLine(QString::number(i));
        QCOMPARE(log.currentEvents().size(), 1025);
        QCOMPARE(log.currentEvents().first(), QString("2"));
        QCOMPARE(log.currentEvents().last(), QString("1026"));
    }

    void monthSwitchStartsANewFile() {
        EventLog log(argsWithLogPath());
        QDateTime now(QDate(2018, 5, 31), QTime(23, 59, 59));
        log.setClock([&now] { return now; });
        log.addLine("may");
        now = QDateTime(QDate(2018, 6, 1), QTime(0, 0, 1));
        log.addLine("june");
        const QString dir = m_sandbox.path() + "/log/";
        QCOMPARE(fileLines(dir + "Log201805.log"), QStringList{"may"});
        QCOMPARE(fileLines(dir + "Log201806.log"), QStringList{"june"});
    }

    // A received text may hold line breaks; they never start a line of their own, so no text
    // can make a line look like another entry.
    void lineBreaksInsideATextStayInItsLine() {
        EventLog log(argsWithLogPath());
        log.setClock([] { return QDateTime(QDate(2018, 7, 1), QTime(12, 0)); });
        log.addLine("Weizen\r\n01.07.2018 12:00:00;forged\rCR\nLF");
        log.addLine("next");
        const QStringList expected{"Weizen\\r\\n01.07.2018 12:00:00;forged\\rCR\\nLF", "next"};
        QCOMPARE(fileLines(m_sandbox.path() + "/log/Log201807.log"), expected);
        QCOMPARE(log.currentEvents().mid(log.currentEvents().size() - 2), expected);
    }

    // The first line of a month leaves the newest twelve monthly files; other files stay.
    void atMostTwelveMonthlyFilesAreKept() {
        const QString dir = m_sandbox.path() + "/months/";
        QDir().mkpath(dir);
        QStringList old;
        for (int month = 1; month <= 12; ++month)
            old << QString::asprintf("Log2024%.2d.log", month);
        old << "Log202501.log"
            << "notes.txt"
            << "Log2023.log";
        for (const QString& name : old) {
            QFile file(dir + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        EventLog log({"quillbox", "-logpath", dir});
        QDateTime now(QDate(2025, 1, 20), QTime(8, 0));
        log.setClock([&now] { return now; });
        log.addLine("into an existing month");
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), old.size());

        now = QDateTime(QDate(2025, 2, 1), QTime(0, 0, 1));
        log.addLine("a new month");
        log.addLine("and its second line");
        QStringList expected{"Log2023.log", "notes.txt"};
        for (int month = 3; month <= 12; ++month)
            expected << QString::asprintf("Log2024%.2d.log", month);
        expected << "Log202501.log"
                 << "Log202502.log";
        expected.sort();
        QStringList present = QDir(dir).entryList(QDir::Files);
        present.sort();
        QCOMPARE(present, expected);
    }

    // Readers write from their threads while the window reads the line memory.
    void currentEventsIsASnapshot() {
        EventLog log(argsWithOwnFolder("snapshot"));
        log.setLineMemory(100);
        std::atomic<bool> done = false;
        QThread* writer = QThread::create([&log, &done] {
            for (int i = 0; i < 5000; ++i)
                log.addLine(QStringLiteral("Zeile %1").arg(i));
            done = true;
        });
        writer->start();
        while (!done) {
            // Each copy is whole: the most recent lines, numbered one after another.
            const QStringList events = log.currentEvents();
            QVERIFY(events.size() <= 101);
            for (qsizetype i = 1; i < events.size(); ++i)
                QCOMPARE(events[i].mid(6).toInt(), events[i - 1].mid(6).toInt() + 1);
        }
        writer->wait();
        delete writer;
        QCOMPARE(log.currentEvents().last(), QString("Zeile 4999"));
    }

    void unwritableFileStillKeepsTheLine() {
        EventLog log(QStringList{"quillbox", "-logpath", m_sandbox.path() + "/missing/dir"});
        log.addLine("kept in memory");
        QCOMPARE(log.currentEvents(), QStringList{"kept in memory"});
        QVERIFY(!QFile::exists(log.currentFilePath()));
    }

    void writeLogLocation() {
        support::writeLog("plain", true);
        QVERIFY(support::getEventLog().currentEvents().last().endsWith(";plain   at line: 0"));
        try {
            throw support::Error("boom");
        } catch (const support::Error&) {
            support::writeLog("caught", true);
        }
        const QString line = support::getEventLog().currentEvents().last();
        QVERIFY2(line.contains("caught ") && line.contains("writeLogLocation"), qPrintable(line));
        QVERIFY(!line.endsWith("at line: 0"));
    }

    void concurrentWritersProduceWholeLines() {
        EventLog log(argsWithOwnFolder("threads"));
        constexpr int threads = 4, perThread = 300;
        const QString payload(200, QChar('x'));
        QList<QThread*> workers;
        for (int t = 0; t < threads; ++t) {
            workers << QThread::create([&log, t, &payload] {
                for (int i = 0; i < perThread; ++i)
                    log.addLine(QStringLiteral("T%1 %2 ").arg(t).arg(i) + payload);
            });
            workers.last()->start();
        }
        for (QThread* worker : workers) {
            worker->wait();
            delete worker;
        }
        const QStringList lines = fileLines(log.currentFilePath());
        QCOMPARE(lines.size(), threads * perThread);
        static const QRegularExpression whole("^T\\d \\d+ x{200}$");
        for (const QString& line : lines)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"
