#pragma once

#include <QDateTime>

namespace importer {

// Instrument times are wall-clock times without a zone; they are kept in UTC form so that
// arithmetic on them never meets a daylight-saving gap.
inline QDateTime makeLogDateTime(QDate date, QTime time) {
    return QDateTime(date, time, Qt::UTC);
}

} // namespace importer
