#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

class QSerialPort;

namespace comm {

struct ConnectionSettings;

// Blocking byte operations on an open serial port, for use inside a reader thread. Like the
// serial library the dialogue was designed for, every operation sets the last error (0 after
// success), and a byte that does not arrive in time is a timeout error.
class SerialChannel {
public:
    // Waits are cut into short slices so that a set abort flag ends them at once (as an error).
    SerialChannel(std::unique_ptr<QSerialPort> port, const std::atomic<bool>& abort);
    ~SerialChannel();

    // Opens and configures the port named in the settings; nullptr when it cannot be opened,
    // and then, when asked for, why (describePortError). The caller logs the failure.
    static std::unique_ptr<QSerialPort> open(const ConnectionSettings& settings,
                                             QString* failure = nullptr);

    // The next byte, or -1 when none arrives within timeoutMs.
    int recvByte(int timeoutMs);
    // Whether data can be read within timeoutMs; running out of time is no error.
    bool canRead(int timeoutMs);
    void send(const QByteArray& bytes, int timeoutMs);
    void flush();
    void purge();
    void close();

    int lastError() const { return m_error; }
    // The silence that ends every transfer, or an abort: no fault of the port.
    bool quietEnd() const { return m_error == kTimeout || m_error == kAborted; }
    QString lastErrorDesc() const { return m_errorText; }

private:
    // Codes of our own, apart from the port's QSerialPort::SerialPortError values.
    enum Failure { kOk = 0, kTimeout = 100, kAborted = 101, kSendFailed = 102 };
    static constexpr int kFlushTimeoutMs = 2000;
    bool waitForData(int timeoutMs);
    bool drainOutput(int timeoutMs);
    bool portFailed();
    void succeed();
    void fail(int code, const QString& text);
    void failFromPort();

    std::unique_ptr<QSerialPort> m_port;
    const std::atomic<bool>& m_abort;
    int m_error = kOk;
    QString m_errorText;
};

} // namespace comm
