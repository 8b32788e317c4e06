/*
 * Formats a number by a placeholder pattern. The span from the first to the last placeholder is
 * the pattern, and the text around it stays as literal prefix and suffix with quotes removed.
 * Counting '0' and '#' in the integer and fraction parts gives the minimum integer digits and the
 * minimum and maximum decimals. The absolute value is rounded to the maximum decimals, trimmed,
 * padded and grouped, then given the locale's sign and decimal point.
 */
#include "support/DisplayFormat.h"

#include <algorithm>
#include <cmath>

namespace support {
namespace {

bool isPlaceholder(QChar c) {
    return c == u'0' || c == u'#' || c == u'.' || c == u',';
}

QString unquoted(QString text) {
    text.remove(u'"');
    text.remove(u'\'');
    return text;
}

QString groupDigits(const QString& digits, const QString& separator) {
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit with a multiple of three digits after it: "1234567"
        // becomes "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

} // namespace

QString formatNumber(double value, const QString& format, const QLocale& locale) {
    qsizetype first = 0;
    while (first < format.size() && !isPlaceholder(format[first]))
        ++first;
    qsizetype last = format.size() - 1;
    while (last >= first && !isPlaceholder(format[last]))
        --last;
    // "n/a" has no placeholder and comes back as "n/a".
    if (first > last) // no placeholder at all: the format is plain text
        return unquoted(format);

    const QString pattern = format.mid(first, last - first + 1);
    const qsizetype point = pattern.indexOf(u'.');
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const int minIntegerDigits = int(integerPattern.count(u'0'));
    const int minDecimals = int(fractionPattern.count(u'0'));
    const int maxDecimals = minDecimals + int(fractionPattern.count(u'#'));

    if (!std::isfinite(value))
        return locale.toString(value);
    // With "#,##0.0#" and 1234.5: two decimals give "1234.50", the trailing zero is chopped down
    // to the one required, and grouping gives "1,234.5" in an English locale.
    const QString digits = QString::number(std::fabs(value), 'f', maxDecimals);
    const qsizetype dot = digits.indexOf(u'.');
    QString integerDigits = dot < 0 ? digits : digits.left(dot);
    QString decimals = dot < 0 ? QString() : digits.mid(dot + 1);
    while (decimals.size() > minDecimals && decimals.endsWith(u'0'))
        decimals.chop(1);
    // A pattern with no '0' before the point drops a lone zero: "#.00" with 0.5 gives ".50".
    if (integerDigits == QLatin1String("0") && minIntegerDigits == 0)
        integerDigits.clear();
    while (integerDigits.size() < minIntegerDigits)
        integerDigits.prepend(u'0');
    if (integerPattern.contains(u','))
        integerDigits = groupDigits(integerDigits, locale.groupSeparator());

    // A value that rounds to zero shows no sign.
    const bool negative = value < 0 && std::any_of(digits.begin(), digits.end(),
                                                   [](QChar c) { return c >= u'1' && c <= u'9'; });
    QString number = (negative ? locale.negativeSign() : QString()) + integerDigits;
    if (!decimals.isEmpty())
        number += locale.decimalPoint() + decimals;
    // "#.##" with 0 leaves neither integer digits nor decimals, so "0" is shown instead of
    // nothing.
    if (number.isEmpty() || number == locale.negativeSign())
        number = QStringLiteral("0");
    return unquoted(format.left(first)) + number + unquoted(format.mid(last + 1));
}

} // namespace support
