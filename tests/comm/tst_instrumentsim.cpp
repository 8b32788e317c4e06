/*
 * Runs the instrument-sim program as a separate process and drives complete transfers through
 * ReaderOwner over a pty pair or TCP, checking what reaches the client. Simulator starts the
 * process and waits for its "ready" line. transfer() starts a reader, gives it time to purge the
 * line, sends a command and waits for exactly one hand-over. init() clears the recorder and the
 * settings file, so every test writes only the ConnectionSettings keys it needs and reads defaults
 * for the rest. Results arrive as CR LF separated lines and are checked for count, markers and
 * leftover protocol bytes.
 */
#include "PtyPair.h"
#include "ReaderRecorder.h"
#include "TestSandbox.h"
#include "app/MainWindow.h"
#include "comm/ConnectionSettings.h"
#include "comm/ReaderOwner.h"
#include "support/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QtTest>

using comm::ConnectionSettings;

namespace {

// The simulator as its own process; stopped (and its pty link removed) on destruction.
class Simulator {
public:
    // Stops the simulator by asking first and killing it only if it has not exited within five
    // seconds, so a hung simulator cannot outlive the test.
    ~Simulator() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    // Returns the words of its "ready" line, or nothing when it did not start.
    QStringList start(const QStringList& arguments) {
        // Merges stderr into stdout so the "ready" line is found whichever channel the simulator
        // prints it on.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR "/instrument-sim"), arguments);
        const QDeadlineTimer deadline(10000);
        // Polls for ten seconds at most and gives up early if the process exits, for example on a
        // bad argument; lines before "ready" are read and ignored.
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            if (!m_process.canReadLine()) {
                m_process.waitForReadyRead(100);
                continue;
            }
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            // The ready line is split on single spaces; callers use word 1 as the transport
            // ("tcp") and word 3 as the TCP port the simulator actually bound.
            if (line.startsWith("ready"))
                return line.split(' ');
        }
        // An empty list means the simulator did not start, which the callers turn into a failed
        // QVERIFY.
        return {};
    }

private:
    QProcess m_process;
};

