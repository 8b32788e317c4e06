/*
 * Turns a field value into report text. It chooses by QVariant type: floating and integer numbers,
 * date-times, dates and times, and everything else by QVariant::toString. An empty format selects
 * a default form for each type.
 */
#include "report/DisplayFormat.h"

#include "support/RegionalFormat.h"

#include <QDateTime>

namespace report {

QString formatValue(const QVariant& value, const QString& format, const QLocale& locale) {
    // Null or invalid values show as an empty string.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest exact digits in the locale's separators; e.g. 0.1 shows as "0.1", or "0,1"
        // under a German locale.
        return format.isEmpty()
                   ? locale.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                   : formatNumber(value.toDouble(), format, locale);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integers without a format use QVariant::toString, without locale group separators. With
        // a format they are converted to double for formatNumber.
        return format.isEmpty() ? value.toString() : formatNumber(value.toDouble(), format, locale);
    case QMetaType::QDateTime:
        return format.isEmpty() ? support::formatDateTime(value.toDateTime())
                                : locale.toString(value.toDateTime(), format);
    case QMetaType::QDate:
        return format.isEmpty() ? support::formatDate(value.toDate())
                                : locale.toString(value.toDate(), format);
    case QMetaType::QTime:
        return format.isEmpty() ? support::formatLongTime(value.toTime())
                                : locale.toString(value.toTime(), format);
    // Strings and every other type are shown as QVariant::toString gives them, ignoring the
    // format.
    default:
        return value.toString();
    }
}

} // namespace report
