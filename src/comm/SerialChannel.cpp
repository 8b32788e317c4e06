/*
 * Wraps a QSerialPort in blocking calls with a last-error register. open builds and configures the
 * port, and each later operation ends in succeed or fail, so the reader thread checks lastError
 * after every step. Waiting for data and draining output both run deadline loops in 50 ms slices
 * that test the shared abort flag between slices.
 */
#include "comm/SerialChannel.h"

#include "comm/ConnectionSettings.h"
#include "comm/PortError.h"
#include "support/EventLog.h"

#include <QDeadlineTimer>
#include <QSerialPort>

namespace comm {
namespace {

constexpr int kSliceMs = 50;

QSerialPort::StopBits stopBitsFromCode(int code) {
    switch (code) {
    case 1:
        // The code maps 1 to one and a half stop bits, 2 to two, and any other code to one.
        return QSerialPort::OneAndHalfStop;
    case 2:
        return QSerialPort::TwoStop;
    default:
        return QSerialPort::OneStop;
    }
}

QSerialPort::Parity parityFromLetter(QChar letter) {
    switch (letter.toUpper().unicode()) {
    case 'E':
        return QSerialPort::EvenParity;
    case 'O':
        return QSerialPort::OddParity;
    case 'M':
        return QSerialPort::MarkParity;
    case 'S':
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

QSerialPort::DataBits dataBitsFromCount(int count) {
    // QSerialPort's data-bit values equal their counts, so 5 to 8 cast directly; anything else,
    // such as 9, becomes 8 bits.
    return count >= 5 && count <= 8 ? QSerialPort::DataBits(count) : QSerialPort::Data8;
}

} // namespace

SerialChannel::SerialChannel(std::unique_ptr<QSerialPort> port, const std::atomic<bool>& abort)
    : m_port(std::move(port)), m_abort(abort) {}

SerialChannel::~SerialChannel() = default;

std::unique_ptr<QSerialPort> SerialChannel::open(const ConnectionSettings& settings,
                                                  QString* failure) {
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(settings.port);
    if (!port->open(QIODevice::ReadWrite)) {
        // The reason is written only when the caller passed a place for it.
        if (failure)
            *failure = describePortError(settings.port, port->error(), port->errorString());
        return nullptr;
    }
    // Each setting on its own: a line that refuses one (a pseudo-terminal knows no parity)
    // still gets the others.
    const auto apply = [&port, &settings](bool done, const char* what) {
        if (!done)
            support::writeLog("serial port " + settings.port + ", " + what + ": " +
                              port->errorString());
        // The error is cleared after each setting so that one refused setting is not reported
        // again by the next.
        port->clearError();
    };
    apply(port->setBaudRate(settings.baudRate), "baud rate");
    apply(port->setDataBits(dataBitsFromCount(settings.dataBits)), "data bits");
    apply(port->setParity(parityFromLetter(settings.parity)), "parity");
    apply(port->setStopBits(stopBitsFromCode(settings.stopBits)), "stop bits");
    apply(port->setFlowControl(QSerialPort::NoFlowControl), "flow control");
    return port;
}

void SerialChannel::succeed() {
    m_error = kOk;
    m_errorText = QStringLiteral("OK");
}

void SerialChannel::fail(int code, const QString& text) {
    m_error = code;
    m_errorText = text;
}

void SerialChannel::failFromPort() {
    // A failure the port does not report as an error is still recorded with a non-zero code, so
    // lastError does not read 0 after it.
    fail(m_port->error() == QSerialPort::NoError ? int(QSerialPort::UnknownError)
                                                 : int(m_port->error()),
         m_port->errorString());
    m_port->clearError();
}

bool SerialChannel::portFailed() {
    const auto error = m_port->error();
    // A timed-out wait is not a failure here: the caller's deadline decides when time is up.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError) {
        m_port->clearError();
        return false;
    }
    failFromPort();
    return true;
}

bool SerialChannel::waitForData(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (m_port->bytesAvailable() == 0) {
        // Abort is checked first, then a closed port, then the deadline; e.g. 120 ms is waited out
        // as 50, 50 and 20 ms unless bytes arrive. Data already buffered returns at once, even
        // with no time left.
        if (m_abort) {
            fail(kAborted, QStringLiteral("Aborted"));
            return false;
        }
        if (!m_port->isOpen()) {
            failFromPort();
            return false;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            fail(kTimeout, QStringLiteral("Timeout"));
            return false;
        }
        if (!m_port->waitForReadyRead(int(qMin<qint64>(left, kSliceMs))) && portFailed())
            return false;
    }
    succeed();
    return true;
}

int SerialChannel::recvByte(int timeoutMs) {
    char byte = 0;
    if (!waitForData(timeoutMs))
        return -1;
    if (!m_port->getChar(&byte)) {
        failFromPort();
        return -1;
    }
    // Through unsigned char a received 0xFF reads as 255, apart from the -1 of a failure.
    return static_cast<unsigned char>(byte);
}

bool SerialChannel::canRead(int timeoutMs) {
    const bool ready = waitForData(timeoutMs);
    // Only the timeout is forgiven; an abort or a port error stays set.
    if (m_error == kTimeout)
        succeed();
    return ready;
}

bool SerialChannel::drainOutput(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (m_port->bytesToWrite() > 0) {
        if (m_abort || deadline.hasExpired()) {
            fail(kSendFailed, QStringLiteral("Output not sent"));
            return false;
        }
        if (!m_port->waitForBytesWritten(int(qMin<qint64>(deadline.remainingTime(), kSliceMs))) &&
            portFailed())
            return false;
    }
    succeed();
    return true;
}

void SerialChannel::send(const QByteArray& bytes, int timeoutMs) {
    // A short write counts as a port failure and nothing is drained.
    if (m_port->write(bytes) != bytes.size()) {
        failFromPort();
        return;
    }
    drainOutput(timeoutMs);
}

void SerialChannel::flush() {
    drainOutput(kFlushTimeoutMs);
}

void SerialChannel::purge() {
    if (!m_port->clear(QSerialPort::AllDirections)) {
        failFromPort();
        return;
    }
    succeed();
}

void SerialChannel::close() {
    m_port->close();
    succeed();
}

} // namespace comm
