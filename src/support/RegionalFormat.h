#pragma once

#include <QDateTime>
#include <QString>

namespace support {

// Date and time texts in the user's regional format (the default QLocale): short date, one
// space and the long time; the time is left out at exactly midnight.
QString formatDateTime(const QDateTime& value);
// The same with the time at midnight too ("05.03.24 00:00:00"): where a start time is shown
// for reading, not written for another program.
QString formatFullDateTime(const QDateTime& value);
QString formatDate(const QDate& value);
QString formatLongTime(const QTime& value);
// The format pattern behind formatDate + ' ' + formatLongTime.
QString dateTimeFormat();
// A text of formatDateTime read back (invalid when it does not match). A two-digit year is
// read in the hundred years that end kTwoDigitYearsAhead years after the current one.
QDateTime parseDateTime(const QString& text);
inline constexpr int kTwoDigitYearsAhead = 19;

// A floating-point number in general format: at most 15 significant digits, trailing zeros
// dropped, the user's decimal separator and no group separators; fixed notation from 0.00001 up
// to 15 digits before the separator, else scientific ("1E-6", "1,5E20").
QString formatFloat(double value);

} // namespace support
