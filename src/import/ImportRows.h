#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace importer {

// What the import keeps between series and between imports.
struct ImportState {
    QString serialNumber;  // from the header line of the current series
    QString currentHeader; // column name line of the current column series
    QDateTime lastTime;    // STARTTIME of the series stored last
};

// One new row of MEASUREMENT as the import fills it; empty texts are stored as NULL.
struct SeriesRow {
    int measurementId = 0;
    QString serialNumber;
    QString caption1;
    QString caption2;
    QString caption3;
    QString material;
    QString sensor;
    QDateTime startTime;
    QDateTime endTime;
    int manlog = 0;
    std::optional<int> version;
    std::optional<int> resultGauged;
};

// One new row of MEASUREMENTVALUE; unset optional numbers and empty texts are stored as NULL.
struct ValueRow {
    int measurementId = 0;
    int pos = 0;
    QDateTime mdate;
    std::optional<double> mval; // required by the database, like mtemp
    QString unit;
    std::optional<double> mtemp;
    QString unitTemp;
    std::optional<double> weight;
    QString weightUnit;
    std::optional<double> bulk;
    QString bulkUnit;
    std::optional<double> atro;
    QString atroUnit;
    std::optional<double> hektoliter;
    QString hektoliterUnit;
    QString barcode;
};

} // namespace importer
