/*
 * Turns the JSON values of a measurement's members into the texts, numbers and date-times the
 * import stores, and raises support::Error for a value of the wrong form. jsonText renders
 * strings, numbers and booleans as text. jsonNumber accepts JSON numbers and numeric strings: it
 * tries a decimal-point reading first and a single decimal comma only as a fallback, then checks
 * every result against kMaxMagnitude. parseJsonDateTime reads its components from fixed character
 * positions.
 */
#include "import/JsonText.h"

#include "import/LogDateTime.h"
#include "import/LogText.h"
#include "support/Error.h"

#include <QLocale>

#include <cmath>

namespace importer {
namespace {

// A number with a decimal point as the C locale reads it (sign, exponent, blanks around it, no
// group separators). The plain form instruments send is read directly, with the same value.
std::optional<double> pointNumber(QStringView text) {
    if (const std::optional<double> plain = numberTextValue(text))
        return plain;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

QString jsonText(const QJsonValue& value, QLatin1String name) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const QVariant number = value.toVariant();
        // A JSON integer held as a 64-bit integer is printed with all its digits, so a long
        // barcode or serial number sent as a number is not turned into exponent form.
        if (number.typeId() == QMetaType::LongLong)
            return QString::number(number.toLongLong());
        // Other numbers get the shortest text that reads back to the same double, so 0.1 gives
        // "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined: // a member the element lacks
        return {};
    default:
        throw support::Error(
            QStringLiteral("The member \"%1\" is not a text or a number").arg(name));
    }
}

std::optional<double> jsonNumber(const QJsonValue& value, QLatin1String name) {
    const auto refused = [&name](const QString& why) {
        return support::Error(QStringLiteral("The member \"%1\" %2").arg(QString(name), why));
    };
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isNull() || value.isUndefined() ||
               (value.isString() && value.toString().isEmpty())) {
        return std::nullopt;
    } else if (value.isString()) {
        const QString text = value.toString();
        std::optional<double> parsed = pointNumber(text);
        // The comma reading applies only to "12,5"-like texts, which become "12.5". "1,234.5"
        // keeps its point and is refused, and "1,2,3" has two commas and is refused.
        if (!parsed && text.count(u',') == 1 && !text.contains(u'.'))
            parsed = pointNumber(QString(text).replace(u',', u'.'));
        if (!parsed)
            throw refused(u'\'' + text.left(60) + QStringLiteral("' is not a number"));
        number = *parsed;
    } else {
        throw refused(QStringLiteral("is not a number"));
    }
    if (!(std::fabs(number) <= kMaxMagnitude)) // also false for infinite and undefined values
        throw refused(QStringLiteral("is out of range"));
    return number;
}

QDateTime parseJsonDateTime(QStringView text) {
    // Only the component positions are read, and the separator characters between them are never
    // checked. A view past the end of a short text is empty, and parseDateComponent refuses it.
    const QDate date(parseDateComponent(text.mid(0, 4)), parseDateComponent(text.mid(5, 2)),
                     parseDateComponent(text.mid(8, 2)));
    const int hour = parseDateComponent(text.mid(11, 2));
    const int minute = parseDateComponent(text.mid(14, 2));
    // Unlike the other components, the second is optional: a text shorter than 18 characters, or a
    // second that is not an integer, gives 0 instead of an error.
    const int second = text.size() >= 18 ? integerText(text.mid(17, 2)).value_or(0) : 0;
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        throw support::Error(u'\'' + text.left(60).toString() +
                             QStringLiteral("' is not a valid date and time"));
    return makeLogDateTime(date, QTime(hour, minute, second));
}

} // namespace importer
