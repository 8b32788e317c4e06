#include "import/JsonText.h"

#include "import/LogDateTime.h"
#include "import/LogText.h"
#include "support/Error.h"

#include <QLocale>

namespace importer {

QByteArray toUsAscii(QStringView text) {
    QByteArray ascii;
    ascii.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            ascii.append(char(c.unicode()));
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character, one replacement
        const QString base = c.decomposition();
        ascii.append(!base.isEmpty() && base[0].unicode() < 0x80 ? char(base[0].unicode()) : '?');
    }
    return ascii;
}

QString jsonText(const QJsonValue& value, QStringView name) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return QString::number(number.toLongLong());
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return {};
    default:
        throw support::Error(
            QStringLiteral("The member \"%1\" is not a text or a number").arg(name.toString()));
    }
}

double parseRegionalNumber(const QString& text) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok)
        throw support::Error(u'\'' + text.left(60) + QStringLiteral("' is not a valid number"));
    return value;
}

QDateTime parseJsonDateTime(QStringView text) {
    const QDate date(parseIntegerText(text.mid(0, 4)), parseIntegerText(text.mid(5, 2)),
                     parseIntegerText(text.mid(8, 2)));
    const int hour = parseIntegerText(text.mid(11, 2));
    const int minute = parseIntegerText(text.mid(14, 2));
    const int second = text.size() >= 18 ? integerText(text.mid(17, 2)).value_or(0) : 0;
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        throw support::Error(u'\'' + text.left(60).toString() +
                             QStringLiteral("' is not a valid date and time"));
    return makeLogDateTime(date, QTime(hour, minute, second));
}

} // namespace importer
