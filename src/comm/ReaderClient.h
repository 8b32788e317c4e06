#pragma once

#include <QString>

namespace comm {

// What a reader thread may reach on the user interface thread (the main window). A reader
// calls these on the thread that created it and waits until they have returned.
class ReaderClient {
public:
    // The progress line of the running transfer.
    virtual void showReaderStatus(const QString& line) = 0;
    // The complete text of a transfer (log lines joined by CR LF, or a JSON document).
    virtual void receiveTransfer(const QString& text) = 0;

protected:
    ~ReaderClient() = default;
};

} // namespace comm
