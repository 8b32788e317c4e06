#pragma once

#include "comm/ReaderClient.h"
#include "comm/ReaderOwner.h"
#include "comm/SerialReader.h"
#include "comm/TcpReader.h"

#include <QList>
#include <QStringList>

// Stands in for the main window: keeps every status line, connection state and handed-over
// text.
struct ReaderRecorder : comm::ReaderClient {
    QStringList statuses;
    QList<comm::ReaderState> states;
    QStringList results;
    QStringList problems;
    void reportTransferProblem(const QString& problem) override { problems << problem; }
    void showReaderStatus(const QString& line) override { statuses << line; }
    void showConnectionState(const comm::ReaderState& state) override { states << state; }
    void receiveTransfer(const QString& text) override { results << text; }
};

// The readers' waits shortened for tests: 0.7 s of silence ends a serial transfer, a TCP
// request gives up after seconds rather than minutes.
inline const comm::SerialTiming kFastSerial{700, 700, 700, 20};
inline const comm::TcpTiming kFastTcp{5000, 1500, 1500, 1500, 5000, 20};

// A main window stand-in that, like the real one, starts the next reader after each hand-over.
struct RestartingRecorder : ReaderRecorder {
    comm::ReaderOwner* owner = nullptr;
    void receiveTransfer(const QString& text) override {
        ReaderRecorder::receiveTransfer(text);
        owner->startReader();
    }
};
