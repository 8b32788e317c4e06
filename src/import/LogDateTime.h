#pragma once

#include <QDateTime>

namespace importer {

// Instrument times are wall-clock times without a zone. The import keeps them in UTC form, so
// that spreading times over a series never meets a daylight-saving gap and no time is converted
// to local time on the way; the database stores the wall-clock date and time of either form.
inline QDateTime makeLogDateTime(QDate date, QTime time) {
    return QDateTime(date, time, Qt::UTC);
}

} // namespace importer
