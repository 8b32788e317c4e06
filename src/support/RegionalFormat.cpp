#include "support/RegionalFormat.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace support {

namespace {

QString shortDateFormat() {
    return QLocale().dateFormat(QLocale::ShortFormat);
}

QString longTimeFormat() {
    // Qt's long time format carries a time zone ("t", in Spanish "(t)"); the regional long time
    // has none, nor the brackets around it. Kept per thread for the regional format last asked
    // for: the event log and the import write times line by line.
    struct Kept {
        QLocale locale;
        QString format;
    };
    thread_local std::optional<Kept> kept;
    const QLocale locale;
    if (!kept || !(kept->locale == locale)) {
        static const QRegularExpression zone(QStringLiteral("\\s*(\\(\\s*t+\\s*\\)|t+)"));
        kept = Kept{locale, locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed()};
    }
    return kept->format;
}

} // namespace

QString formatDate(const QDate& value) {
    return QLocale().toString(value, shortDateFormat());
}

QString formatLongTime(const QTime& value) {
    return QLocale().toString(value, longTimeFormat());
}

QString dateTimeFormat() { return shortDateFormat() + ' ' + longTimeFormat(); }

QDateTime parseDateTime(const QString& text) {
    const QString dateFormat = shortDateFormat();
    QDateTime value = QLocale().toDateTime(text, dateFormat + ' ' + longTimeFormat());
    if (!value.isValid())
        value = QDateTime(QLocale().toDate(text, dateFormat), QTime(0, 0));
    if (value.isValid() && !dateFormat.contains(QLatin1String("yyyy"))) {
        // Qt reads "yy" as 1900-1999; the century is the one that puts the year at most 19
        // years ahead of today (in 2026: 00-45 are 2000-2045, 46-99 are 1946-1999).
        const int latest = QDate::currentDate().year() + kTwoDigitYearsAhead;
        while (value.date().year() + 100 <= latest)
            value = value.addYears(100);
    }
    return value;
}

QString formatFullDateTime(const QDateTime& value) {
    return formatDate(value.date()) + ' ' + formatLongTime(value.time());
}

QString formatDateTime(const QDateTime& value) {
    const QString date = formatDate(value.date());
    if (value.time() == QTime(0, 0))
        return date;
    return date + ' ' + formatLongTime(value.time());
}

QString formatFloat(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // Round to 15 significant digits first: the rounded exponent decides the notation.
    const QString scientific = QString::number(std::abs(value), 'e', 14); // d.ddd...e+XX
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(e).remove(QLatin1Char('.'));
    const int exponent = scientific.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    const QString point = QLocale().decimalPoint();
    QString text;
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            text = QStringLiteral("0") + point + QString(-exponent - 1, QLatin1Char('0')) + digits;
        } else {
            const qsizetype whole = exponent + 1;
            text = digits.left(whole).leftJustified(whole, QLatin1Char('0'));
            if (digits.size() > whole)
                text += point + digits.mid(whole);
        }
    } else {
        text = digits.left(1);
        if (digits.size() > 1)
            text += point + digits.mid(1);
        text += QStringLiteral("E") + QString::number(exponent);
    }
    return value < 0 ? QStringLiteral("-") + text : text;
}

} // namespace support
