/*
 * Runs one reader transfer on its own thread. run empties and clears the port, lets idle send at
 * most one queued remote command, then has readTransfer cut the incoming bytes into lines with
 * receiveLine and check, answer and collect them in handleLine until an error or the closing
 * silence. The port is then closed and, unless termination was requested, the collected lines go
 * to the client as one text. Client calls block on the client's thread through callClient.
 */
#include "comm/ReadingThread.h"

#include "comm/ReaderClient.h"
#include "comm/SerialChannel.h"
#include "comm/SerialDialogue.h"
#include "support/Windows1252.h"
#include "support/EventLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSerialPort>

namespace comm {
namespace {

constexpr int kPauseSliceMs = 20;
constexpr int kTraceMask = 255;

} // namespace

TReadingThread::TReadingThread(ReaderClient& client) : m_client(client) {
    support::getEventLog().setDebuglevel(kTraceMask);
}

TReadingThread::TReadingThread(std::unique_ptr<QSerialPort> aser, ReaderClient& client,
                               const SerialTiming& timing)
    : TReadingThread(client) {
    m_timing = timing;
    // The channel takes the port and shares the abort flag, so its waits end once shutdown sets
    // it.
    aser->moveToThread(this); // the port is used, closed and deleted by run()
    _ser = std::make_unique<SerialChannel>(std::move(aser), m_abort);
}

TReadingThread::~TReadingThread() {
    if (isRunning())
        shutdown();
}

void TReadingThread::addCommand(const QString& astring) {
    QMutexLocker guard(&_lock);
    _commandlist.append(astring);
}

void TReadingThread::shutdown() {
    m_abort = true;
    requestInterruption();
    // A call to the client may be waiting in this thread's queue: deliver it (as a no-op) so
    // that the reader does not wait for it forever.
    while (!wait(kPauseSliceMs))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TReadingThread::callClient(const std::function<void(ReaderClient&)>& call) {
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

void TReadingThread::pause(int ms, bool untilTerminated) {
    const QDeadlineTimer deadline(ms);
    // Sleeping in 20 ms slices lets an abort, or with untilTerminated an interruption, end the
    // pause within one slice; e.g. 50 ms sleeps 20, 20 and 10.
    while (!deadline.hasExpired() && !m_abort && !(untilTerminated && isInterruptionRequested()))
        QThread::msleep(qMin<qint64>(kPauseSliceMs, deadline.remainingTime()));
}

void TReadingThread::run() {
    _sl.clear();
    _ser->flush();
    _ser->purge();
    _isblue = false;
    idle();
    // A clear that failed is repeated once, and the transfer is skipped below only if that repeat
    // fails too.
    if (_ser->lastError() != 0) {
        support::writeDebugLog(kTraceMask, "flush " + _ser->lastErrorDesc());
        _ser->flush();
        _ser->purge();
    }
    if (isInterruptionRequested() || _ser->lastError() != 0)
        _sl.clear();
    else
        readTransfer();
    const bool failed = _ser->lastError() != 0; // the silence that ends a transfer included
    _ser->flush();
    _ser->purge();
    _ser->close();
    _ser.reset();
    if (failed)
        pause(m_timing.settleMs, true); // no hand-over follows a termination
    if (!isInterruptionRequested())
        handOver();
}

void TReadingThread::idle() {
    int commandCounter = 0;
    for (;;) {
        {
            // Held while the command is sent and answered: addCommand waits meanwhile.
            QMutexLocker guard(&_lock);
            if (!_commandlist.isEmpty()) {
                const QString command = _commandlist.first();
                _commandlist.clear(); // later commands are dropped
                _ser->send(support::toWindows1252(command), m_timing.byteMs);
                _ser->recvByte(m_timing.byteMs); // the instrument's two answer bytes
                _ser->recvByte(m_timing.byteMs);
                // Adding 10 passes the limit of 5 at once, so idle returns right after the first
                // command is answered, whether or not data is waiting.
                commandCounter += 10;
            }
        }
        if (_ser->canRead(m_timing.byteMs))
            return;
        QThread::yieldCurrentThread();
        if (_ser->lastError() != 0 || isInterruptionRequested() || commandCounter > 5)
            return;
    }
}

void TReadingThread::readTransfer() {
    for (;;) {
        const ReceivedLine line = receiveLine();
        support::writeDebugLog(kTraceMask, "readhumi " + _ser->lastErrorDesc());
        if (_ser->lastError() == 0) // a line cut short by the closing silence is dropped
            handleLine(line);
        if (_ser->lastError() != 0 || isInterruptionRequested())
            return;
    }
}

TReadingThread::ReceivedLine TReadingThread::receiveLine() {
    ReceivedLine line;
    const auto append = [&line](int byte) {
        // A timeout's -1 is stored as a zero byte; the error it sets makes readTransfer drop that
        // line.
        if (line.bytes.size() < kMaxLineLength)
            line.bytes.append(char(byte < 0 ? 0 : byte));
        else
            line.overlong = true;
    };
    do {
        const int byte = _ser->recvByte(m_timing.byteMs);
        append(byte);
        // After an ENQ only a checksum trailer ends a line, since LF no longer does, until run
        // resets the flag for the next transfer.
        if (byte == kEnq)
            _isblue = true;
        if (!_isblue && byte == '\n')
            break;
        if (byte == '&') {
            const int next = _ser->recvByte(m_timing.ampersandByteMs);
            append(next);
            if (next == 'T') {
                // The four trailer digits are read without looking at them; verifyBlock later
                // compares them with the sum.
                for (int i = 0; i < 4; ++i)
                    append(_ser->recvByte(m_timing.trailerByteMs));
                line.trailer = true;
                break;
            }
        }
    } while (_ser->lastError() == 0);
    return line;
}

void TReadingThread::handleLine(const ReceivedLine& line) {
    if (line.overlong) {
        support::writeLog(
            QStringLiteral("serial line longer than %1 bytes dropped").arg(kMaxLineLength));
        // Rejecting an overlong block makes the instrument send it again; a plain overlong line is
        // only dropped.
        if (line.trailer)
            _ser->send(kRejectBlock, m_timing.byteMs);
        return;
    }
    if (!line.trailer) {
        collect(line.bytes);
        return;
    }
    const BlockCheck check = verifyBlock(line.bytes);
    _ser->send(check.accepted ? kAcceptBlock : kRejectBlock, m_timing.byteMs);
    // A rejected block is not kept: the instrument sends it again.
    if (check.accepted)
        collect(check.text);
}

void TReadingThread::collect(const QByteArray& line) {
    const QList<QByteArray> lines = collectLine(line);
    if (lines.isEmpty())
        return;
    for (const QByteArray& collected : lines)
        _sl.append(support::fromWindows1252(collected));
    const QString last = _sl.last();
    // The status bar shows the last line collected; a line too short to collect changes nothing.
    callClient([&last](ReaderClient& client) { client.setStatusbar(last); });
}

void TReadingThread::handOver() {
    QString text;
    // Each line ends with CR LF, so lines "A" and "B" hand over "A\r\nB\r\n"; with nothing
    // collected an empty text is still handed over.
    for (const QString& line : std::as_const(_sl))
        text += line + QStringLiteral("\r\n");
    callClient([&text](ReaderClient& client) { client.setResult(text); });
}

} // namespace comm
