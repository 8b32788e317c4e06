#pragma once

#include "comm/ReaderClient.h"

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
