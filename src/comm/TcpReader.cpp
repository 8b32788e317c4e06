/*
 * Runs the network counterpart of the serial reader on its own thread. run() takes commands from
 * the queue it shares with addCommand under m_lock. For each command, exchange() opens the socket,
 * sends the access string, reads a length-prefixed greeting and sends a length-prefixed JSON
 * request; receiveReply() reads the reply frame and handOver() passes it to the client. Socket
 * errors reach m_errorCode and m_errorText through the handler trackErrors() installs, and
 * failed() reads them back, so each step can tell an unreachable peer from a short frame. Every
 * wait is cut into kSliceMs slices, so it also ends once m_abort is set.
 */
#include "comm/TcpReader.h"

#include "comm/ReaderClient.h"
#include "support/EventLog.h"
#include "support/Windows1252.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMetaEnum>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

namespace comm {
namespace {

// No single blocking wait lasts longer than this, so m_abort and the deadlines are checked at
// least every 50 ms.
constexpr int kSliceMs = 50;
constexpr int kTraceMask = 255;
// The greeting names the instrument; more of it says nothing more in the log.
constexpr qsizetype kLoggedGreeting = 200;

} // namespace

// sendFrame puts a 4-byte big-endian length before these; kLastRequest is 24 bytes long, so its
// frame opens with 00 00 00 18.
const QByteArray TcpReader::kLastRequest = R"({"qda_get_data": "last"})";
const QByteArray TcpReader::kAllRequest = R"({"qda_get_data": "all"})";

TcpReader::TcpReader(const TcpEndpoint& endpoint, ReaderClient& client, const TcpTiming& timing)
    : SerialReader(client), m_host(endpoint.host), m_endpoint(endpoint), m_timing(timing) {}

// shutdown() sets m_abort and waits for run() to return, so the socket that run() owns is gone
// before the members it uses are destroyed.
TcpReader::~TcpReader() {
    if (isRunning())
        shutdown();
}

void TcpReader::run() {
    // Created inside run(), so the socket belongs to this thread and its blocking waits run here;
    // the same object serves every command, and each exchange ends with abort().
    QTcpSocket socket;
    trackErrors(socket);
    support::writeLog(QStringLiteral("TCP started"));
    showState({.phase = ReaderState::Phase::Waiting, .where = where()});
    while (!isInterruptionRequested()) {
        const QString command = takeCommand();
        if (!command.isEmpty()) {
            // Ready for the next command, unless the instrument could not be reached.
            if (exchange(socket, command))
                showState({.phase = ReaderState::Phase::Waiting, .where = where()});
        }
        // Without untilTerminated only shutdown() cuts this pause short; a termination request
        // ends the while loop at most idleMs later.
        pause(m_timing.idleMs, false);
    }
}

QString TcpReader::takeCommand() {
    QMutexLocker guard(&m_lock);
    if (m_commands.isEmpty())
        return {};
    // Upper-cased so that "&l" and "&s" also match the requests in exchange(); the lock is held
    // only for the take, so addCommand never waits for a network exchange.
    const QString command = m_commands.takeFirst().toUpper(); // the others follow one by one
    support::writeDebugLog(kTraceMask, command);
    return command;
}

void TcpReader::trackErrors(QTcpSocket& socket) {
    // The socket is also the context object, so the handler goes away with the socket when run()
    // returns.
    QObject::connect(
        &socket, &QAbstractSocket::errorOccurred, &socket,
        [this, &socket](QAbstractSocket::SocketError error) {
            // The enum key name, such as "ConnectionRefusedError", becomes the code, so failed()
            // reports true on any socket error until the next clearError().
            setError(QString::fromLatin1(
                         QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error)),
                     socket.errorString());
        });
}

void TcpReader::setError(const QString& code, const QString& text) {
    m_errorCode = code;
    m_errorText = text;
}

void TcpReader::clearError() {
    setError(QStringLiteral("0"), QStringLiteral("OK"));
}

// receive() and connectSocket() record a timeout only while no error is recorded yet, so the first
// cause of a failure is the one kept and logged.
bool TcpReader::failed() const {
    return m_errorCode != QLatin1String("0");
}

