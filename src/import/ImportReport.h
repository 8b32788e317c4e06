#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace importer {

// What one import did: the series it stored or refused, and the error that ended it.
struct ImportReport {
    struct Series {
        int measurementId = 0; // 0: not stored
        QDateTime start;
        QDateTime end;
        QString sensor;
        QString refusal; // why a series was not stored; empty for a duplicate
        QStringList refusedReadings; // readings left out of a stored series, each with its reason
    };

    bool imported = false; // false: the text was too short to be looked at
    bool json = false;
    QString error; // empty when the import ran to its end
    bool cancelled = false; // ended at a series boundary on request
    QList<Series> series;

    bool failed() const { return !error.isEmpty(); }
    int storedCount() const;
    int refusedCount() const;
};

} // namespace importer
