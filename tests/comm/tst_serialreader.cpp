/*
 * Drives a SerialReader through a pseudo-terminal pair. init starts the pair, opens its instrument
 * end through InstrumentLine and starts a reader on the program end. Each test writes bytes as an
 * instrument would, reads what the reader answers on the line, and checks what the ReaderRecorder
 * was handed, told or shown. Pair, line and reader are made anew for every test and torn down in
 * cleanup, reader first. Tests that need another limit or timing shut the init reader down before
 * starting their own on the same port.
 */
#include "PtyPair.h"
#include "ReaderRecorder.h"
#include "TestSandbox.h"
#include "comm/ConnectionSettings.h"
#include "comm/SerialChannel.h"
#include "comm/SerialReader.h"
#include "support/EventLog.h"

#include <QSerialPort>
#include <QtTest>

namespace {

// Short waits so that a transfer ends after 0.7 s of silence instead of 2 s plus 5 s.

// The trailer an instrument puts after a block: "&T" and the byte sum XOR 0xFFFF, optionally
// without the first `skip` characters.
QByteArray trailer(const QByteArray& block, int skip = 0) {
    int sum = 0;
    // The sum runs over unsigned byte values, so a byte above 0x7F adds 128 to 255 and never a
    // negative amount.
    for (const char c : block.mid(skip))
        sum += static_cast<unsigned char>(c);
    // For the block "AB": 65 + 66 = 131 and 0xFFFF − 131 = 0xFF7C, giving "&TFF7C"; rightJustified
    // pads a shorter result to four digits, so 0x1A becomes "001A".
    return "&T" + QByteArray::number(0xFFFF - sum, 16).toUpper().rightJustified(4, '0');
}

} // namespace

class TestSerialReader : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;
    // Made anew in init, so each test gets fresh pseudo-terminal ends.
    std::unique_ptr<PtyPair> m_pair;
    InstrumentLine m_line;
    ReaderRecorder m_client;
    // Null after cleanup, and still null when an init check fails before startReader, which is why
    // cleanup tests it.
    std::unique_ptr<comm::SerialReader> m_reader;

    void startReader() {
        comm::ConnectionSettings settings;
        settings.port = m_pair->programEnd();
        auto port = comm::SerialChannel::open(settings);
        QVERIFY(port);
        m_reader = std::make_unique<comm::SerialReader>(std::move(port), m_client, kFastSerial);
        m_reader->start();
        QTest::qWait(300); // the reader purges the line when it starts
    }

    // QTRY_COMPARE_WITH_TIMEOUT returns from its function on failure, so it needs a void one; the
    // lambda gives it that inside this QString function. It waits up to 15 s for exactly one
    // hand-over, and the fallback text makes a missing one show in the caller's comparison.
    QString handedOver() {
        [&] { QTRY_COMPARE_WITH_TIMEOUT(m_client.results.size(), 1, 15000); }();
        return m_client.results.value(0, "<nothing handed over>");
    }

