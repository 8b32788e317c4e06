#pragma once

#include "comm/ReaderClient.h"

#include <QStringList>

// Stands in for the main window: keeps every status line and every handed-over text.
struct ReaderRecorder : comm::ReaderClient {
    QStringList statuses;
    QStringList results;
    void showReaderStatus(const QString& line) override { statuses << line; }
    void receiveTransfer(const QString& text) override { results << text; }
};
