#pragma once

#include "comm/SerialReader.h"
#include "comm/TcpReader.h"

#include <QList>
#include <QPointer>

namespace comm {

class ReaderClient;

// Keeps the main window's current reader thread and replaces it: every change of settings and
// every completed transfer ends the old reader and starts a new one. Replaced readers delete
// themselves once they have ended.
class ReaderOwner {
public:
    static constexpr int kRestartDelayMs = 200;

    explicit ReaderOwner(ReaderClient& client);
    // Ends every reader that still runs and waits for it.
    ~ReaderOwner();
    ReaderOwner(const ReaderOwner&) = delete;
    ReaderOwner& operator=(const ReaderOwner&) = delete;

    // Asks the current reader to terminate, waits 200 ms and starts a reader of the configured
    // kind. When the serial port cannot be opened the status line says why, no reader runs, and
    // the previous (terminated) reader stays the current one.
    void startReader();
    // Asks the current reader to terminate without starting another.
    void terminateReader();
    // Queues a remote command on the current reader, running or not; without one, nothing.
    void sendRemoteCommand(const QString& command);

    SerialReader* readingThread() const { return m_currentReader; }

    // Tests shorten the waits of the dialogue; the program keeps the defaults.
    void setTimings(const SerialTiming& serial, const TcpTiming& tcp);

private:
    void retire(SerialReader* reader);

    ReaderClient& m_client;
    QPointer<SerialReader> m_currentReader;
    QList<QPointer<SerialReader>> m_readers; // every reader not yet deleted
    SerialTiming m_serialTiming;
    TcpTiming m_tcpTiming;
};

} // namespace comm
