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
        QString serialNumber;
        QString caption; // CAPTION1
    };

    bool imported = false; // false: the text was too short to be looked at
    bool json = false;
    QString error; // empty when the import ran to its end
    bool cancelled = false; // ended at a series boundary on request
    QList<Series> series;

    bool failed() const { return !error.isEmpty(); }
    int storedCount() const;
    int refusedCount() const;
    // The duplicate message for every series refused as already stored, each named by serial
    // number, caption and start; empty when there was none.
    QString duplicateMessage() const;
};

} // namespace importer
