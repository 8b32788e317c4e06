#pragma once

#include <QDateTime>

namespace importer {

// Instrument times are wall-clock times without a zone. The import keeps them in UTC form, so
// that spreading times over a series never meets a daylight-saving gap, and hands them to the
// database as the same wall-clock time.
inline QDateTime makeLogDateTime(QDate date, QTime time) {
    return QDateTime(date, time, Qt::UTC);
}

inline QDateTime toDatabaseTime(const QDateTime& wallClock) {
    return QDateTime(wallClock.date(), wallClock.time());
}

inline bool sameWallClock(const QDateTime& a, const QDateTime& b) {
    return a.date() == b.date() && a.time() == b.time();
}

} // namespace importer