bool TcpReader::exchange(QTcpSocket& socket, const QString& command) {
    using support::writeLog;
    // Logs the error left by the previous exchange, before clearError() resets it for this one.
    writeLog(m_errorText);
    writeLog("connecting to host " + m_host);
    showState({.phase = ReaderState::Phase::Connecting, .where = where()});
    clearError();
    connectSocket(socket);
    writeLog(m_errorText + ' ' + m_errorCode);
    const bool connected = !failed();
    if (!connected)
        showState({.phase = ReaderState::Phase::Failed, .where = where(), .reason = m_errorText});
    // Anything already buffered is discarded, so the four length bytes read next are the first
    // ones of this connection.
    if (socket.isOpen())
        socket.readAll(); // purge
    // On a socket that connectSocket() aborted, send() returns at once and receive() returns empty
    // bytes, so a failed connection falls through to the !connected branch below.
    send(socket, m_endpoint.accessString.toLatin1());

    const QByteArray lengthBytes = receive(socket, 4, m_timing.greetingLengthMs);
    const quint32 received =
        lengthBytes.size() == 4 ? qFromUnaligned<quint32>(lengthBytes.data()) : 0;
    // qFromUnaligned reads the bytes in host order and qFromBigEndian then orders them, so bytes
    // 00 00 01 00 give 256; received, the value before reordering, is logged beside it.
    const quint32 length = qFromBigEndian(received);
    writeLog("l: " + QString::number(received));
    writeLog("l: " + QString::number(length));
    // A greeting that is refused or incomplete leaves the frames out of step: the exchange ends
    // here, and the next command starts afresh on a new connection.
    QString problem;
    QByteArray greeting;
    // The checks run in this order: no connection first, then missing length bytes, then an
    // oversized announcement, so each failure is reported once, by its first cause.
    if (!connected) {
        problem = tr("keine Verbindung zum Messgerät: %1").arg(m_errorText);
    } else if (lengthBytes.size() < 4) {
        problem = tr("das Messgerät hat sich nicht innerhalb von %1 s gemeldet")
                      .arg(m_timing.greetingLengthMs / 1000.0);
    } else if (length > kMaxGreetingLength) {
        writeLog(QStringLiteral("greeting of %1 bytes refused, limit %2")
                     .arg(length)
                     .arg(kMaxGreetingLength));
        problem = tr("Begrüßung des Messgeräts abgelehnt: %1 Bytes angekündigt, höchstens %2")
                      .arg(length)
                      .arg(kMaxGreetingLength);
    } else {
        // Only the overall greetingTextMs bound applies here, because no silence limit is passed.
        greeting = receive(socket, length, m_timing.greetingTextMs);
        writeLog("Connected \"" +
                 support::fromUtf8OrWindows1252(greeting.left(kLoggedGreeting)) + '"');
        if (greeting.size() < qsizetype(length))
            problem = tr("Begrüßung des Messgeräts unvollständig: %1 von %2 Bytes")
                          .arg(greeting.size())
                          .arg(length);
    }
    // Each early end hands over an empty reply together with the problem, so the client hears of
    // every failed command. The returned flag still tells run() whether the connection itself
    // succeeded, and that decides whether Waiting is shown again.
    if (!problem.isEmpty()) {
        socket.abort();
        handOver(QString(), problem);
        return connected;
    }

    // Other commands send no request, yet a reply frame is still awaited; requested tells
    // receiveReply() whether a missing reply counts as a problem.
    const bool requested = command == QLatin1String("&L") || command == QLatin1String("&S");
    if (command == QLatin1String("&L")) {
        m_lastRequest = kLastRequest;
        sendFrame(socket, kLastRequest);
        writeLog(QString::fromLatin1(kLastRequest));
    } else if (command == QLatin1String("&S")) {
        m_lastRequest = kAllRequest;
        sendFrame(socket, kAllRequest);
    }
    receiveReply(socket, requested);
    socket.abort();
    return connected;
}

void TcpReader::handOver(const QString& reply, const QString& problem) {
    // m_lastRequest stays empty until the first "&L" or "&S", and otherwise keeps the last request
    // sent, even through later commands that send none.
    support::writeLog('C' + QString::fromLatin1(m_lastRequest) + 'C');
    if (!problem.isEmpty()) {
        support::writeLog(problem);
        callClient([&problem](ReaderClient& client) { client.reportTransferProblem(problem); });
    }
    m_reply = reply;
    // callClient blocks until the client has run the call, so m_reply, read through this, stays
    // unchanged meanwhile. After shutdown() both calls are skipped.
    callClient([this](ReaderClient& client) { client.receiveTransfer(m_reply); });
}

QString TcpReader::where() const {
    return m_host + u':' + QString::number(m_endpoint.port);
}

