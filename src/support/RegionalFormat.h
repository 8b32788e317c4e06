#pragma once

#include <QDateTime>
#include <QString>

namespace support {

// Date and time texts in the user's regional format (the default QLocale): short date, one
// space and the long time; the time is left out at exactly midnight.
QString formatDateTime(const QDateTime& value);
QString formatDate(const QDate& value);
QString formatLongTime(const QTime& value);
// The format pattern behind formatDate + ' ' + formatLongTime.
QString dateTimeFormat();

} // namespace support
