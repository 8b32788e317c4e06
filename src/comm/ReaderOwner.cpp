/*
 * Replaces reader threads for one client. startReader carries the current reader's unsent commands
 * over, terminateReader retires that reader, and afterReaderEnded waits for its end, or a time
 * bound, before startWaiting builds the next reader with startConfigured. A start counter lets a
 * later request cancel a start that is still waiting, and m_retry repeats startConfigured until a
 * serial port opens. m_readers holds guarded pointers to every reader created, so deleted ones
 * read as null.
 */
#include "comm/ReaderOwner.h"

#include "comm/ConnectionSettings.h"
#include "comm/ReaderClient.h"
#include "comm/SerialChannel.h"
#include "support/EventLog.h"

#include <QSerialPort>

#include <memory>
#include <utility>

namespace comm {

ReaderOwner::ReaderOwner(ReaderClient& client) : m_client(client) {
    m_retry.setInterval(kRetryMs);
    QObject::connect(&m_retry, &QTimer::timeout, [this] {
        if (startConfigured({}))
            m_retry.stop();
    });
}

ReaderOwner::~ReaderOwner() {
    m_retry.stop();
    // All readers are told to shut down before any is deleted; those already deleted through
    // deleteLater are null and skipped.
    for (const QPointer<SerialReader>& reader : std::as_const(m_readers))
        if (reader)
            reader->shutdown();
    for (const QPointer<SerialReader>& reader : std::as_const(m_readers))
        delete reader.data();
}

void ReaderOwner::setTimings(const SerialTiming& serial, const TcpTiming& tcp, int retryMs) {
    m_serialTiming = serial;
    m_tcpTiming = tcp;
    m_retry.setInterval(retryMs);
}

void ReaderOwner::retire(SerialReader* reader) {
    reader->requestInterruption();
    // UniqueConnection keeps a repeated retire from queuing a second deletion. A reader that has
    // already finished emitted its signal earlier, so its deletion is asked for directly.
    QObject::connect(reader, &QThread::finished, reader, &QObject::deleteLater,
                     Qt::UniqueConnection);
    if (reader->isFinished())
        reader->deleteLater();
}

void ReaderOwner::terminateReader() {
    m_retry.stop();
    m_startDue = false;
    ++m_startRequests;
    if (m_currentReader)
        retire(m_currentReader);
}

void ReaderOwner::afterReaderEnded(const std::function<void()>& then) {
    SerialReader* ending = m_currentReader;
    if (!ending) {
        then();
        return;
    }
    // The finished signal and the time bound may both fire, and the shared flag lets only the
    // first run `then`. So a reader ending after 500 ms runs `then` at that point, and the timer
    // at 2200 ms returns at once.
    auto called = std::make_shared<bool>(false);
    auto once = [called, then] {
        if (std::exchange(*called, true))
            return;
        then();
    };
    // Connected before looking, so that an end in between is not missed.
    QObject::connect(ending, &QThread::finished, &m_waits, once);
    QTimer::singleShot(kEndBoundMs, &m_waits, once);
    if (ending->isFinished())
        once();
}

void ReaderOwner::startReader() {
    if (m_currentReader)
        m_unsent += m_currentReader->takeCommands();
    terminateReader();
    m_startDue = true;
    // E.g. terminateReader raised the counter from 4 to 5 and 5 is captured. Another startReader
    // before the end makes it 6, so this callback skips and only the later start runs.
    const int request = m_startRequests;
    // The old reader's port is released before the new one opens it.
    afterReaderEnded([this, request] {
        if (m_startDue && request == m_startRequests)
            startWaiting();
    });
}

void ReaderOwner::startWaiting() {
    m_startDue = false;
    const QStringList unsent = std::exchange(m_unsent, {});
    if (startConfigured(unsent))
        return;
    // Commands carried over are dropped after this log line; retries start readers with no
    // commands.
    if (!unsent.isEmpty())
        support::writeLog("remote commands not sent, no connection: " + unsent.join(u' '));
    m_retry.start();
}

bool ReaderOwner::startConfigured(const QStringList& commands) {
    m_readers.removeAll(nullptr);
    const ConnectionSettings settings = ConnectionSettings::read();
    SerialReader* reader = nullptr;
    if (!settings.isSerial()) {
        notePortFailure(QString(), QString());
        TcpEndpoint endpoint{settings.host, quint16(ConnectionSettings::kDefaultTcpPort),
                             settings.accessString};
        // A port of 0 or above 65535 keeps the default TCP port.
        if (settings.tcpPort > 0 && settings.tcpPort <= 65535)
            endpoint.port = quint16(settings.tcpPort);
        reader = new TcpReader(endpoint, m_client, m_tcpTiming);
    } else {
        QString failure;
        std::unique_ptr<QSerialPort> port = SerialChannel::open(settings, &failure);
        notePortFailure(settings.port, port ? QString() : failure);
        if (!port) {
            m_client.showConnectionState(
                {.phase = ReaderState::Phase::Failed, .where = settings.port, .reason = failure});
            return false; // no reader until the port opens
        }
        reader = new SerialReader(std::move(port), m_client, m_serialTiming);
    }
    for (const QString& command : commands)
        reader->addCommand(command);
    m_readers.append(reader);
    m_currentReader = reader;
    reader->start();
    return true;
}

void ReaderOwner::notePortFailure(const QString& port, const QString& failure) {
    // E.g. the same failure on one port twice is logged once. A later open logs "opened" and
    // clears the state, so a repeat of the failure is logged anew.
    if (failure.isEmpty()) {
        if (!m_loggedFailure.isEmpty() && !port.isEmpty())
            support::writeLog("serial port " + port + " opened");
        m_loggedFailure.clear();
        return;
    }
    const QString line = "serial port " + port + " not opened: " + failure;
    if (line != m_loggedFailure)
        support::writeLog(line);
    m_loggedFailure = line;
}

bool ReaderOwner::sendRemoteCommand(const QString& command) {
    if (m_startDue) {
        m_unsent.append(command);
        return true;
    }
    if (!m_currentReader || m_currentReader->isInterruptionRequested() ||
        m_currentReader->isFinished())
        return false;
    m_currentReader->addCommand(command);
    return true;
}

QString ReaderOwner::takeUndeliveredTransfer() {
    m_retry.stop();
    return m_currentReader ? m_currentReader->takeUndelivered() : QString();
}

} // namespace comm
