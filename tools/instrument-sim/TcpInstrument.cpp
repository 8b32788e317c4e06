/*
 * Serves the network instrument on the local address. The constructor accepts each pending
 * connection, and serve gives each socket a read handler that runs through access check, greeting
 * and one request. Incoming bytes collect in a per-connection buffer, so they may arrive split in
 * any way. reply builds the JSON answer from the sample measurements, and frame puts a length
 * before each message.
 */
#include "TcpInstrument.h"

#include "Console.h"
#include "SampleLogs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

namespace sim {
namespace {

constexpr qsizetype kAccessLength = 10;
constexpr quint32 kMaxRequestLength = 4096;
const QByteArray kGreeting = "vantor sim 54321";

QByteArray frame(const QByteArray& payload) {
    QByteArray bytes(4, Qt::Uninitialized);
    // Example: a 16-byte payload gets the prefix 00 00 00 10.
    qToBigEndian<quint32>(quint32(payload.size()), bytes.data());
    return bytes + payload;
}

QByteArray reply(const QByteArray& request) {
    const QString wanted =
        QJsonDocument::fromJson(request).object().value("qda_get_data").toString();
    QJsonArray measurements = sampleMeasurements();
    if (wanted == QLatin1String("last"))
        measurements = QJsonArray{measurements.last()};
    else if (wanted != QLatin1String("all"))
        measurements = {};
    return QJsonDocument(QJsonObject{{"measurements", measurements}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

TcpInstrument::TcpInstrument(const QString& accessString, QObject* parent)
    : QObject(parent), m_accessString(accessString), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

bool TcpInstrument::listen(quint16 port) {
    // Port 0 lets the system choose, and port() then reports the port it chose.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 TcpInstrument::port() const {
    return m_server->serverPort();
}

void TcpInstrument::serve(QTcpSocket* socket) {
    // The socket deletes itself only when the client disconnects; nothing here closes it after the
    // answer.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Which part of the exchange the connection is in: 0 access, 1 request, 2 done.
    auto stage = std::make_shared<int>(0);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, stage, buffer] {
        *buffer += socket->readAll();
        if (*stage == 0 && buffer->size() >= kAccessLength) {
            if (buffer->left(kAccessLength) != m_accessString.toLatin1()) {
                console() << "wrong access string, connection closed" << Qt::endl;
                socket->abort();
                return;
            }
            buffer->remove(0, kAccessLength);
            socket->write(frame(kGreeting));
            *stage = 1;
        }
        // Checked in the same call as the access string, so a request sent along with it is
        // answered at once.
        if (*stage == 1 && buffer->size() >= 4) {
            const quint32 length = qFromBigEndian<quint32>(buffer->constData());
            // Checked before waiting for the body, so an oversized length is refused rather than
            // buffered.
            if (length > kMaxRequestLength) {
                socket->abort();
                return;
            }
            if (buffer->size() < 4 + qsizetype(length))
                return;
            const QByteArray request = buffer->mid(4, length);
            console() << "request " << request << Qt::endl;
            socket->write(frame(reply(request)));
            *stage = 2;
        }
    });
}

} // namespace sim
