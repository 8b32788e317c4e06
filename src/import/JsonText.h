#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace importer {

// Larger documents are refused before parsing; an instrument's answer is far smaller.
inline constexpr qsizetype kMaxJsonDocumentSize = 64 * 1024 * 1024;

// The textual value of a member: the content of a string, the text of a number, "true" or
// "false"; null and a missing member give an empty text. Arrays and objects raise support::Error.
QString jsonText(const QJsonValue& value, QLatin1String name);

// A number member: a JSON number, or a string holding a number with a decimal point whatever
// the regional settings (a decimal comma only where the string is no point number); empty for
// null, an empty string or a missing member. Raises support::Error for anything else, and for a number that is
// not finite or beyond kMaxMagnitude.
std::optional<double> jsonNumber(const QJsonValue& value, QLatin1String name);

// Year, month, day, hour and minute at characters 1-4, 6-7, 9-10, 12-13, 15-16; the second at
// 18-19 when the text is that long and they form an integer, else 0. Raises support::Error
// for a component that is not an integer or a date and time that does not exist.
QDateTime parseJsonDateTime(QStringView text);

} // namespace importer
