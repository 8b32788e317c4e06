/*
 * Tests support::EventLog: the debug level from the /D: switch and from settings, the log folder
 * and monthly files, the bounded line memory, time stamps, and how lines held by EventLogHold
 * reach the file. Most tests build their own EventLog from a command line made by argsWithLogPath
 * or argsWithOwnFolder, which point -logpath into the TestSandbox. They fix the clock with
 * setClock, add lines, and compare currentEvents with the file as read back by fileLines. maskRule
 * and writeLogLocation use the shared log from getEventLog instead. Files are named by year and
 * month, and fileLines splits their lines on CRLF.
 */
#include "TestSandbox.h"
#include "support/Error.h"
#include "support/EventLog.h"
#include "support/Folders.h"
#include "support/RegionalFormat.h"

#include <QFile>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <optional>

using support::EventLog;
using support::EventLogHold;

class TestEventLog : public QObject {
    Q_OBJECT

private:
    // The root of every folder the tests write to; its shared log folder is created once in
    // initTestCase.
    TestSandbox m_sandbox;

    QStringList argsWithLogPath(QStringList extra = {}) const {
        // Extra arguments such as /D: switches follow the log path.
        return QStringList{"quillbox", "-logpath", m_sandbox.path() + "/log"} + extra;
    }
    // A log folder of its own, for a test that reads the file back.
    QStringList argsWithOwnFolder(const QString& name) const {
        QDir().mkpath(m_sandbox.path() + '/' + name);
        return QStringList{"quillbox", "-logpath", m_sandbox.path() + '/' + name};
    }
    // The time stamp of a line "<ticks> <date time>;<text>".
    static QString stampOf(const QString& line) {
        // Starts after the first space, which ends the ticks, and stops at the last semicolon, so
        // the space between date and time stays inside the stamp.
        const qsizetype start = line.indexOf(u' ') + 1;
        return line.mid(start, line.lastIndexOf(u';') - start);
    }
    static QStringList fileLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Decodes the file as local 8-bit text, splits it on CRLF and drops the empty piece after
        // the final CRLF. A file that cannot be opened gives an empty list.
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
        // The expected rule: a line is written when every bit of the mask is set in the level. For
        // example, mask 3 at level 1 gives 1 & 3 = 1, not 3, so nothing is written. Mask 0 always
        // passes, and level -1 has all bits set.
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
        // The shared log's memory is raised, so the count difference is not hidden by a line
        // dropping out of a full memory.
        log.setLineMemory(1 << 20);
        const int kept = log.debugLevel();
        log.setDebugLevel(level);
        const qsizetype before = log.currentEvents().size();
        support::writeDebugLog(mask, "masked");
        // The shared level is restored at once, so other tests see it unchanged.
        log.setDebugLevel(kept);
        QCOMPARE(log.currentEvents().size() - before, written ? 1 : 0);
    }

    void debugSwitch_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("level");
        QTest::newRow("none") << QStringList{} << 0;
        QTest::newRow("upper case") << QStringList{"/D:255"} << 255;
        QTest::newRow("lower case") << QStringList{"/d:7"} << 7;
        // A value that is not a number, or is empty, gives -1, which by maskRule writes every
        // masked line.
        QTest::newRow("not a number") << QStringList{"/D:abc"} << -1;
        QTest::newRow("empty") << QStringList{"/D:"} << -1;
        QTest::newRow("last wins") << QStringList{"/D:1", "/D:2"} << 2;
        // Only eight characters after the colon are read, so 123456789 gives 12345678.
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
        // The configured level 3 applies only without a /D: switch; even /D:0 wins over it.
        log.setConfiguredDebugLevel(3);
        QCOMPARE(log.debugLevel(), level);
    }

    void logPathAndDefaultFolder() {
        EventLog explicitPath(QStringList{"quillbox", "-logpath", "/some/where"});
        // The path gets a trailing slash. With -logpath as the last argument the path is empty and
        // becomes just the slash.
        QCOMPARE(explicitPath.path(), QString("/some/where/"));
        EventLog trailing(QStringList{"quillbox", "-logpath"});
        QCOMPARE(trailing.path(), QString("/"));
        // "-logpath" is case-sensitive; without it the default folder is created.
        EventLog byDefault(QStringList{"quillbox", "-LOGPATH", "/ignored"});
        // The default path ends in the program's base name with log below it, and constructing the
        // log creates that folder.
        QVERIFY(byDefault.path().endsWith("/corvane/" + support::Folders::programBaseName() + "/log/"));
        QVERIFY(QDir(byDefault.path()).exists());
    }

    // The log holds what instruments sent: the default folder and new files are the user's
    // alone; a file that exists keeps its mode.
    void logIsForTheUserAlone() {
        // Works on the shared default folder, not the sandbox; its mode is widened first, to see
        // the constructor narrow it.
        const QString folder = support::Folders::sharedDocumentsDir() + "/corvane/" +
                               support::Folders::programBaseName() + "/log";
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::Permissions(0x7755)); // as earlier versions left it
        EventLog log(QStringList{"quillbox"});
        // Owner, group and other bits (Qt's "user" bits tell what this process may do).
        const QFile::Permissions modeBits(0x7077);
        // The mask keeps the owner, group and other flags of QFile::Permissions; 0x7000 means only
        // the owner may read, write and enter the folder.
        QCOMPARE(QFile::permissions(folder) & modeBits, QFile::Permissions(0x7000));
        // A fixed clock, so the current file is one known month file.
        log.setClock([] { return QDateTime(QDate(2001, 1, 1), QTime(12, 0)); });
        log.addLine("eins");
        // A new file gets read and write for the owner only.
        QCOMPARE(QFile::permissions(log.currentFilePath()) & modeBits, QFile::Permissions(0x6000));
        // The file is made read-only and the next line must not change its mode: 0x4444 masked
        // with 0x7077 gives 0x4044.
        QFile::setPermissions(log.currentFilePath(), QFile::Permissions(0x4444));
        log.addLine("zwei");
        QCOMPARE(QFile::permissions(log.currentFilePath()) & modeBits, QFile::Permissions(0x4044));
        // Gives the owner read and write on the shared file back afterwards.
        QFile::setPermissions(log.currentFilePath(), QFile::Permissions(0x6600));
    }

    void lineMemoryIsBounded() {
        EventLog log(argsWithOwnFolder("memory"));
        // 1026 lines leave 1025, dropping only the first one; currentEventsIsASnapshot likewise
        // allows one more line than the 100 it sets.
        for (int i = 1; i <= 1026; ++i)
            log.addLine(QString::number(i));
        QCOMPARE(log.currentEvents().size(), 1025);
        QCOMPARE(log.currentEvents().first(), QString("2"));
        QCOMPARE(log.currentEvents().last(), QString("1026"));
    }

    void monthSwitchStartsANewFile() {
        EventLog log(argsWithLogPath());
        // The first line falls in the last second of a month and the second in the first second of
        // the next, so each file holds exactly one line.
        QDateTime now(QDate(2018, 5, 31), QTime(23, 59, 59));
        log.setClock([&now] { return now; });
        log.addLine("may");
        now = QDateTime(QDate(2018, 6, 1), QTime(0, 0, 1));
        log.addLine("june");
        const QString dir = m_sandbox.path() + "/log/";
        // The file name is Log followed by a four-digit year and a two-digit month.
        QCOMPARE(fileLines(dir + "Log201805.log"), QStringList{"may"});
        QCOMPARE(fileLines(dir + "Log201806.log"), QStringList{"june"});
    }

    // A line's time stamp is the clock's time in the regional format of the moment, also where
    // the text changes within a second: another regional format, or midnight exactly, where the
    // time is left out.
    void timeStampFollowsClockAndFormat_data() {
        QTest::addColumn<QDateTime>("before"); // the line before
        QTest::addColumn<QString>("formatBefore");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("format");
        const QDateTime noon(QDate(2018, 7, 1), QTime(12, 0, 0, 100));
        const QDateTime midnight(QDate(2018, 7, 2), QTime(0, 0));
        // 100 ms plus 850 ms stays within the same second; 100 ms plus 900 ms reaches the next
        // one.
        QTest::newRow("same second") << noon << "de_DE" << noon.addMSecs(850) << "de_DE";
        QTest::newRow("next second") << noon << "de_DE" << noon.addMSecs(900) << "de_DE";
        QTest::newRow("next day, same time")
            << noon << "de_DE" << noon.addDays(1) << "de_DE";
        QTest::newRow("other regional format")
            << noon << "de_DE" << noon.addMSecs(100) << "en_US";
        // The line before is 1 ms ahead of midnight and the next one falls exactly on it.
        QTest::newRow("midnight exactly")
            << midnight.addMSecs(-1) << "de_DE" << midnight << "de_DE";
        QTest::newRow("just after midnight")
            << midnight << "de_DE" << midnight.addMSecs(500) << "de_DE";
        // Also crosses into the next month, so the second line opens a new file, which is checked
        // by its name.
        QTest::newRow("into a new month")
            << QDateTime(QDate(2018, 7, 31), QTime(23, 59, 59, 500)) << "fr_FR"
            << QDateTime(QDate(2018, 8, 1), QTime(0, 0, 0, 200)) << "fr_FR";
    }
    void timeStampFollowsClockAndFormat() {
        QFETCH(QDateTime, before);
        QFETCH(QString, formatBefore);
        QFETCH(QDateTime, now);
        QFETCH(QString, format);
        // The default locale is put back to C even when a check fails, so later tests do not
        // inherit this row's format.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        EventLog log(argsWithOwnFolder("stamps"));
        QDateTime clock = before;
        log.setClock([&clock] { return clock; });
        QLocale::setDefault(QLocale(formatBefore));
        log.addTimeLine("before");
        clock = now;
        QLocale::setDefault(QLocale(format));
        log.addTimeLine("now");
        const QString line = log.currentEvents().last();
        QCOMPARE(stampOf(line), support::formatDateTime(now));
        QVERIFY(line.endsWith(";now"));
        QCOMPARE(QFileInfo(log.currentFilePath()).fileName(),
                 QString::asprintf("Log%04d%02d.log", now.date().year(), now.date().month()));
        // The line in memory and the last line in the file are identical.
        QCOMPARE(fileLines(log.currentFilePath()).last(), line);
    }

    // Without a clock of the test's the stamp is the system's local time.
    void timeStampOfTheSystemClock() {
        EventLog log(argsWithOwnFolder("system"));
        for (int i = 0; i < 3; ++i) {
            // The line's time lies between the two reads, so its stamp must equal the formatted
            // form of one of them.
            const QDateTime before = QDateTime::currentDateTime();
            log.addTimeLine("now");
            const QDateTime after = QDateTime::currentDateTime();
            const QString stamp = stampOf(log.currentEvents().last());
            QVERIFY2(stamp == support::formatDateTime(before) ||
                         stamp == support::formatDateTime(after),
                     qPrintable(stamp));
        }
    }

    // While a thread holds the log its lines wait for the file, the line memory has them at
    // once; a flush, the end of a hold (a nested one too) or a line of a thread that does not
    // hold the log writes them, in the order they were written.
    void heldLinesReachTheFileTogether_data() {
        QTest::addColumn<QString>("writtenBy");
        QTest::addColumn<QStringList>("inFile"); // right after it
        QTest::newRow("flush") << "flush" << QStringList{"1", "2"};
        QTest::newRow("end of the hold") << "release" << QStringList{"1", "2"};
        QTest::newRow("line of another thread") << "thread" << QStringList{"1", "2", "other"};
        QTest::newRow("end of a nested hold by an exception") << "exception" << QStringList{"1", "2"};
    }
    void heldLinesReachTheFileTogether() {
        QFETCH(QString, writtenBy);
        QFETCH(QStringList, inFile);
        // Each row writes to its own folder, so no file from an earlier row is read back.
        EventLog log(argsWithOwnFolder("held " + writtenBy));
        log.setClock([] { return QDateTime(QDate(2018, 7, 1), QTime(12, 0)); });
        // The hold lives in an optional, so the release row can end it early and later checks can
        // tell whether it still lasts.
        std::optional<EventLogHold> hold(std::in_place, log);
        log.addLine("1");
        log.addLine("2");
        QCOMPARE(log.currentEvents(), (QStringList{"1", "2"}));
        QCOMPARE(fileLines(log.currentFilePath()), QStringList{});
        if (writtenBy == u"flush") {
            hold->flush();
        } else if (writtenBy == u"release") {
            hold.reset();
        } else if (writtenBy == u"thread") {
            // The thread is waited for before the check, so its line is already in the file by
            // then.
            QThread* other = QThread::create([&log] { log.addLine("other"); });
            other->start();
            other->wait();
            delete other;
        } else {
            try {
                // Leaving this scope by the exception ends the nested hold, which writes the lines
                // held so far while the outer hold goes on.
                EventLogHold nested(log);
                throw support::Error("ends the nested hold");
            } catch (const support::Error&) {
            }
        }
        QCOMPARE(fileLines(log.currentFilePath()), inFile);
        // The lines after it wait again while the hold lasts.
        log.addLine("3");
        // After flush, thread and exception the outer hold still lasts, so 3 waits; after release
        // it is written at once.
        QCOMPARE(fileLines(log.currentFilePath()), hold ? inFile : inFile + QStringList{"3"});
        hold.reset();
        QCOMPARE(fileLines(log.currentFilePath()), inFile + QStringList{"3"});
        // In the end the memory and the file hold the same lines in the same order.
        QCOMPARE(log.currentEvents(), fileLines(log.currentFilePath()));
    }

    // Held lines go to the file of their own month; a long run of them does not wait whole.
    void heldLinesKeepTheirMonthAndWaitInParts() {
        EventLog log(argsWithOwnFolder("held months"));
        QDateTime now(QDate(2018, 5, 31), QTime(23, 59, 59));
        log.setClock([&now] { return now; });
        // Taken before any line, while the clock is still in the earlier month.
        const QString may = log.currentFilePath();
        const QString line(100, u'x');
        {
            EventLogHold hold(log);
            // 1000 lines of 100 characters each are expected to reach the file while the hold
            // still lasts.
            for (int i = 0; i < 1000; ++i)
                log.addLine(line);
            QVERIFY(!fileLines(may).isEmpty());
            // The clock moves into the next month during the hold; the held lines must stay in the
            // earlier month's file and only the new line goes to the new file.
            now = QDateTime(QDate(2018, 6, 1), QTime(0, 0, 1));
            log.addLine("june");
        }
        QCOMPARE(fileLines(may), QStringList(1000, line));
        QCOMPARE(fileLines(log.currentFilePath()), QStringList{"june"});
    }

    // A received text may hold line breaks; they never start a line of their own, so no text
    // can make a line look like another entry.
    void lineBreaksInsideATextStayInItsLine() {
        EventLog log(argsWithLogPath());
        log.setClock([] { return QDateTime(QDate(2018, 7, 1), QTime(12, 0)); });
        // CR, LF and CRLF each become a backslash followed by a letter, in the file and in memory,
        // so the text that looks like a stamp stays inside the first line.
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
        // Thirteen monthly files plus two files that do not follow the monthly pattern.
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
        // A line in a month whose file already exists deletes nothing.
        log.addLine("into an existing month");
        QCOMPARE(QDir(dir).entryList(QDir::Files).size(), old.size());

        // The first line of a new month leaves the twelve newest monthly files, the new one and
        // the eleven before it, so the two oldest go. The second line of that month deletes
        // nothing more.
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
        // A memory of 100, so a copy may hold at most 101 lines.
        log.setLineMemory(100);
        std::atomic<bool> done = false;
        QThread* writer = QThread::create([&log, &done] {
            for (int i = 0; i < 5000; ++i)
                log.addLine(QStringLiteral("Zeile %1").arg(i));
            done = true;
        });
        writer->start();
        // The loop copies while the writer is still running; a copy with lines missing or mixed up
        // would break the numbering.
        while (!done) {
            // Each copy is whole: the most recent lines, numbered one after another.
            const QStringList events = log.currentEvents();
            QVERIFY(events.size() <= 101);
            for (qsizetype i = 1; i < events.size(); ++i)
                QCOMPARE(events[i].mid(6).toInt(), events[i - 1].mid(6).toInt() + 1);
        }
        writer->wait();
        delete writer;
        // Once the writer has ended, the newest line is its last one.
        QCOMPARE(log.currentEvents().last(), QString("Zeile 4999"));
    }

    void unwritableFileStillKeepsTheLine() {
        // The folder given by -logpath does not exist. The line must still reach memory, and no
        // file is expected to appear.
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
        // Four threads of 300 lines each make 1200 lines with a 200-character payload each. Every
        // file line must match the pattern whole, so no two writes may interleave within a line.
        constexpr int threads = 4, perThread = 300;
        const QString payload(200, QChar('x'));
        QList<QThread*> workers;
        for (int t = 0; t < threads; ++t) {
            // t is captured by value because the loop changes it; log and payload outlive the
            // threads because every thread is waited for below.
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
