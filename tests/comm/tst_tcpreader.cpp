/*
 * Tests TcpReader against ScriptedInstrument, a local QTcpServer that plays the instrument's side
 * of a length-framed exchange. The reader connects only when a command is queued, sends the access
 * string, reads a greeting frame, sends a request frame for the command and hands the reply
 * frame's text to the ReaderRecorder. Each frame is a four-byte big-endian length followed by that
 * many bytes; frame() builds them, and its announced length can differ from the payload to make
 * refused, cut or overlong frames. init makes a fresh instrument and reader per test and first
 * notes the event-log size, so logged() shows only this test's lines.
 */
#include "ReaderRecorder.h"
#include "TestSandbox.h"
#include "comm/TcpReader.h"
#include "support/EventLog.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

namespace {

const QByteArray kAccess = "0a1b2c3d4e";
using Phase = comm::ReaderState::Phase;


// The announced length is written as four big-endian bytes before the payload; frame("{",
// 0xFFFFFFFF) gives FF FF FF FF and "{", announcing far more than is sent.
QByteArray frame(const QByteArray& payload, quint32 announced) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(announced, bytes.data());
    return bytes + payload;
}
// The usual frame announces exactly its payload, e.g. 11 for the 11-byte greeting.
QByteArray frame(const QByteArray& payload) {
    return frame(payload, quint32(payload.size()));
}

// An instrument on 127.0.0.1 that plays a script: the greeting once the access string is in,
// the reply once a whole request frame is in (or right after the greeting).
class ScriptedInstrument : public QObject {
public:
    QByteArray greeting = frame("vantor test");
    QByteArray reply = frame(R"({"measurements": []})");
    // Sends the reply right after the greeting and ignores request frames, for commands that send
    // none.
    bool replyUnasked = false;
    // Flushes the reply and disconnects, for a peer that closes mid-frame.
    bool closeAfterReply = false;
    // Neither greets nor replies, whatever arrives.
    bool silent = false;

    // Counted per accepted socket; received is cleared at each, so it holds only the last
    // connection's bytes.
    int connections = 0;
    QByteArray received; // everything the reader sent on the last connection

    ScriptedInstrument() {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several pending connections, so all of them are served.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void serve(QTcpSocket* socket) {
        ++connections;
        received.clear();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The flag is shared by the handler's copies and lives with the connection, so each
        // connection is greeted once.
        auto greeted = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, greeted] {
            received += socket->readAll();
            // Before the access string is complete, after the greeting, or when silent, each read
            // goes to respond, which waits for a whole request frame.
            if (silent || received.size() < kAccess.size() || *greeted)
                return respond(socket);
            *greeted = true;
            socket->write(greeting);
            if (replyUnasked)
                send(socket);
        });
    }
    void respond(QTcpSocket* socket) {
        // The request starts after the access string; a frame is whole once its four length bytes
        // and the announced payload are in, e.g. 4 + 24 = 28 bytes for the "&L" request.
        const QByteArray request = received.mid(kAccess.size());
        if (silent || replyUnasked || request.size() < 4 ||
            request.size() < 4 + qFromBigEndian<quint32>(request.constData()))
            return;
        send(socket);
    }
    void send(QTcpSocket* socket) {
        socket->write(reply);
        // flush writes the reply out before the disconnect is asked for.
        if (closeAfterReply) {
            socket->flush();
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
};

} // namespace

class TestTcpReader : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;
    ReaderRecorder m_client;
    std::unique_ptr<ScriptedInstrument> m_instrument;
    std::unique_ptr<comm::TcpReader> m_reader;
    // Size of the event log before this test; logged() returns only what came after.
    int m_logged = 0;

    void startReader(quint16 port) {
        // The instrument only checks the access string's length before greeting, so the tests
        // compare received to see its bytes.
        m_reader = std::make_unique<comm::TcpReader>(
            comm::TcpEndpoint{"127.0.0.1", port, QString::fromLatin1(kAccess)}, m_client, kFastTcp);
        m_reader->start();
    }

    QString handedOver() {
        // The lambda lets the void-returning retry macro run inside a QString function; it waits
        // up to 20 s for exactly one hand-over.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(m_client.results.size(), 1, 20000); }();
        return m_client.results.value(0, "<nothing handed over>");
    }

    QStringList logged() const { return support::getEventLog().currentEvents().mid(m_logged); }

