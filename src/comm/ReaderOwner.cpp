#include "comm/ReaderOwner.h"

#include "comm/ConnectionSettings.h"
#include "comm/ReaderClient.h"
#include "comm/SerialChannel.h"

#include <QSerialPort>

namespace comm {

ReaderOwner::ReaderOwner(ReaderClient& client) : m_client(client) {}

ReaderOwner::~ReaderOwner() {
    for (const QPointer<SerialReader>& reader : std::as_const(m_readers))
        if (reader)
            reader->shutdown();
    for (const QPointer<SerialReader>& reader : std::as_const(m_readers))
        delete reader.data();
}

void ReaderOwner::setTimings(const SerialTiming& serial, const TcpTiming& tcp) {
    m_serialTiming = serial;
    m_tcpTiming = tcp;
}

void ReaderOwner::retire(SerialReader* reader) {
    reader->requestInterruption();
    QObject::connect(reader, &QThread::finished, reader, &QObject::deleteLater,
                     Qt::UniqueConnection);
    if (reader->isFinished())
        reader->deleteLater();
}

void ReaderOwner::terminateReader() {
    if (m_currentReader)
        retire(m_currentReader);
}

void ReaderOwner::startReader() {
    terminateReader();
    QThread::msleep(kRestartDelayMs);
    m_readers.removeAll(nullptr);

    const ConnectionSettings settings = ConnectionSettings::read();
    SerialReader* reader = nullptr;
    if (!settings.isSerial()) {
        TcpEndpoint endpoint{settings.host, quint16(ConnectionSettings::kDefaultTcpPort),
                             settings.accessString};
        if (settings.tcpPort > 0 && settings.tcpPort <= 65535)
            endpoint.port = quint16(settings.tcpPort);
        reader = new TcpReader(endpoint, m_client, m_tcpTiming);
    } else {
        QString failure;
        std::unique_ptr<QSerialPort> port = SerialChannel::open(settings, &failure);
        if (!port) {
            m_client.showReaderStatus(failure); // no reader until the next start
            return;
        }
        reader = new SerialReader(std::move(port), m_client, m_serialTiming);
    }
    m_readers.append(reader);
    m_currentReader = reader;
    reader->start();
}

void ReaderOwner::sendRemoteCommand(const QString& command) {
    if (m_currentReader)
        m_currentReader->addCommand(command);
}

} // namespace comm
