#pragma once

#include "comm/ReaderClient.h"

#include <QStringList>

// Stands in for the main window: keeps every status line and every handed-over text.
struct ReaderRecorder : comm::ReaderClient {
    QStringList statuses;
    QStringList results;
    void setStatusbar(const QString& aline) override { statuses << aline; }
    void setResult(const QString& asl) override { results << asl; }
};