private slots:
    void init() {
        m_client = {};
        m_logged = support::getEventLog().currentEvents().size();
        m_instrument = std::make_unique<ScriptedInstrument>();
        startReader(m_instrument->port());
    }

    void cleanup() {
        // The reader goes before the instrument, so the server outlives any connection the reader
        // still holds.
        m_reader->shutdown();
        m_reader.reset();
        m_instrument.reset();
    }

    void commandsBecomeRequestFrames_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("request");
        // The announced lengths are the JSON requests' sizes: 24 bytes for "last" is 0x18, 23 for
        // "all" is 0x17; the lower-case commands send the same requests.
        const QByteArray last = R"({"qda_get_data": "last"})";
        const QByteArray all = R"({"qda_get_data": "all"})";
        QTest::newRow("&L") << "&L" << QByteArray("\0\0\0\x18", 4) + last;
        QTest::newRow("&l asks the same") << "&l" << QByteArray("\0\0\0\x18", 4) + last;
        QTest::newRow("&S") << "&S" << QByteArray("\0\0\0\x17", 4) + all;
        QTest::newRow("&s asks the same") << "&s" << QByteArray("\0\0\0\x17", 4) + all;
        // "&C" sends no request, so the instrument replies unasked after the greeting and only the
        // access string is received.
        QTest::newRow("&C sends none") << "&C" << QByteArray();
    }
    void commandsBecomeRequestFrames() {
        QFETCH(QString, command);
        QFETCH(QByteArray, request);
        m_instrument->replyUnasked = request.isEmpty();
        // The byte 0xF8 in the reply must reach the text as the ø the comparison expects.
        m_instrument->reply = frame("{\"measurements\": [\"27.8\xF8"
                                    "C\"]}");
        m_reader->addCommand(command);
        QCOMPARE(handedOver(), QString::fromUtf8("{\"measurements\": [\"27.8øC\"]}"));
        QCOMPARE(m_instrument->received, kAccess + request);
        QCOMPARE(m_instrument->connections, 1);
        const QStringList lines = logged();
        QVERIFY(!lines.filter(";connecting to host 127.0.0.1 ").isEmpty());
        // The bytes 00 00 00 0B read in the other order give 0x0B000000 = 184549376.
        QVERIFY(!lines.filter(";l: 184549376 ").isEmpty()); // the greeting length as received
        QVERIFY(!lines.filter(";l: 11 ").isEmpty());        // and in big-endian order
        QVERIFY(!lines.filter(";Connected \"vantor test\" ").isEmpty());
    }

    // A reply can be 64 MiB of readings: the log gets its length, the text only when tracing was
    // asked for. Starting a reader does not switch tracing on.
    void replyTextIsLoggedOnlyWhenTracing_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("text");
        QTest::newRow("no tracing") << 0 << false;
        QTest::newRow("/D:255") << 255 << true;
    }
    void replyTextIsLoggedOnlyWhenTracing() {
        QFETCH(int, level);
        QFETCH(bool, text);
        // The level in force is kept and set back once the reply is in.
        const int kept = support::getEventLog().debugLevel();
        // The init reader is shut down so the new one starts with the level set, and the
        // comparison after start shows starting did not change it.
        m_reader->shutdown();
        support::getEventLog().setDebugLevel(level);
        startReader(m_instrument->port());
        QCOMPARE(support::getEventLog().debugLevel(), level);
        m_instrument->reply = frame(R"({"measurements": ["geheim"]})");
        m_reader->addCommand("&L");
        QCOMPARE(handedOver(), QString(R"({"measurements": ["geheim"]})"));
        support::getEventLog().setDebugLevel(kept);
        QCOMPARE(logged().filter("geheim").size(), text ? 1 : 0);
        // 28 is the reply payload's length, logged whatever the level.
        QVERIFY(!logged().filter(QString::fromUtf8("länge get result: 28 ")).isEmpty());
    }

    void noCommandNoConnection() {
        // With no command queued the reader must not connect, even after 300 ms.
        QTest::qWait(300);
        QCOMPARE(m_instrument->connections, 0);
    }

    void twoCommandsAreUsedOneAfterTheOther() {
        m_reader->addCommand("&L");
        m_reader->addCommand("&S");
        QCOMPARE(handedOver(), QString(R"({"measurements": []})"));
        // Each command gets its own connection, hence two hand-overs and two connections; received
        // holds only the second, the "all" request of "&S".
        QTRY_COMPARE_WITH_TIMEOUT(m_client.results.size(), 2, 20000);
        QCOMPARE(m_instrument->connections, 2);
        QVERIFY(m_instrument->received.endsWith("all\"}"));
        // The reader starts Waiting, passes Connecting and ends Waiting again, giving host and
        // port as where.
        QCOMPARE(m_client.states.first().phase, Phase::Waiting);
        QTRY_COMPARE(m_client.states.last().phase, Phase::Waiting); // ready again
        QVERIFY(std::any_of(m_client.states.cbegin(), m_client.states.cend(),
                            [](const comm::ReaderState& s) { return s.phase == Phase::Connecting; }));
        QVERIFY(m_client.states.first().where.startsWith("127.0.0.1:"));
    }

    // Each failure hands over an empty text and tells the window what it was; the reader is
    // ready for the next request.
    void badRepliesHandOverAnEmptyText_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("close");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("problem"); // the beginning of what the window is told
        QTest::newRow("length 0") << frame({}) << false << QString::fromUtf8("länge get result: 0")
                                  << QString();
        // 4294967295 is 0xFFFFFFFF, above the 67108864-byte reply limit the message names.
        QTest::newRow("4 GB announced")
            << frame("{", 0xFFFFFFFFu) << false << "reply of 4294967295 bytes refused"
            << "Antwort des Messgeräts abgelehnt: 4294967295 Bytes angekündigt, höchstens 67108864";
        QTest::newRow("closed mid-frame")
            << frame("0123456789", 100) << true << "reply incomplete, 10 of 100 bytes received"
            << "Antwort des Messgeräts abgeschnitten: 10 von 100 Bytes empfangen";
        QTest::newRow("peer falls silent mid-frame")
            << frame("0123456789", 100) << false << "reply incomplete, 10 of 100 bytes received"
            << "Antwort des Messgeräts abgeschnitten: 10 von 100 Bytes empfangen";
        // Only two of the four length bytes arrive before the close; the log shows length 0 and
        // the window is told no answer came.
        QTest::newRow("cut in the length")
            << QByteArray("\0\0", 2) << true << QString::fromUtf8("länge get result: 0")
            << "keine Antwort des Messgeräts innerhalb von 1.5 s";
    }
    void badRepliesHandOverAnEmptyText() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, close);
        QFETCH(QString, logLine);
        QFETCH(QString, problem);
        m_instrument->reply = reply;
        m_instrument->closeAfterReply = close;
        m_reader->addCommand("&S");
        // Whatever failed, the client gets an empty text and at most one problem, and the reader
        // goes back to Waiting.
        QCOMPARE(handedOver(), QString());
        QVERIFY2(!logged().filter(logLine).isEmpty(), qPrintable(logged().join('\n')));
        QCOMPARE(m_client.problems, problem.isEmpty() ? QStringList() : QStringList{problem});
        QTRY_COMPARE(m_client.states.last().phase, Phase::Waiting);
    }

    // A greeting that is refused, cut or missing ends the exchange at once (the frames would be
    // out of step); the next request connects afresh and gets its reply.
    void badGreetingsAreToldAndTheReaderCarriesOn_data() {
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<QString>("problem");
        // The greeting limit named is 65536 bytes, far below the reply's.
        QTest::newRow("4 GB announced")
            << frame("x", 0xFFFFFFFFu)
            << "Begrüßung des Messgeräts abgelehnt: 4294967295 Bytes angekündigt, höchstens 65536";
        QTest::newRow("shorter than announced")
            << frame("vantor", 100) << "Begrüßung des Messgeräts unvollständig: 6 von 100 Bytes";
        // An empty greeting writes nothing, so the reader waits its 1.5 s and gives up.
        QTest::newRow("none") << QByteArray()
                              << "das Messgerät hat sich nicht innerhalb von 1.5 s gemeldet";
    }
    void badGreetingsAreToldAndTheReaderCarriesOn() {
        QFETCH(QByteArray, greeting);
        QFETCH(QString, problem);
        m_instrument->greeting = greeting;
        m_reader->addCommand("&S");
        QCOMPARE(handedOver(), QString());
        QCOMPARE(m_client.problems, QStringList{problem});
        QTRY_COMPARE(m_client.states.last().phase, Phase::Waiting); // not "connecting" for ever
        // With a proper greeting the next command connects afresh and succeeds, and the problem
        // list stays at one entry.
        m_instrument->greeting = frame("vantor test");
        m_reader->addCommand("&L");
        QTRY_COMPARE_WITH_TIMEOUT(m_client.results.size(), 2, 20000);
        QCOMPARE(m_client.results.last(), QString(R"({"measurements": []})"));
        QCOMPARE(m_instrument->connections, 2);
        QCOMPARE(m_client.problems.size(), 1);
    }

    // Closing the program must not wait for the instrument's long timeouts.
    void shutdownEndsAnExchangeInProgress() {
        m_reader->shutdown();
        // The silent instrument leaves the exchange waiting on the reader's default timeouts;
        // shutdown must still return with the reader finished and nothing handed over.
        m_instrument->silent = true;
        m_reader = std::make_unique<comm::TcpReader>(
            comm::TcpEndpoint{"127.0.0.1", m_instrument->port(), QString::fromLatin1(kAccess)},
            m_client); // the real 20 s and 15 min waits
        m_reader->start();
        m_reader->addCommand("&S");
        // Waiting for the access string makes sure the exchange has begun before shutdown.
        QTRY_COMPARE_WITH_TIMEOUT(m_instrument->received.size(), kAccess.size(), 10000);
        m_reader->shutdown();
        QVERIFY(m_reader->isFinished());
        QVERIFY(m_client.results.isEmpty());
    }

    void refusedConnectionHandsOverAnEmptyText() {
        m_reader->shutdown();
        // Listening and closing again yields a port with no listener, so connecting to it is
        // refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        startReader(port);
        m_reader->addCommand("&L");
        QCOMPARE(handedOver(), QString());
        QVERIFY(!logged().filter("ConnectionRefusedError").isEmpty());
        QCOMPARE(m_client.problems.size(), 1);
        QVERIFY2(m_client.problems.first().startsWith("keine Verbindung zum Messgerät: "),
                 qPrintable(m_client.problems.first()));
        // A refused connection ends in Failed with a reason, unlike the reply failures above,
        // which end in Waiting.
        QCOMPARE(m_client.states.last().phase, comm::ReaderState::Phase::Failed);
        QVERIFY(!m_client.states.last().reason.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTcpReader)
#include "tst_tcpreader.moc"
