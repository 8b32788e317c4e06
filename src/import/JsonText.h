#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

namespace importer {

// Larger documents are refused before parsing; an instrument's answer is far smaller.
inline constexpr qsizetype kMaxJsonDocumentSize = 64 * 1024 * 1024;

// The text as US-ASCII: every character outside 7-bit ASCII becomes its base letter when it
// has one ("é" → "e") and "?" otherwise.
QByteArray toUsAscii(QStringView text);

// The textual value of a member: the content of a string, the text of a number, "true" or
// "false"; null gives an empty text. Arrays and objects raise support::Error.
QString jsonText(const QJsonValue& value, QStringView name);

// A number in the user's regional format (decimal separator of the default QLocale, no
// group separators); raises support::Error when the text is not one.
double parseRegionalNumber(const QString& text);

// Year, month, day, hour and minute at characters 1-4, 6-7, 9-10, 12-13, 15-16; the second at
// 18-19 when the text is that long and they form an integer, else 0. Raises support::Error
// for a component that is not an integer or a date and time that does not exist.
QDateTime parseJsonDateTime(QStringView text);

} // namespace importer
