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
// A text of formatDateTime read back (invalid when it does not match); two-digit years are
// read as spreadsheets read them, 00-29 as 2000-2029 and 30-99 as 1930-1999.
QDateTime parseDateTime(const QString& text);

// A floating-point number in general format: at most 15 significant digits, trailing zeros
// dropped, the user's decimal separator and no group separators; fixed notation from 0.00001 up
// to 15 digits before the separator, else scientific ("1E-6", "1,5E20").
QString formatFloat(double value);

} // namespace support
