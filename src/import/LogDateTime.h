#pragma once

#include <QDateTime>

namespace importer {

// Instrument times are wall-clock times without a zone. The import keeps them in UTC form, so
// that spreading times over a series never meets a daylight-saving gap; the database stores the
// wall-clock date and time of either form.
inline QDateTime makeLogDateTime(QDate date, QTime time) {
    return QDateTime(date, time, Qt::UTC);
}

// The same wall-clock time in local form, as the series list holds the series it loads.
inline QDateTime toDatabaseTime(const QDateTime& wallClock) {
    return QDateTime(wallClock.date(), wallClock.time());
}

} // namespace importer
