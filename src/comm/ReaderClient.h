#pragma once

#include <QString>

namespace comm {

// What the instrument connection is doing, for the status bar.
struct ReaderState {
    enum class Phase {
        Waiting,    // port open (serial) or host set (TCP), waiting for a transfer or command
        Receiving,  // a serial transfer is arriving: `lines` lines so far
        Settling,   // the transfer has ended; the import follows in `secondsLeft` seconds
        Connecting, // a TCP request is under way
        Failed,     // the port or host cannot be used: `reason`
    };
    Phase phase = Phase::Waiting;
    QString where = {}; // the serial port or "host:port"
    int lines = 0;
    int secondsLeft = 0;
    QString reason = {};
};

// What a reader thread may reach on the user interface thread (the main window). A reader
// calls these on the thread that created it and waits until they have returned.
class ReaderClient {
public:
    // The progress line of the running transfer.
    virtual void showReaderStatus(const QString& line) = 0;
    // The state of the connection; also called by the reader owner when a port fails to open.
    virtual void showConnectionState(const ReaderState& state) = 0;
    // What went wrong with the transfer handed over next (cut off, refused, timed out), said
    // in the user's language; the summary after its import tells it.
    virtual void reportTransferProblem(const QString& problem) = 0;
    // The complete text of a transfer (log lines joined by CR LF, or a JSON document).
    virtual void receiveTransfer(const QString& text) = 0;

protected:
    ~ReaderClient() = default;
};

} // namespace comm
