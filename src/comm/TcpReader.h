#pragma once

#include "comm/SerialReader.h"

class QTcpSocket;

namespace comm {

// Waits of the TCP exchange in milliseconds. Tests shorten them; the program uses these.
struct TcpTiming {
    int connectMs = 20000;
    int greetingLengthMs = 2000;
    int greetingTextMs = 15000;
    int replyLengthMs = 20000;
    int replyTextMs = 900000;
    int idleMs = 100; // between two looks at the command queue
};

// Where and how to reach a network instrument.
struct TcpEndpoint {
    QString host;
    quint16 port = 3333;
    QString accessString; // sent first on every connection, unchanged
};

// Serves a network instrument: for each queued remote command it connects, sends the access
// string, reads the greeting frame, sends the JSON request ("&L" the last log, "&S" all logs,
// others none), reads the reply frame and hands the reply to the client. Frames are a 32-bit
// big-endian length followed by that many bytes. No connection is held between commands.
class TcpReader : public SerialReader {
    Q_OBJECT
public:
    // Announced lengths above these are logged and the frame is not read.
    static constexpr quint32 kMaxGreetingLength = 64 * 1024;
    static constexpr quint32 kMaxReplyLength = 64 * 1024 * 1024;

    static const QByteArray kLastRequest;
    static const QByteArray kAllRequest;

    TcpReader(const TcpEndpoint& endpoint, ReaderClient& client, const TcpTiming& timing = {});
    ~TcpReader() override;

protected:
    void run() override;

private:
    QString takeCommand();
    QString where() const; // host:port, for the status bar
    // One request and its reply; every failure is told to the client as what it is, and the
    // connection is closed, so the next command starts afresh.
    // False when the instrument could not be reached.
    bool exchange(QTcpSocket& socket, const QString& command);
    void connectSocket(QTcpSocket& socket);
    void receiveReply(QTcpSocket& socket, bool requested);
    // Up to count bytes, waiting timeoutMs in all and, with silenceMs, at most that long
    // without a byte.
    QByteArray receive(QTcpSocket& socket, qint64 count, int timeoutMs, int silenceMs = -1);
    // Hands the reply to the client, after the problem that spoiled it (when there is one).
    void handOver(const QString& reply, const QString& problem);
    void send(QTcpSocket& socket, const QByteArray& bytes);
    void sendFrame(QTcpSocket& socket, const QByteArray& bytes);
    void trackErrors(QTcpSocket& socket);
    void setError(const QString& code, const QString& text);
    void clearError();
    bool failed() const;

    QString m_host;
    QString m_reply;
    TcpEndpoint m_endpoint;
    TcpTiming m_timing;
    QByteArray m_lastRequest;
    // The socket's last error, for the event log: "0" and "OK" while there is none.
    QString m_errorCode = QStringLiteral("0");
    QString m_errorText = QStringLiteral("OK");
};

} // namespace comm
