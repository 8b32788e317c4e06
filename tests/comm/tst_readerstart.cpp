/*
 * Tests how ReaderOwner picks, opens, restarts and replaces its serial or TCP reader from
 * ConnectionSettings, with the test playing the instrument on a pty pair or a local QTcpServer.
 * Defaults and unparsable values of the settings are checked first, then the termios state that
 * SerialChannel leaves on a pty. The remaining tests follow the reader life cycle: a failed open,
 * the end of the old reader before the port is reopened, logging of port failures, restarts after
 * each hand-over and queued commands sent one per transfer. Every test starts with no settings
 * file, so only the keys it writes differ from the defaults.
 */
#include "PtyPair.h"
#include "ReaderRecorder.h"
#include "TestSandbox.h"
#include "comm/ConnectionSettings.h"
#include "comm/ReaderOwner.h"
#include "comm/SerialChannel.h"
#include "support/EventLog.h"
#include "support/Settings.h"

#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using comm::ConnectionSettings;

namespace {

// A reader that starts again after each hand-over, as in the window, on the program's end of a
// pty pair; the test plays the instrument on the other end.
struct RestartingReaderOnPty {
    // Members are built in declaration order, so client exists before owner takes it; owner is
    // destroyed first, before the recorder and the pty pair it uses.
    explicit RestartingReaderOnPty(const QString& folder) : pair(folder), owner(client) {
        // Set before start(), so the first hand-over can already restart the reader.
        client.owner = &owner;
        owner.setTimings(kFastSerial, kFastTcp);
    }
    bool start() {
        // The pty pair and the instrument's end must both be open before PORT is written, or the
        // reader's first open would fail.
        if (!pair.start() || !line.open(pair.instrumentEnd()))
            return false;
        ConnectionSettings::writeText("PORT", pair.programEnd());
        owner.startReader();
        return true;
    }

    PtyPair pair;
    InstrumentLine line;
    RestartingRecorder client;
    comm::ReaderOwner owner;
};

} // namespace

class TestReaderStart : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;