void TcpReader::receiveReply(QTcpSocket& socket, bool requested) {
    using support::writeLog;
    try {
        const QByteArray lengthBytes = receive(socket, 4, m_timing.replyLengthMs);
        const quint32 length =
            lengthBytes.size() == 4 ? qFromBigEndian<quint32>(lengthBytes.data()) : 0;
        writeLog(QString::fromUtf8("länge get result: ") + QString::number(length));
        QString reply;
        QString problem;
        // Example: a command that sent no request and got no length bytes has length 0. The else
        // branch then reads 0 bytes, which equals length, so an empty reply is handed over with no
        // problem.
        if (lengthBytes.size() < 4 && requested) {
            problem = tr("keine Antwort des Messgeräts innerhalb von %1 s")
                          .arg(m_timing.replyLengthMs / 1000.0);
        } else if (length > kMaxReplyLength) {
            writeLog(QStringLiteral("reply of %1 bytes refused, limit %2")
                         .arg(length)
                         .arg(kMaxReplyLength));
            problem = tr("Antwort des Messgeräts abgelehnt: %1 Bytes angekündigt, höchstens %2")
                          .arg(length)
                          .arg(kMaxReplyLength);
        } else {
            // A peer that stops sending is given up after the reply-length wait, not after the
            // whole reply's.
            const QByteArray bytes =
                receive(socket, length, m_timing.replyTextMs, m_timing.replyLengthMs);
            // Each arriving chunk restarts the replyLengthMs silence limit, while replyTextMs
            // bounds the whole read. A large reply may thus take up to 900 s, but no gap between
            // bytes may exceed 20 s.
            if (bytes.size() == qsizetype(length)) {
                reply = support::fromUtf8OrWindows1252(bytes); // a JSON document
            } else { // a cut reply would only fail in the import: hand over nothing instead
                writeLog(QStringLiteral("reply incomplete, %1 of %2 bytes received")
                             .arg(bytes.size())
                             .arg(length));
                problem = tr("Antwort des Messgeräts abgeschnitten: %1 von %2 Bytes empfangen")
                              .arg(bytes.size())
                              .arg(length);
            }
        }
        // The reply itself only when tracing was asked for: it can be large and hold the readings.
        support::writeDebugLog(kTraceMask, '*' + reply + '*');
        handOver(reply, problem);
    } catch (const std::exception& e) {
        writeLog("exception " + QString::fromUtf8(e.what()));
    }
}

// waitForConnected cannot be cut into slices (a timeout drops the attempt), so the connection
// is awaited in a short event loop that shutdown() can end.
void TcpReader::connectSocket(QTcpSocket& socket) {
    QEventLoop loop;
    QObject::connect(&socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    const QDeadlineTimer deadline(m_timing.connectMs);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // This tick is what lets shutdown() and the connectMs deadline end the loop, since neither
        // of them emits a socket signal.
        if (m_abort || deadline.hasExpired())
            loop.quit();
    });
    tick.start(kSliceMs);
    socket.connectToHost(m_host, m_endpoint.port);
    // The loop runs only while the attempt is still in progress; connectToHost may already have
    // reached a final state, and the signal that would quit the loop would then come too early to
    // be caught.
    if (socket.state() != QAbstractSocket::ConnectedState &&
        socket.state() != QAbstractSocket::UnconnectedState)
        loop.exec();
    if (socket.state() == QAbstractSocket::ConnectedState)
        return;
    // An error already set through trackErrors is kept; otherwise the attempt ran out of time or
    // was aborted, and either case is recorded as a timeout.
    if (!failed())
        setError(QStringLiteral("SocketTimeoutError"), QStringLiteral("Connection timed out"));
    // Leaves the socket unconnected, so the send() and receive() calls that follow in exchange()
    // return without waiting.
    socket.abort();
}

QByteArray TcpReader::receive(QTcpSocket& socket, qint64 count, int timeoutMs, int silenceMs) {
    QByteArray data;
    const QDeadlineTimer deadline(timeoutMs);
    // Without silenceMs the quiet timer matches the overall deadline and is never restarted, so
    // only timeoutMs counts.
    QDeadlineTimer quiet(silenceMs < 0 ? timeoutMs : silenceMs);
    while (socket.isOpen() && data.size() < count) {
        const QByteArray arrived = socket.read(count - data.size());
        if (!arrived.isEmpty() && silenceMs >= 0)
            quiet.setRemainingTime(silenceMs);
        data += arrived;
        if (data.size() >= count)
            break;
        // A dropped connection also ends the read; the bytes that arrived are still returned, so
        // callers compare the size with count.
        if (m_abort || deadline.hasExpired() || quiet.hasExpired() ||
            socket.state() != QAbstractSocket::ConnectedState) {
            if (!failed())
                setError(QStringLiteral("SocketTimeoutError"), QStringLiteral("Timeout"));
            break;
        }
        // Near the deadline the slice shrinks to the time that is left.
        socket.waitForReadyRead(int(qMin<qint64>(kSliceMs, deadline.remainingTime())));
    }
    return data;
}

void TcpReader::send(QTcpSocket& socket, const QByteArray& bytes) {
    if (socket.state() != QAbstractSocket::ConnectedState)
        return;
    socket.write(bytes);
    // The write is bounded by connectMs as well and is given up early when the connection drops or
    // m_abort is set.
    const QDeadlineTimer deadline(m_timing.connectMs);
    while (socket.bytesToWrite() > 0 && !m_abort && !deadline.hasExpired() &&
           socket.state() == QAbstractSocket::ConnectedState)
        socket.waitForBytesWritten(kSliceMs);
}

void TcpReader::sendFrame(QTcpSocket& socket, const QByteArray& bytes) {
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(bytes.size()), frame.data());
    send(socket, frame + bytes);
}

} // namespace comm
