#include "comm/SerialReader.h"

#include "comm/PortError.h"
#include "comm/ReaderClient.h"
#include "comm/SerialChannel.h"
#include "comm/SerialDialogue.h"
#include "support/EventLog.h"
#include "support/Windows1252.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSerialPort>

#include <utility>

namespace comm {
namespace {

constexpr int kPauseSliceMs = 20;

// The serial port's error behind a channel failure code (the channel's own codes are none of
// the port's).
QSerialPort::SerialPortError portErrorOf(int failure) {
    return failure > 0 && failure <= int(QSerialPort::UnsupportedOperationError)
               ? QSerialPort::SerialPortError(failure)
               : QSerialPort::UnknownError;
}
constexpr int kTraceMask = 255;

} // namespace

SerialReader::SerialReader(ReaderClient& client) : m_client(client) {}

SerialReader::SerialReader(std::unique_ptr<QSerialPort> port, ReaderClient& client,
                           const SerialTiming& timing, qsizetype transferLimit)
    : SerialReader(client) {
    m_timing = timing;
    m_portName = port->portName();
    m_lines = TransferLines(transferLimit);
    port->moveToThread(this); // the port is used, closed and deleted by run()
    m_channel = std::make_unique<SerialChannel>(std::move(port), m_abort);
}

SerialReader::~SerialReader() {
    if (isRunning())
        shutdown();
}

void SerialReader::addCommand(const QString& command) {
    QMutexLocker guard(&m_lock);
    m_commands.append(command);
}

QStringList SerialReader::takeCommands() {
    QMutexLocker guard(&m_lock);
    return std::exchange(m_commands, {});
}

QString SerialReader::takeUndelivered() {
    if (m_delivered) // the import of this transfer is running further down the stack
        return {};
    shutdown();
    if (m_delivered)
        return {};
    m_delivered = true; // taken here, so never imported twice
    return joinedLines();
}

void SerialReader::shutdown() {
    m_abort = true;
    requestInterruption();
    // A call to the client may be waiting in this thread's queue: deliver it (as a no-op) so
    // that the reader does not wait for it forever.
    while (!wait(kPauseSliceMs))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void SerialReader::callClient(const std::function<void(ReaderClient&)>& call) {
    if (m_abort)
        return;
    // This object lives on the client's thread, so the call is queued there.
    QMetaObject::invokeMethod(
        this,
        [this, &call] {
            if (!m_abort)
                call(m_client);
        },
        Qt::BlockingQueuedConnection);
}

// Unlike the other calls this one does not wait: a display need not hold up the dialogue.
void SerialReader::showState(const ReaderState& state) {
    QMetaObject::invokeMethod(
        this,
        [this, state] {
            if (!m_abort)
                m_client.showConnectionState(state);
        },
        Qt::QueuedConnection);
}

void SerialReader::pause(int ms, bool untilTerminated) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired() && !m_abort && !(untilTerminated && isInterruptionRequested()))
        QThread::msleep(qMin<qint64>(kPauseSliceMs, deadline.remainingTime()));
}

void SerialReader::run() {
    m_channel->flush();
    m_channel->purge();
    showState({.phase = ReaderState::Phase::Waiting, .where = m_portName});
    idle();
    if (m_channel->lastError() != 0) {
        support::writeDebugLog(kTraceMask, "flush " + m_channel->lastErrorDesc());
        m_channel->flush();
        m_channel->purge();
    }
    if (!isInterruptionRequested() && m_channel->lastError() == 0)
        readTransfer();
    const bool failed = m_channel->lastError() != 0; // the silence that ends a transfer included
    if (failed && !m_channel->quietEnd()) // the port went away or broke
        showState({.phase = ReaderState::Phase::Failed,
                   .where = m_portName,
                   .reason = describePortError(m_portName, portErrorOf(m_channel->lastError()),
                                               m_channel->lastErrorDesc())});
    m_channel->flush();
    m_channel->purge();
    m_channel->close();
    m_channel.reset();
    if (failed)
        settle(); // no hand-over follows a termination
    if (!isInterruptionRequested())
        handOver();
}

void SerialReader::idle() {
    int commandCounter = 0;
    for (;;) {
        {
            // Held while the command is sent and answered: addCommand waits meanwhile.
            QMutexLocker guard(&m_lock);
            if (!m_commands.isEmpty()) {
                // One command per transfer: the others wait for the next reader.
                const QString command = m_commands.takeFirst();
                m_channel->send(support::toWindows1252(command), m_timing.byteMs);
                // The instrument's two answer bytes.
                const bool answered = m_channel->recvByte(m_timing.byteMs) >= 0 &&
                                      m_channel->recvByte(m_timing.byteMs) >= 0;
                reportDeletion(command, answered);
                commandCounter += 10;
            }
        }
        if (m_channel->canRead(m_timing.byteMs))
            return;
        QThread::yieldCurrentThread();
        if (m_channel->lastError() != 0 || isInterruptionRequested() || commandCounter > 5)
            return;
    }
}

