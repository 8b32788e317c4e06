#pragma once

#include "comm/SerialReader.h"
#include "comm/TcpReader.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace comm {

class ReaderClient;

// Keeps the main window's current reader thread and replaces it: every change of settings and
// every completed transfer ends the old reader and starts a new one, which takes over the
// remote commands the old one had not sent. A serial port that cannot be opened is tried
// again every few seconds, so that an unplugged adapter is used again once it is back; the
// event log hears of such a failure once, again when it changes, and when the port opens.
// Replaced readers delete themselves once they have ended.
class ReaderOwner {
public:
    // How long a replaced reader is waited for before the next step goes ahead without it.
    static constexpr int kEndBoundMs = 2200;
    static constexpr int kRetryMs = 3000;

    explicit ReaderOwner(ReaderClient& client);
    // Ends every reader that still runs and waits for it.
    ~ReaderOwner();
    ReaderOwner(const ReaderOwner&) = delete;
    ReaderOwner& operator=(const ReaderOwner&) = delete;

    // Asks the current reader to terminate and, once it has ended (its port released), starts
    // a reader of the configured kind; at once when no reader runs. When the serial port
    // cannot be opened no reader runs, the previous (terminated) reader stays the current one,
    // the client is told why, and the port is tried again.
    void startReader();
    // Asks the current reader to terminate without starting another; a start still waiting for
    // the old reader's end is dropped.
    void terminateReader();
    // Calls `then` on this thread once the current reader has ended, at once when none runs,
    // and after kEndBoundMs when it has not ended by then. The window never waits meanwhile:
    // the reader may itself be waiting for a call on the window's thread.
    void afterReaderEnded(const std::function<void()>& then);
    // Queues a remote command on the current reader, or for the reader about to start. False
    // when no reader runs to send it.
    bool sendRemoteCommand(const QString& command);
    // For closing the program: ends the current reader and returns what it had received but
    // not handed over (see SerialReader::takeUndelivered).
    QString takeUndeliveredTransfer();

    SerialReader* readingThread() const { return m_currentReader; }

    // Tests shorten the waits of the dialogue; the program keeps the defaults.
    void setTimings(const SerialTiming& serial, const TcpTiming& tcp, int retryMs = kRetryMs);

private:
    void retire(SerialReader* reader);
    // Starts a reader of the configured kind with the given commands queued; false when the
    // serial port cannot be opened.
    bool startConfigured(const QStringList& commands);
    // Logs a serial port failure unless it is the one logged last; an empty failure (the port
    // opened, or the connection is TCP) ends the failure, logged as such when there was one.
    void notePortFailure(const QString& port, const QString& failure);
    void startWaiting();

    ReaderClient& m_client;
    QPointer<SerialReader> m_currentReader;
    QList<QPointer<SerialReader>> m_readers; // every reader not yet deleted
    SerialTiming m_serialTiming;
    TcpTiming m_tcpTiming;
    QTimer m_retry;
    QString m_loggedFailure; // port and failure last logged; empty while none lasts
    QStringList m_unsent;      // commands for the reader to start next
    bool m_startDue = false;   // a start waits for the previous reader's end
    int m_startRequests = 0;   // a waiting start runs only when no later request replaced it
    QObject m_waits;           // context of the calls waiting for a reader's end
};

} // namespace comm