private slots:
    void init() {
        // The recorder is emptied before the new reader starts, so its lists hold only this test's
        // results.
        m_client = {};
        m_pair = std::make_unique<PtyPair>(m_sandbox.path());
        QVERIFY2(m_pair->start(), "socat did not start (scripts/install-deps installs it)");
        QVERIFY(m_line.open(m_pair->instrumentEnd()));
        startReader();
    }

    void cleanup() {
        // The reader stops before its object is destroyed, and the line closes before the pair
        // that provides its end is stopped.
        if (m_reader)
            m_reader->shutdown();
        m_reader.reset();
        m_line.close();
        m_pair.reset();
    }

    void linesSplitAcrossReadsAreJoined() {
        // The pieces go out 50 ms apart so they reach the reader in separate reads: "Zei" and "le
        // eins" must join, and the CR and LF of one line end arrive in different pieces.
        for (const QByteArray piece : {"Zei",
                                       "le eins 27.8\xF8"
                                       "C\r",
                                       "\nzwei", " und drei\n", "ab\r\n"}) {
            m_line.write(piece);
            QTest::qWait(50);
        }
        // The status list gets one entry per finished line, here two, while the hand-over holds
        // every line followed by CR LF.
        QCOMPARE(handedOver(), QString::fromUtf8("Zeile eins 27.8øC\r\nzwei und drei\n\r\n"));
        QCOMPARE(m_client.statuses,
                 QStringList({QString::fromUtf8("Zeile eins 27.8øC"), "zwei und drei\n"}));
    }

    // A NUL byte the instrument did not mean stays in its own line (which the import refuses);
    // every line after it arrives.
    void nulByteStaysInItsLine() {
        // The length 55 is needed because the literal holds a NUL; the lines count 13 + 13 + 14 +
        // 15 = 55 bytes.
        m_line.write(QByteArray("header line\r\nreading one\r\nread\0ing two\r\nreading three\r\n",
                                55));
        // Splitting at CR LF leaves a trailing empty string because the hand-over ends with a line
        // end.
        QCOMPARE(handedOver().split(QStringLiteral("\r\n")),
                 (QStringList{"header line", "reading one", QString("read") + QChar(0) + "ing two",
                              "reading three", ""}));
    }

    // Each row gives the units written, the two-byte answers expected, in order, for the units
    // holding "&T", and the text handed over; the rows show "&=" for an accepted block and "&#"
    // for a rejected one.
    void checksumBlocksAreAnswered_data() {
        QTest::addColumn<QByteArrayList>("sent");
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<QString>("text");
        const QByteArray block = "Messwert 1";
        QTest::newRow("whole sum")
            << QByteArrayList{block + trailer(block)} << QByteArray("&=") << "Messwert 1\r\n";
        QTest::newRow("sum without the first two")
            << QByteArrayList{block + trailer(block, 2)} << QByteArray("&=") << "Messwert 1\r\n";
        // Only the hex digits are lowered; the block with a lower-case checksum is rejected and
        // nothing is handed over.
        QTest::newRow("lower-case trailer")
            << QByteArrayList{block + trailer(block).toLower().replace("&t", "&T")}
            << QByteArray("&#") << "";
        // "&T0000" does not match the block's sum, so the first try is rejected and only the
        // resent block follows the header line in the text.
        QTest::newRow("rejected, then sent again")
            << QByteArrayList{"Kopfzeile\r\n", block + "&T0000", block + trailer(block)}
            << QByteArray("&#&=") << "Kopfzeile\r\nMesswert 1\r\n";
        // Outside block mode the LF ends the line, so the trailer stands alone with an empty sum.
        QTest::newRow("trailer after a line end")
            << QByteArrayList{block + "\r\n&TFFFF"} << QByteArray("&=") << "Messwert 1\r\n";
    }
    void checksumBlocksAreAnswered() {
        QFETCH(QByteArrayList, sent);
        QFETCH(QByteArray, answers);
        QFETCH(QString, text);
        QByteArray received;
        for (const QByteArray& unit : sent) {
            m_line.write(unit);
            // Only a unit holding a trailer is answered, so two bytes are read after just those
            // units, waiting up to 5 s each.
            if (unit.contains("&T"))
                received += m_line.receive(2, 5000);
        }
        QCOMPARE(received, answers);
        QCOMPARE(handedOver(), text);
    }

    void enqSwitchesToBlockMode() {
        m_line.write("vorher\n");
        // The block starts with the byte 0x05, which the trailer's sum includes; inside it the CR
        // LF of "kopf\r\nwerte" is taken out, as the expected "kopfwerte" shows, while a bare LF
        // stays.
        const QByteArray first = "\x05"
                                 "kopf\r\nwerte\n";
        m_line.write(first + trailer(first));
        QCOMPARE(m_line.receive(2, 5000), QByteArray("&="));
        const QByteArray second = "nachher\nmehr";
        m_line.write(second + trailer(second));
        QCOMPARE(m_line.receive(2, 5000), QByteArray("&="));
        QCOMPARE(handedOver(), QString("vorher\n\r\n"
                                       "\x05"
                                       "kopfwerte\n\r\n"
                                       "nachher\nmehr\r\n"));
    }

    void overlongLinesAreDroppedAndReadingGoesOn() {
        // The event count is taken first so that only this test's events are checked.
        const int logged = support::getEventLog().currentEvents().size();
        // A 1 MiB line and a 20000-byte block both exceed the 16384-byte limit named in the log;
        // the block is still answered, with "&#", and the line after each drop arrives, so two
        // drops are logged.
        m_line.write(QByteArray(1024 * 1024, 'x') + "\ndanach\r\n");
        m_line.write(QByteArray(20000, 'y') + "&TFFFF");
        QCOMPARE(m_line.receive(2, 15000), QByteArray("&#"));
        m_line.write("Schluss\r\n");
        QCOMPARE(handedOver(), QString("danach\r\nSchluss\r\n"));
        const QStringList events = support::getEventLog().currentEvents().mid(logged);
        QCOMPARE(events.filter("longer than 16384 bytes dropped").size(), 2);
    }

    // The lines of one transfer are bounded in all, not only one by one: what follows the limit
    // is dropped (logged once), the beginning handed over and the cut told to the window.
    void transferIsCutAtItsLimit() {
        // The init reader is shut down before a reader with a limit of 30 takes the port.
        m_reader->shutdown();
        comm::ConnectionSettings settings;
        settings.port = m_pair->programEnd();
        m_reader = std::make_unique<comm::SerialReader>(comm::SerialChannel::open(settings),
                                                        m_client, kFastSerial, 30);
        m_reader->start();
        QTest::qWait(300);
        const int logged = support::getEventLog().currentEvents().size();
        m_line.write("erste Zeile\r\nzweite Zeile\r\ndritte Zeile\r\nkurz\r\n");
        // 23 matches the two kept lines without their line ends, 11 + 12 bytes; "dritte Zeile"
        // would bring it to 35, past 30, so it and all after it, even "kurz", are dropped.
        QCOMPARE(handedOver(), QString("erste Zeile\r\nzweite Zeile\r\n"));
        const QStringList events = support::getEventLog().currentEvents().mid(logged);
        QCOMPARE(events.filter("serial transfer cut after 23 bytes").size(), 1);
        QCOMPARE(m_client.problems,
                 QStringList{"Übertragung nach 23 Bytes abgeschnitten, der Rest wurde verworfen"});
    }

    void firstQueuedCommandIsSentWhileIdle() {
        // The short wait lets the reader become idle before the commands are queued.
        QTest::qWait(100);
        m_reader->addCommand("&S");
        m_reader->addCommand("&L");
        QCOMPARE(m_line.receive(2, 5000), QByteArray("&S"));
        m_line.write("OK"); // the instrument's answer, not part of the transfer
        m_line.write("Logzeile eins\r\n");
        QCOMPARE(handedOver(), QString("Logzeile eins\r\n"));
        // One command per transfer: "&L" waits for the next reader.
        QCOMPARE(m_line.receiveFor(300), QByteArray());
        // takeCommands hands back the command still queued.
        QCOMPARE(m_reader->takeCommands(), QStringList{"&L"});
    }

    // A delete command brings no transfer: the status line says whether the instrument
    // answered it.
    void deleteCommandSaysWhetherTheInstrumentAnswered_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("status");
        // "&C" and "&c" differ only in case and expect different confirmations; the empty answer
        // writes nothing, so the status must come from the reader giving up.
        QTest::newRow("auto logs deleted")
            << "&C" << QByteArray("OK") << "Das Messgerät hat das Löschen aller Auto Logs bestätigt";
        QTest::newRow("manual logs deleted")
            << "&c" << QByteArray("OK")
            << "Das Messgerät hat das Löschen aller manuellen Logs bestätigt";
        QTest::newRow("no answer") << "&C" << QByteArray()
                                   << "Das Messgerät hat auf den Löschbefehl nicht geantwortet; "
                                      "es hat vermutlich nichts gelöscht";
    }
    void deleteCommandSaysWhetherTheInstrumentAnswered() {
        QFETCH(QString, command);
        QFETCH(QByteArray, answer);
        QFETCH(QString, status);
        m_reader->addCommand(command);
        QCOMPARE(m_line.receive(2, 5000), command.toLatin1());
        m_line.write(answer);
        // Up to 10 s is allowed because the no-answer row waits for the reader's own wait to run
        // out.
        QTRY_COMPARE_WITH_TIMEOUT(m_client.statuses.value(0), status, 10000);
    }

    // What the status bar shows: waiting, each line, the countdown to the hand-over.
    void statesFollowTheTransfer() {
        m_line.write("Zeile eins\r\nZeile zwei\r\n");
        handedOver();
        using Phase = comm::ReaderState::Phase;
        QList<Phase> phases;
        // Consecutive equal phases are merged, as one phase is reported many times, leaving only
        // the order in which phases changed.
        for (const comm::ReaderState& state : std::as_const(m_client.states))
            if (phases.isEmpty() || phases.last() != state.phase)
                phases << state.phase;
        QCOMPARE(phases, (QList<Phase>{Phase::Waiting, Phase::Receiving, Phase::Settling}));
        QCOMPARE(m_client.states.first().where, m_pair->programEnd());
        QCOMPARE(m_client.states.last().lines, 2);
        // After two lines the last state is the final countdown step, one second before the
        // hand-over.
        QCOMPARE(m_client.states.last().secondsLeft, 1);
    }

    // Closing the program between the end of a transfer and its hand-over: the lines are
    // there to be imported, once.
    void undeliveredLinesCanBeTaken() {
        m_reader->shutdown();
        m_reader.reset();
        comm::ConnectionSettings settings;
        settings.port = m_pair->programEnd();
        // With this timing the reader stays in Settling long enough for the test to take the lines
        // before any hand-over.
        m_reader = std::make_unique<comm::SerialReader>(comm::SerialChannel::open(settings),
                                                        m_client,
                                                        comm::SerialTiming{700, 700, 700, 60000});
        m_reader->start();
        QTest::qWait(300);
        m_line.write("Zeile eins\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(!m_client.states.isEmpty() &&
                                     m_client.states.last().phase ==
                                         comm::ReaderState::Phase::Settling,
                                 10000);
        // The first take returns the collected text and ends the reader; the second finds nothing
        // and the client gets no result, so the lines are delivered once.
        QCOMPARE(m_reader->takeUndelivered(), QString("Zeile eins\r\n"));
        QVERIFY(m_reader->isFinished());
        QCOMPARE(m_reader->takeUndelivered(), QString());
        QVERIFY(m_client.results.isEmpty());
    }

    void idleReaderWaitsAndTerminatesWithoutHandOver() {
        // Three byte intervals of the fast timing pass without input; the reader must still run
        // and, once interrupted, finish with no hand-over.
        QTest::qWait(3 * kFastSerial.byteMs);
        QVERIFY(m_reader->isRunning());
        m_reader->requestInterruption();
        QTRY_VERIFY_WITH_TIMEOUT(m_reader->isFinished(), 10000);
        QVERIFY(m_client.results.isEmpty());
    }

    void terminationDropsWhatWasCollected() {
        m_line.write("Zeile eins\r\n");
        // A status means the line arrived; interrupting then must drop it, and the extra 50 ms
        // gives a late hand-over time to show up.
        QTRY_COMPARE_WITH_TIMEOUT(m_client.statuses.size(), 1, 5000);
        m_reader->requestInterruption();
        QTRY_VERIFY_WITH_TIMEOUT(m_reader->isFinished(), 10000);
        QTest::qWait(50);
        QVERIFY(m_client.results.isEmpty());
    }

    void vanishingPortEndsTheReaderWithAnEmptyHandOver() {
        QTest::qWait(100);
        m_line.close();
        m_pair->stop();
        // Stopping the pair removes the program end: the reader still hands over once, an empty
        // text, and its last state is Failed.
        QCOMPARE(handedOver(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(m_reader->isFinished(), 10000);
        QCOMPARE(m_client.states.last().phase, comm::ReaderState::Phase::Failed);
    }
};

QTEST_GUILESS_MAIN(TestSerialReader)
#include "tst_serialreader.moc"
