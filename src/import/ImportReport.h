#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace importer {

// What one import did: the series it stored or refused, and the error that ended it.
struct ImportReport {
    struct Series {
        int measurementId = 0; // 0: refused as a duplicate
        QDateTime start;
        QDateTime end;
        QString sensor;
    };

    bool imported = false; // false: the text was too short to be looked at
    bool json = false;
    QString error; // empty when the import ran to its end
    QList<Series> series;

    bool failed() const { return !error.isEmpty(); }
    int storedCount() const;
    int refusedCount() const;
};

} // namespace importer
