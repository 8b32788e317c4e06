#pragma once

#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace sim {

// A network instrument on 127.0.0.1. Per connection: the client's access string (refused
// unless it matches), a greeting frame, then one JSON request frame answered with a frame
// holding the measurements ("last": the newest one, "all": every one). A frame is a 32-bit
// big-endian length and that many bytes.
class TcpInstrument : public QObject {
    Q_OBJECT
public:
    TcpInstrument(const QString& accessString, QObject* parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const;

private:
    void serve(QTcpSocket* socket);

    QString m_accessString;
    QTcpServer* m_server;
};

} // namespace sim