// A delete command brings no transfer: the status line says whether the instrument answered.
void SerialReader::reportDeletion(const QString& command, bool answered) {
    if (command.size() != 2 || command.at(1).toLower() != u'c')
        return;
    const bool automatic = command.at(1) == u'C';
    const QString text =
        answered ? (automatic ? tr("Das Messgerät hat das Löschen aller Auto Logs bestätigt")
                              : tr("Das Messgerät hat das Löschen aller manuellen Logs bestätigt"))
                 : tr("Das Messgerät hat auf den Löschbefehl nicht geantwortet; es hat "
                      "vermutlich nichts gelöscht");
    support::writeLog(QStringLiteral("command %1 %2").arg(command, answered ? "answered"
                                                                            : "not answered"));
    callClient([&text](ReaderClient& client) { client.showReaderStatus(text); });
}

void SerialReader::readTransfer() {
    for (;;) {
        const ReceivedLine line = receiveLine();
        support::writeDebugLog(kTraceMask, "readhumi " + m_channel->lastErrorDesc());
        if (m_channel->lastError() == 0) // a line cut short by the closing silence is dropped
            handleLine(line);
        if (m_channel->lastError() != 0 || isInterruptionRequested())
            return;
    }
}

ReceivedLine SerialReader::receiveLine() {
    for (;;) {
        int waitMs = m_timing.byteMs;
        if (m_assembler.next() == LineAssembler::Next::AfterAmpersand)
            waitMs = m_timing.ampersandByteMs;
        else if (m_assembler.next() == LineAssembler::Next::ChecksumDigit)
            waitMs = m_timing.trailerByteMs;
        const int byte = m_channel->recvByte(waitMs);
        // A missing byte ends the line as a zero byte; the caller drops such a line.
        if (m_assembler.add(char(byte < 0 ? 0 : byte)) || m_channel->lastError() != 0)
            return m_assembler.takeLine();
    }
}

void SerialReader::handleLine(const ReceivedLine& line) {
    const qsizetype collected = m_lines.lines().size();
    const bool wasCut = m_lines.isCut();
    const QByteArray answer = m_lines.take(line);
    if (line.overlong)
        support::writeLog(QStringLiteral("serial line longer than %1 bytes dropped")
                              .arg(LineAssembler::kMaxLineLength));
    if (m_lines.isCut() && !wasCut)
        support::writeLog(QStringLiteral("serial transfer cut after %1 bytes: the lines that "
                                         "follow are dropped")
                              .arg(m_lines.size()));
    if (!answer.isEmpty())
        m_channel->send(answer, m_timing.byteMs);
    if (m_lines.lines().size() == collected)
        return;
    const QString last = support::fromWindows1252(m_lines.lines().last());
    callClient([&last](ReaderClient& client) { client.showReaderStatus(last); });
    showState({.phase = ReaderState::Phase::Receiving,
               .where = m_portName,
               .lines = int(m_lines.lines().size())});
}

// The wait between the end of a transfer and its hand-over, counted down in whole seconds
// while there is something to import.
void SerialReader::settle() {
    if (m_lines.lines().isEmpty()) {
        pause(m_timing.settleMs, true);
        return;
    }
    const QDeadlineTimer deadline(m_timing.settleMs);
    while (!deadline.hasExpired() && !m_abort && !isInterruptionRequested()) {
        const qint64 left = deadline.remainingTime();
        const int seconds = int((left + 999) / 1000);
        showState({.phase = ReaderState::Phase::Settling,
                   .where = m_portName,
                   .lines = int(m_lines.lines().size()),
                   .secondsLeft = seconds});
        pause(int(left - (seconds - 1) * 1000), true);
    }
}

QString SerialReader::joinedLines() const {
    QByteArray bytes;
    bytes.reserve(m_lines.size() + 2 * m_lines.lines().size());
    for (const QByteArray& line : m_lines.lines())
        bytes += line + "\r\n";
    return support::fromWindows1252(bytes);
}

void SerialReader::handOver() {
    const QString text = joinedLines();
    if (m_lines.isCut()) {
        const QString problem =
            tr("Übertragung nach %1 Bytes abgeschnitten, der Rest wurde verworfen")
                .arg(m_lines.size());
        callClient([&problem](ReaderClient& client) { client.reportTransferProblem(problem); });
    }
    callClient([this, &text](ReaderClient& client) {
        m_delivered = true;
        client.receiveTransfer(text);
    });
}

} // namespace comm