// Splits on CR LF only, so a lone CR or LF stays inside its line; the empty piece after a trailing
// CR LF is dropped, so "a\r\nb\r\n" gives two lines.
QStringList linesOf(const QString& text) {
    QStringList lines = text.split("\r\n");
    // split() always returns at least one element, so last() is valid even for empty text, which
    // gives an empty list.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Each test starts its own simulator and ReaderOwner; m_sandbox is shared by all tests and
// m_client is reset before each one.
class TestInstrumentSim : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;
    ReaderRecorder m_client;

    // Returns the first hand-over, or the marker "<nothing handed over>" when none came, so the
    // caller's comparison fails with readable text.
    QString transfer(comm::ReaderOwner& owner, const QString& command) {
        owner.startReader();
        QTest::qWait(300); // past the reader's purge of the line
        // An empty command sends nothing and waits for a transfer the simulator starts itself
        // (--push-after).
        if (!command.isEmpty())
            owner.sendRemoteCommand(command);
        // The QTRY macro returns from the enclosing function on failure; the void lambda keeps
        // that return out of transfer(), which must return a QString.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(m_client.results.size(), 1, 30000); }();
        return m_client.results.value(0, "<nothing handed over>");
    }

private slots:
    void init() {
        // Resets results and statuses, so counts like results.size() == 1 in transfer() start from
        // zero.
        m_client = {};
        // Removing the settings file makes ConnectionSettings fall back to its defaults for every
        // key a test does not write.
        QFile::remove(support::Settings::filePath());
    }

    void serialTransfers_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("ownPty");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("lineCount");
        // '\0' marks the legacy rows, which are checked by their header field count instead.
        QTest::addColumn<char>("valueMarker"); // first character of the second line
        QTest::newRow("legacy, all auto logs")
            << QStringList{"--format", "legacy"} << false << "&S" << 8 << '\0';
        QTest::newRow("legacy, last manual log, checksums")
            << QStringList{"--format", "legacy", "--checksum", "good"} << true << "&l" << 4 << '\0';
        QTest::newRow("marked, all manual logs")
            << QStringList{"--format", "marked"} << false << "&s" << 8 << '\x02';
        QTest::newRow("marked, last auto log, every block refused once")
            << QStringList{"--format", "marked", "--checksum", "bad-once"} << false << "&L" << 4
            << '\x03';
        QTest::newRow("column, all auto logs")
            << QStringList{"--format", "column"} << true << "&S" << 10 << '\x03';
        QTest::newRow("column, all manual logs, every block refused once")
            << QStringList{"--format", "column", "--checksum", "bad-once"} << true << "&s" << 10
            << '\x02';
        QTest::newRow("column, started on the instrument")
            << QStringList{"--format", "column", "--push-after", "800"} << true << "" << 10
            << '\x03';
    }
    void serialTransfers() {
        QFETCH(QStringList, options);
        QFETCH(bool, ownPty);
        QFETCH(QString, command);
        QFETCH(int, lineCount);
        QFETCH(char, valueMarker);
        PtyPair pair(m_sandbox.path());
        Simulator simulator;
        if (ownPty) {
            // The simulator's arguments are placed before the row options, so "--pty" or
            // "--serial" always comes first.
            QVERIFY(!simulator.start(QStringList{"--pty", pair.programEnd()} + options).isEmpty());
        } else {
            QVERIFY(pair.start());
            QVERIFY(!simulator.start(QStringList{"--serial", pair.instrumentEnd()} + options)
                         .isEmpty());
        }
        // Written after the simulator is ready so the reader opens a port that already exists.
        ConnectionSettings::writeText("PORT", pair.programEnd());
        comm::ReaderOwner owner(m_client);
        owner.setTimings(kFastSerial, kFastTcp);

        const QStringList lines = linesOf(transfer(owner, command));
        QCOMPARE(lines.size(), lineCount);
        // Neither a checksum trailer (&T) nor an accept prefix (&=) may survive into the
        // hand-over, and lines of three characters or fewer must have been dropped.
        for (const QString& line : lines)
            QVERIFY2(!line.contains("&T") && !line.contains("&=") && line.size() > 3,
                     qPrintable(line));
        // char '\0' converts to false, so legacy rows take the else branch.
        if (valueMarker)
            QCOMPARE(lines[1].at(0), QChar(valueMarker));
        else // legacy: a header of 11 fields
            QCOMPARE(lines[0].count('\t'), 10);
        if (options.contains("column"))
            QVERIFY(lines[0].startsWith(QString("\x05"
                                                "12345:\x01")));
        // The reader reports its last line as a status, so the final line of the transfer must be
        // among the recorded statuses.
        QVERIFY(m_client.statuses.contains(lines.last()));
    }

    void deletedLogsAreNotSentAgain() {
        PtyPair pair(m_sandbox.path());
        Simulator simulator;
        QVERIFY(!simulator.start({"--pty", pair.programEnd()}).isEmpty());
        ConnectionSettings::writeText("PORT", pair.programEnd());
        comm::ReaderOwner owner(m_client);
        owner.setTimings(kFastSerial, kFastTcp);
        // &C deletes the automatic logs; its answer is stripped, so the hand-over is empty.
        QCOMPARE(transfer(owner, "&C"), QString()); // nothing follows the answer bytes
        m_client.results.clear();
        // With the automatic logs deleted, sending them (&S) yields an empty hand-over.
        QCOMPARE(transfer(owner, "&S"), QString());
        m_client.results.clear();
        QCOMPARE(linesOf(transfer(owner, "&s")).size(), 8); // the manual logs are still there
    }

    // "Delete all automatic logs" and right after it "send all manual logs": both reach the
    // instrument, one transfer each, and the automatic logs are gone.
    void commandRightAfterADeleteIsSent() {
        PtyPair pair(m_sandbox.path());
        Simulator simulator;
        QVERIFY(!simulator.start({"--pty", pair.programEnd()}).isEmpty());
        ConnectionSettings::writeText("PORT", pair.programEnd());
        // RestartingRecorder restarts the reader after each hand-over through its owner pointer,
        // which must be set before any transfer ends.
        RestartingRecorder client;
        comm::ReaderOwner owner(client);
        client.owner = &owner;
        owner.setTimings(kFastSerial, kFastTcp);
        owner.startReader();
        QTest::qWait(300);
        // All three commands are queued at once; each needs its own transfer, hence three results
        // and the longer timeout.
        QVERIFY(owner.sendRemoteCommand("&C"));
        QVERIFY(owner.sendRemoteCommand("&s"));
        QVERIFY(owner.sendRemoteCommand("&S"));
        QTRY_COMPARE_WITH_TIMEOUT(client.results.size(), 3, 60000);
        QCOMPARE(client.results[0], QString());
        QCOMPARE(linesOf(client.results[1]).size(), 8);
        QCOMPARE(linesOf(client.results[1]).at(1).at(0), QChar('\x02'));
        QCOMPARE(client.results[2], QString()); // the automatic logs were deleted
    }

    void tcpExchanges_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("measurements");
        QTest::newRow("last") << "&l" << 1;
        QTest::newRow("all") << "&S" << 3;
    }
    void tcpExchanges() {
        QFETCH(QString, command);
        QFETCH(int, measurements);
        Simulator simulator;
        // Port 0 lets the simulator pick a free port, which the ready line reports; the access
        // string given here is the one the simulator accepts.
        const QStringList ready = simulator.start({"--tcp", "0", "--access", "99aa88bb77"});
        QCOMPARE(ready.value(1), QString("tcp"));
        // Any non-zero TYPE selects the TCP reader.
        ConnectionSettings::writeText("TYPE", "1");
        ConnectionSettings::writeText("TCPPORT", ready.value(3));
        ConnectionSettings::writeText("ACCESSSTRING", "99aa88bb77");
        comm::ReaderOwner owner(m_client);
        owner.setTimings(kFastSerial, kFastTcp);
        // The TCP transfer is one JSON document; an unparsable result gives an empty array and
        // fails the size check.
        const QJsonDocument document = QJsonDocument::fromJson(transfer(owner, command).toUtf8());
        const QJsonArray array = document.object().value("measurements").toArray();
        QCOMPARE(array.size(), measurements);
        // The last measurement must carry the simulator's serial number, so the array has been
        // read to its end.
        QCOMPARE(array.last().toObject().value("serial_number").toString(), QString("54321"));
    }

    // The whole way through the main window: its button queues the command, the reader hands
    // the transfer over on the window's thread, the window shows it and waits for the next one.
    void mainWindowButtonsBringTheLogs_data() {
        // tcp chooses both the simulator transport and the TYPE setting; PORT and TCPPORT are
        // written in both cases and the unused one is ignored.
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        QTest::newRow("serial") << false << "acSendAllAutoLogs"
                                << "Nr.: 1\t";
        QTest::newRow("tcp") << true << "acSendLastAutoLog"
                             << "{\"measurements\":[{";
    }
    void mainWindowButtonsBringTheLogs() {
        QFETCH(bool, tcp);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        PtyPair pair(m_sandbox.path());
        Simulator simulator;
        const QStringList ready = simulator.start(tcp ? QStringList{"--tcp", "0"}
                                                      : QStringList{"--pty", pair.programEnd()});
        QVERIFY(!ready.isEmpty());
        ConnectionSettings::writeText("TYPE", tcp ? "1" : "0");
        // For the serial case this writes whatever word 3 of the ready line is, which the serial
        // reader never uses.
        ConnectionSettings::writeText("TCPPORT", ready.value(3));
        ConnectionSettings::writeText("PORT", pair.programEnd());
        app::MainWindow window;
        window.readers().setTimings(kFastSerial, kFastTcp);
        window.startReader();
        // QPointer becomes null once the first reader is deleted, so comparing against it stays
        // valid after the restart.
        QPointer<comm::SerialReader> first = window.readers().readingThread();
        QTest::qWait(300);
        // The action is looked up by its object name, as given in the data rows.
        window.action(action)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.memo()->toPlainText().contains(expected), 30000);
        // After the hand-over the window must start a new reader of its own, different from the
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(window.readers().readingThread() &&
                                     window.readers().readingThread() != first,
                                 10000); // a fresh reader waits
        QVERIFY(window.readers().readingThread()->isRunning());
    }

    void tcpWrongAccessStringGetsNothing() {
        Simulator simulator;
        // No --access argument here, so the simulator does not accept the access string written
        // below.
        const QStringList ready = simulator.start({"--tcp", "0"});
        ConnectionSettings::writeText("TYPE", "1");
        ConnectionSettings::writeText("TCPPORT", ready.value(3));
        ConnectionSettings::writeText("ACCESSSTRING", "0000000000");
        comm::ReaderOwner owner(m_client);
        owner.setTimings(kFastSerial, kFastTcp);
        // A wrong access string gives an empty hand-over rather than a hang, since transfer()
        // still sees exactly one result.
        QCOMPARE(transfer(owner, "&S"), QString());
    }
};

// QTEST_MAIN creates a QApplication, which MainWindow needs; the other test files get by with
// QTEST_GUILESS_MAIN.
QTEST_MAIN(TestInstrumentSim)
#include "tst_instrumentsim.moc"