private slots:
    // Deleting the settings file makes every ConnectionSettings key read as its default.
    void init() { QFile::remove(support::Settings::filePath()); }

    void missingSettingsReadAsDefaults() {
        const ConnectionSettings settings = ConnectionSettings::read();
        QCOMPARE(settings.port, QString("ttyS0"));
        QCOMPARE(settings.baudRate, 9600);
        QCOMPARE(settings.dataBits, 8);
        QCOMPARE(settings.stopBits, 0);
        QCOMPARE(settings.parity, QChar('N'));
        QCOMPARE(settings.host, QString("127.0.0.1"));
        QCOMPARE(settings.type, 0);
        QCOMPARE(settings.tcpPort, 3333);
        QCOMPARE(settings.accessString, QString("3f9a0c5e71"));
    }

    void unparsableSettingsReadAsDefaults() {
        // Empty, non-numeric, fractional and blank values must each fall back to their default
        // rather than parse to 0 or a partial number.
        ConnectionSettings::writeText("BAUDRATE", "");
        ConnectionSettings::writeText("DATABITS", "acht");
        ConnectionSettings::writeText("STOPBITS", "1.5");
        ConnectionSettings::writeText("TYPE", " ");
        ConnectionSettings::writeText("TCPPORT", "x");
        ConnectionSettings::writeText("PARITY", "");
        const ConnectionSettings settings = ConnectionSettings::read();
        QCOMPARE(settings.baudRate, 9600);
        QCOMPARE(settings.dataBits, 8);
        QCOMPARE(settings.stopBits, 0);
        QCOMPARE(settings.type, 0);
        QCOMPARE(settings.tcpPort, 3333);
        QCOMPARE(settings.parity, QChar('N'));
    }

    // Speed, stop bits and flow control reach the terminal itself. A pseudo-terminal refuses
    // 7 data bits and parity; the settings after them must still be applied.
    void serialPortIsConfiguredFromTheSettings_data() {
        // Values are written in this key order, so a row may give fewer values than keys; the
        // empty "defaults" row writes none.
        QTest::addColumn<QStringList>("stored"); // BAUDRATE, DATABITS, STOPBITS, PARITY
        QTest::addColumn<int>("speed");
        QTest::addColumn<bool>("twoStopBits");
        QTest::newRow("defaults") << QStringList() << int(B9600) << false;
        QTest::newRow("19200 7E2") << QStringList{"19200", "7", "2", "E"} << int(B19200) << true;
        QTest::newRow("38400 8O1") << QStringList{"38400", "8", "0", "O"} << int(B38400) << false;
    }
    void serialPortIsConfiguredFromTheSettings() {
        QFETCH(QStringList, stored);
        QFETCH(int, speed);
        QFETCH(bool, twoStopBits);
        PtyPair pair(m_sandbox.path());
        QVERIFY(pair.start());
        ConnectionSettings::writeText("PORT", pair.programEnd());
        const char* keys[] = {"BAUDRATE", "DATABITS", "STOPBITS", "PARITY"};
        for (int i = 0; i < stored.size(); ++i)
            ConnectionSettings::writeText(keys[i], stored[i]);
        // Opening the channel applies the settings to the terminal; port is kept alive until the
        // end of the test so the settings stay in force while they are read.
        const auto port = comm::SerialChannel::open(ConnectionSettings::read());
        QVERIFY(port);
        // A second descriptor on the same terminal reads the attributes the channel set; O_NOCTTY
        // keeps the test process from taking the pty as its controlling terminal.
        const int fd =
            ::open(QFile::encodeName(pair.programEnd()).constData(), O_RDONLY | O_NOCTTY);
        QVERIFY(fd >= 0);
        termios line{};
        QCOMPARE(tcgetattr(fd, &line), 0);
        ::close(fd);
        // B9600 and the other speed constants are termios codes, not baud numbers, which is why
        // the rows store int(B...).
        QCOMPARE(int(cfgetospeed(&line)), speed);
        // In the 7E2 row two stop bits must be set even though the pty refused 7 data bits and
        // even parity.
        QCOMPARE(bool(line.c_cflag & CSTOPB), twoStopBits);
        // Neither hardware (RTS/CTS) nor software (XON/XOFF) flow control may be left on.
        QVERIFY(!(line.c_cflag & CRTSCTS));
        QVERIFY(!(line.c_iflag & (IXON | IXOFF)));
    }

    void nonZeroTypeStartsATcpReaderWithTheStoredEndpoint_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("1") << "1";
        // 7 checks that any non-zero TYPE means TCP, not only 1.
        QTest::newRow("7") << "7";
    }
    void nonZeroTypeStartsATcpReaderWithTheStoredEndpoint() {
        QFETCH(QString, type);
        QTcpServer instrument;
        QVERIFY(instrument.listen(QHostAddress::LocalHost));
        ConnectionSettings::writeText("TYPE", type);
        ConnectionSettings::writeText("HOST", "127.0.0.1");
        ConnectionSettings::writeText("TCPPORT", QString::number(instrument.serverPort()));
        ConnectionSettings::writeText("ACCESSSTRING", "00aa11bb22");
        // PORT points to a missing device, so the test would fail at once if the serial reader
        // were chosen.
        ConnectionSettings::writeText("PORT", m_sandbox.filePath("no-such-port"));
        ReaderRecorder client;
        comm::ReaderOwner owner(client);
        owner.setTimings(kFastSerial, kFastTcp);
        owner.startReader();
        QVERIFY(qobject_cast<comm::TcpReader*>(owner.readingThread()));
        owner.sendRemoteCommand("&S");
        QVERIFY(instrument.waitForNewConnection(5000));
        QTcpSocket* socket = instrument.nextPendingConnection();
        // The reader first sends the 10-character access string on connecting; the test waits
        // until all ten bytes are there.
        QTRY_COMPARE_WITH_TIMEOUT(socket->bytesAvailable(), qint64(10), 5000);
        QCOMPARE(socket->readAll(), QByteArray("00aa11bb22"));
    }

    void failedSerialOpenKeepsThePreviousReader() {
        PtyPair pair(m_sandbox.path());
        QVERIFY(pair.start());
        InstrumentLine line;
        QVERIFY(line.open(pair.instrumentEnd()));
        ReaderRecorder client;
        comm::ReaderOwner owner(client);
        owner.setTimings(kFastSerial, kFastTcp);

        // A missing port: no reader runs, a command is refused, and the state becomes Failed with
        // the reason text checked below.
        ConnectionSettings::writeText("PORT", m_sandbox.filePath("no-such-port"));
        owner.startReader();
        QVERIFY(!owner.readingThread());
        QVERIFY(!owner.sendRemoteCommand("&S")); // nowhere to go: said, nothing happens
        QCOMPARE(client.states.last().phase, comm::ReaderState::Phase::Failed);
        QVERIFY2(client.states.last().reason.contains("nicht gefunden"),
                 qPrintable(client.states.last().reason));

        ConnectionSettings::writeText("PORT", pair.programEnd());
        owner.startReader();
        QPointer<comm::SerialReader> first = owner.readingThread();
        // With a valid port the reader starts; QPointer tracks it so its deletion can be observed.
        QVERIFY(first && first->isRunning());

        ConnectionSettings::writeText("PORT", m_sandbox.filePath("no-such-port"));
        owner.startReader();
        // A failed restart still asks the old reader to end, but readingThread() keeps pointing at
        // it until it has ended.
        QCOMPARE(owner.readingThread(), first.data());
        QVERIFY(first->isInterruptionRequested() || first->isFinished());
        // Once the old reader is deleted and the new open has failed, no reader is left, so the
        // next command must be refused.
        QTRY_VERIFY_WITH_TIMEOUT(!first, 10000); // ended and deleted, the start tried
        QVERIFY(!owner.sendRemoteCommand("&S"));
        // Waiting two byte times shows that nothing reached the instrument's end of the line.
        QCOMPARE(line.receiveFor(2 * kFastSerial.byteMs), QByteArray());
        QVERIFY(client.results.isEmpty());
    }

    // A port that stays missing is logged once, not at every retry; a change of port or of
    // the failure is logged again, and so is the port opening at last.
    void portFailureIsLoggedOnceAndWhenItChanges() {
        // Keeps only the log lines about the serial port, so lines from other tests in the same
        // process do not count.
        const auto portLines = [] {
            QStringList lines;
            for (const QString& line : support::getEventLog().currentEvents())
                if (line.contains("serial port "))
                    lines << line;
            return lines;
        };
        // Keeps enough lines in memory that the earlier port messages are not dropped during the
        // many retries.
        support::getEventLog().setLineMemory(1 << 20);
        // The event log is process-wide, so counts are taken relative to what earlier tests left.
        const qsizetype before = portLines().size();
        ReaderRecorder client;
        comm::ReaderOwner owner(client);
        owner.setTimings(kFastSerial, kFastTcp, 20);
        ConnectionSettings::writeText("PORT", m_sandbox.filePath("first-port"));
        owner.startReader();
        // At least ten state changes prove the open was retried several times while only one log
        // line was written.
        QTRY_VERIFY_WITH_TIMEOUT(client.states.size() >= 10, 10000); // retried many times
        QCOMPARE(portLines().size(), before + 1);
        QVERIFY(portLines().last().contains("first-port"));

        ConnectionSettings::writeText("PORT", m_sandbox.filePath("second-port"));
        const qsizetype tries = client.states.size();
        // Changing PORT while the reader keeps retrying must log exactly one new line naming the
        // second port.
        QTRY_VERIFY_WITH_TIMEOUT(client.states.size() >= tries + 10, 10000);
        QCOMPARE(portLines().size(), before + 2);
        QVERIFY(portLines().last().contains("second-port"));

        PtyPair pair(m_sandbox.path());
        QVERIFY(pair.start());
        ConnectionSettings::writeText("PORT", pair.programEnd());
        QTRY_VERIFY_WITH_TIMEOUT(owner.readingThread(), 10000);
        const QStringList lines = portLines().mid(before);
        // Two failure lines, one per missing port, and one success line for the pty that finally
        // opened.
        QCOMPARE(lines.filter(" not opened: ").size(), 2);
        QCOMPARE(lines.filter(pair.programEnd() + " opened").size(), 1);
    }

    // A restart opens the port only after the old reader has ended and released it; a command
    // given meanwhile goes to the new reader.
    void restartWaitsForTheOldReadersEnd() {
        PtyPair pair(m_sandbox.path());
        QVERIFY(pair.start());
        InstrumentLine line;
        QVERIFY(line.open(pair.instrumentEnd()));
        ConnectionSettings::writeText("PORT", pair.programEnd());
        ReaderRecorder client;
        comm::ReaderOwner owner(client);
        owner.setTimings(kFastSerial, kFastTcp);
        owner.startReader();
        QPointer<comm::SerialReader> first = owner.readingThread();
        QVERIFY(first);

        // The restart first ends the running reader; the port is not opened again until that
        // reader has ended.
        owner.startReader();
        QCOMPARE(owner.readingThread(), first.data()); // still ending: nothing new opens the port
        QVERIFY(owner.sendRemoteCommand("&S"));
        bool endedFirst = false;
        // Records, at the moment the owner reports the end, whether the old reader had finished or
        // was already deleted.
        owner.afterReaderEnded([&] { endedFirst = !first || first->isFinished(); });
        QTRY_VERIFY_WITH_TIMEOUT(owner.readingThread() && owner.readingThread() != first, 10000);
        QVERIFY(endedFirst);
        // The command queued during the restart reaches the instrument through the new reader.
        QCOMPARE(line.receive(2, 5000), QByteArray("&S"));
    }

    void everyHandOverStartsTheNextReader() {
        RestartingReaderOnPty fixture(m_sandbox.path());
        QVERIFY(fixture.start());
        // The structured binding gives references to the fixture's members, not copies.
        auto& [pair, line, client, owner] = fixture;
        QPointer<comm::SerialReader> first = owner.readingThread();
        // Waits past the new reader's purge of the line, so the instrument's text is not thrown
        // away.
        QTest::qWait(300);

        line.write("Erste Zeile\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(client.results, QStringList{"Erste Zeile\r\n"}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(owner.readingThread() && owner.readingThread() != first, 10000);
        // The first reader is deleted after handing over and being replaced.
        QTRY_VERIFY_WITH_TIMEOUT(!first, 10000);

        // The port vanishes: the reader ends with an empty hand-over, and the restart that
        // follows cannot open the port, so no reader runs for a while.
        QPointer<comm::SerialReader> second = owner.readingThread();
        line.close();
        // Stopping the pair removes the port under the running reader.
        pair.stop();
        QTRY_COMPARE_WITH_TIMEOUT(client.results.size(), 2, 10000);
        QCOMPARE(client.results.last(), QString());
        // The restart after the empty hand-over cannot open the missing port, so the ended reader
        // is still the one reported until it is deleted.
        QVERIFY(owner.readingThread() == second.data());
        QTRY_VERIFY_WITH_TIMEOUT(!second, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(client.states.last().phase, comm::ReaderState::Phase::Failed,
                                  10000);

        // The port comes back: a reader opens it by itself and serves the next transfer.
        QVERIFY(pair.start());
        // With the port back, the owner's retries open it without any call from the test.
        QVERIFY(line.open(pair.instrumentEnd()));
        QTRY_VERIFY_WITH_TIMEOUT(owner.readingThread() && owner.readingThread()->isRunning(),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(client.states.last().phase,
                                  comm::ReaderState::Phase::Waiting, 10000);
        // Again waits past the purge before the instrument writes.
        QTest::qWait(300);
        line.write("Wieder da\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(client.results.size(), 3, 10000);
        QCOMPARE(client.results.last(), QString("Wieder da\r\n"));
    }

    // Commands given one after the other are all sent, one per transfer, in their order.
    void queuedCommandsAreSentOneByOne() {
        RestartingReaderOnPty fixture(m_sandbox.path());
        QVERIFY(fixture.start());
        auto& [pair, line, client, owner] = fixture;
        QTest::qWait(300);
        // Both commands are accepted at once; the second waits in the queue until the first
        // transfer has ended.
        QVERIFY(owner.sendRemoteCommand("&C"));
        QVERIFY(owner.sendRemoteCommand("&s"));
        QCOMPARE(line.receive(2, 5000), QByteArray("&C"));
        // The reply to a delete is only the answer bytes, which gives an empty hand-over.
        line.write("OK"); // nothing follows a delete
        QTRY_COMPARE_WITH_TIMEOUT(client.results.size(), 1, 10000);
        QCOMPARE(line.receive(2, 5000), QByteArray("&s"));
        // The "OK" answer bytes are removed, so the result starts with the log line itself.
        line.write("OKLogzeile\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(client.results.size(), 2, 10000);
        QCOMPARE(client.results, (QStringList{QString(), "Logzeile\r\n"}));
    }
};

QTEST_GUILESS_MAIN(TestReaderStart)
#include "tst_readerstart.moc"
