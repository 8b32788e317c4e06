#include "comm/ReaderOwner.h"

#include "comm/ConnectionSettings.h"
#include "comm/SerialChannel.h"

#include <QSerialPort>

namespace comm {

ReaderOwner::ReaderOwner(ReaderClient& client) : m_client(client) {}

ReaderOwner::~ReaderOwner() {
    for (const QPointer<TReadingThread>& reader : std::as_const(m_readers))
        if (reader)
            reader->shutdown();
    for (const QPointer<TReadingThread>& reader : std::as_const(m_readers))
        delete reader.data();
}

void ReaderOwner::setTimings(const SerialTiming& serial, const TcpTiming& tcp) {
    m_serialTiming = serial;
    m_tcpTiming = tcp;
}

void ReaderOwner::retire(TReadingThread* reader) {
    reader->requestInterruption();
    QObject::connect(reader, &QThread::finished, reader, &QObject::deleteLater,
                     Qt::UniqueConnection);
    if (reader->isFinished())
        reader->deleteLater();
}

void ReaderOwner::terminateReader() {
    if (_readingthread)
        retire(_readingthread);
}

void ReaderOwner::startReader() {
    terminateReader();
    QThread::msleep(kRestartDelayMs);
    m_readers.removeAll(nullptr);

    const ConnectionSettings settings = ConnectionSettings::read();
    TReadingThread* reader = nullptr;
    if (!settings.isSerial()) {
        TcpEndpoint endpoint{settings.host, quint16(ConnectionSettings::kDefaultTcpPort),
                             settings.accessString};
        if (settings.tcpPort > 0 && settings.tcpPort <= 65535)
            endpoint.port = quint16(settings.tcpPort);
        reader = new TTCPReadingThread(endpoint, m_client, m_tcpTiming);
    } else {
        std::unique_ptr<QSerialPort> port = SerialChannel::open(settings);
        if (!port)
            return; // no reader until the next start; the failure is in the event log
        reader = new TReadingThread(std::move(port), m_client, m_serialTiming);
    }
    m_readers.append(reader);
    _readingthread = reader;
    reader->start();
}

void ReaderOwner::sendRemoteCommand(const QString& astring) {
    if (_readingthread)
        _readingthread->addCommand(astring);
}

} // namespace comm
