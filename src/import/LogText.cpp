/*
 * Splits log texts into lines and tab fields and parses what the fields hold: integers, decimal
 * numbers followed by a unit, log dates and times, and combined moisture and temperature fields.
 * Every failure raises support::Error, quoting the input cut to 60 characters. Measured values go
 * through splitNumber, which takes the leading run of digits, minus signs and points, refuses a
 * continuation it cannot read, and passes the rest to the unit table.
 */
#include "import/LogText.h"

#include "import/LineList.h"
#include "import/LogDateTime.h"
#include "import/UnitConversionTable.h"
#include "support/Error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace importer {
namespace {

// Error texts quote the offending input, shortened: a garbled transfer may put megabytes
// into one field.
QString quoted(QStringView text) {
    constexpr qsizetype kShown = 60;
    if (text.size() <= kShown)
        return u'\'' + text.toString() + u'\'';
    return u'\'' + text.left(kShown).toString() + QStringLiteral("...'");
}

bool isBlank(QChar c) {
    // Every code unit up to 0x20 counts as blank, control characters included, not only space and
    // tab.
    return c.unicode() <= 0x20;
}

bool isAsciiDigit(QStringView text, qsizetype at) {
    return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
}

// Whether the text after a number text carries the number on in a form the grammar does not
// know: an exponent, a decimal comma, a sign, or a word for an infinite or undefined number.
bool continuesNumber(QStringView rest) {
    if (rest.isEmpty())
        return false;
    const QChar c = rest[0];
    if (c == u',' || c == u'+')
        return isAsciiDigit(rest, 1) || (c == u'+' && rest.size() > 1 && rest[1] == u'.');
    if (c == u'e' || c == u'E')
        return isAsciiDigit(rest, 1) ||
               (rest.size() > 1 && (rest[1] == u'+' || rest[1] == u'-') && isAsciiDigit(rest, 2));
    // A rest such as "inf" or "NaN" right after the digits refuses the text instead of becoming a
    // unit.
    return rest.startsWith(u"inf", Qt::CaseInsensitive) ||
           rest.startsWith(u"nan", Qt::CaseInsensitive);
}

// The number text at the start of a measured text and what follows it.
struct NumberAndRest {
    std::optional<double> value;
    QStringView rest;
};

NumberAndRest splitNumber(QStringView text) {
    const auto isNumberChar = [](QChar c) {
        // Minus signs and points are accepted anywhere in the run, so "1-2" becomes the number
        // text and parseNumberText refuses it.
        return (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
    };
    qsizetype end = 0;
    while (end < text.size() && isNumberChar(text[end]))
        ++end;
    const QStringView rest = text.mid(end);
    if (continuesNumber(rest))
        throw support::Error(quoted(text) + QStringLiteral(" is not a valid floating point value"));
    // An empty number text gives no value without an error: "%" alone gives no value and the rest
    // "%".
    return {parseNumberText(text.left(end)), rest};
}

} // namespace

QStringView withoutBlanksAround(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

bool hasControlCharacter(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // C0 controls other than tab, DEL and the C1 range U+0080 to U+009F count as control
        // characters.
        if ((u < 0x20 && u != u'\t') || (u >= 0x7F && u <= 0x9F))
            return true;
    }
    return false;
}

QStringList splitLogLines(QStringView text) {
    const LineList list(text);
    QStringList lines;
    lines.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        lines.append(list.at(i));
    return lines;
}

LogFieldViews logFieldViews(QStringView text) {
    LogFieldViews fields;
    qsizetype start = 0;
    // An empty text gives no fields. A trailing tab adds no empty field, so "a\t" gives just "a",
    // matching logFieldCount.
    while (start < text.size()) {
        const qsizetype tab = text.indexOf(u'\t', start);
        if (tab < 0) {
            fields.append(text.mid(start));
            break;
        }
        fields.append(text.mid(start, tab - start));
        start = tab + 1;
    }
    return fields;
}

qsizetype logFieldCount(QStringView text) {
    if (text.isEmpty())
        return 0;
    // "a\tb\t" counts 2, and "\t" counts 1 for its single empty field.
    return text.count(u'\t') + 1 - (text.endsWith(u'\t') ? 1 : 0);
}

QStringList splitLogFields(QStringView text) {
    const LogFieldViews views = logFieldViews(text);
    QStringList fields;
    fields.reserve(views.size());
    for (const QStringView field : views)
        fields.append(field.toString());
    return fields;
}

int legacyLogKind(QStringView line) {
    // The returned values match the manual (1) and automatic (2) kinds; 0 is neither.
    switch (logFieldCount(line)) {
    case 5:
        return 1;
    case 2:
        return 2;
    default:
        return 0;
    }
}

QString trimBlanks(QStringView text) {
    return withoutBlanksAround(text).toString();
}

SpaceCut cutAtFirstSpace(QStringView text, qsizetype maxAfter) {
    const qsizetype space = text.indexOf(u' ');
    // Without a space, the text goes entirely into the part after the cut, limited to maxAfter
    // characters.
    if (space < 0)
        return {QStringView(), text.left(maxAfter)};
    return {text.left(space), text.mid(space + 1, maxAfter)};
}

std::optional<int> integerText(QStringView text) {
    // The magnitude stops growing one past the largest an int holds (2^31, at its negative
    // end): more digits change no verdict, and the product never overflows.
    constexpr qint64 kBeyond = qint64(std::numeric_limits<int>::max()) + 2;
    qint64 magnitude = 0;
    qsizetype digits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            ++digits;
            magnitude = std::min(magnitude * 10 + (c - u'0'), kBeyond);
        } else if (i != 0 || (c != u'-' && c != u'+')) {
            return std::nullopt;
        }
    }
    const qint64 value = text.startsWith(u'-') ? -magnitude : magnitude;
    // "-2147483648" gives the smallest int, while "2147483648" exceeds the largest and gives no
    // value.
    if (digits == 0 || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

int parseIntegerText(QStringView text) {
    const std::optional<int> value = integerText(text);
    if (!value)
        throw support::Error(quoted(text) + QStringLiteral(" is not a valid integer value"));
    return *value;
}

std::optional<double> numberTextValue(QStringView text) {
    // One pass checks the form and gathers the digits; every value line has two numbers.
    const bool negative = !text.isEmpty() && text[0] == u'-';
    quint64 mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    bool point = false;
    for (qsizetype i = negative ? 1 : 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            if (++digits <= 18)
                mantissa = mantissa * 10 + (c - u'0');
            fractionDigits += point ? 1 : 0;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // Up to 15 digits the mantissa and the power of ten are exact doubles, so one division
    // gives the correctly rounded value; longer texts take the general conversion.
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // fractionDigits never exceeds digits, so at 15 digits or fewer the table index is in range.
    if (digits <= 15) {
        const double value = double(mantissa) / kPowersOfTen[fractionDigits];
        return negative ? -value : value;
    }
    return text.toDouble();
}

std::optional<double> parseNumberText(QStringView text) {
    // An empty text means no value, not an error.
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<double> value = numberTextValue(text);
    if (!value)
        throw support::Error(quoted(text) + QStringLiteral(" is not a valid floating point value"));
    if (!(std::fabs(*value) <= kMaxMagnitude)) // also false for an infinite value
        throw support::Error(quoted(text) + QStringLiteral(" is out of range"));
    return value;
}

int parseDateComponent(QStringView text) {
    // A sign would make "-1.01.01" the year 1999.
    if (text.startsWith(u'-') || text.startsWith(u'+'))
        throw support::Error(quoted(text) + QStringLiteral(" is not a valid date or time"));
    return parseIntegerText(text);
}

int parsePositionText(QStringView field, int firstChar) {
    // firstChar is 1-based. At most 100 characters from it are taken and trimmed of blanks before
    // the integer is read.
    return parseIntegerText(trimBlanks(field.mid(firstChar - 1, 100)));
}

QDateTime parseLogDateTime(QStringView date, QStringView time) {
    QStringView d = date;
    QStringView t = time;
    // A date field holding a single space means the date and time share the time field, separated
    // by a space.
    if (date == u" ") {
        const SpaceCut cut = cutAtFirstSpace(time, 100);
        d = withoutBlanksAround(cut.before);
        t = withoutBlanksAround(cut.after);
    }
    // The date is read as two-digit day components at characters 1-2, 4-5 and 7-8, and the first
    // becomes a year from 2000. The separators are not checked.
    const QDate day(2000 + parseDateComponent(d.mid(0, 2)), parseDateComponent(d.mid(3, 2)),
                    parseDateComponent(d.mid(6, 2)));
    const int hour = parseDateComponent(t.mid(0, 2));
    const int minute = parseDateComponent(t.mid(3, 2));
    // Unlike the JSON reader, the log reader requires the second.
    const int second = parseDateComponent(t.mid(6, 2));
    if (!day.isValid())
        throw support::Error(quoted(d) + QStringLiteral(" is not a valid date"));
    if (!QTime::isValid(hour, minute, second))
        throw support::Error(quoted(t) + QStringLiteral(" is not a valid time"));
    return makeLogDateTime(day, QTime(hour, minute, second));
}

MeasuredValue splitValueAndUnit(QStringView text, const UnitConversionTable& units) {
    const NumberAndRest split = splitNumber(text);
    MeasuredValue result;
    result.value = split.value;
    if (!split.rest.isEmpty()) {
        // At most 100 characters of the rest form the unit. The table's conversion is used when it
        // has one, and otherwise the text as it stands.
        const QStringView unit = split.rest.left(100);
        result.unit = units.lookup(unit).value_or(unit.toString());
    }
    return result;
}

QString withDegreeSign(QString unit) {
    // Every ø (U+00F8) becomes °, the form the instruments use for the degree sign.
    return unit.replace(QChar(0x00F8), QChar(0x00B0));
}

LegacyMeasurement parseLegacyMeasurement(QStringView field) {
    const qsizetype percent = field.indexOf(u'%');
    LegacyMeasurement result;
    // Without a percent sign the moisture stays empty and percent is -1, so the whole field is
    // read for the temperature.
    if (percent >= 0)
        result.moisture = parseNumberText(trimBlanks(field.left(percent)));
    // The temperature's unit characters ("øC") are not stored: every legacy row gets "° C".
    result.temperature = splitNumber(trimBlanks(field.mid(percent + 1))).value;
    return result;
}

CombinedMeasurement parseCombinedMeasurement(QStringView field, const UnitConversionTable& units) {
    const QStringView trimmed = withoutBlanksAround(field);
    CombinedMeasurement result;
    // A field without an inner space is moisture only, and its temperature stays empty.
    if (!trimmed.contains(u' ')) {
        result.moisture = splitValueAndUnit(trimmed, units);
        return result;
    }
    const SpaceCut cut = cutAtFirstSpace(trimmed, 100);
    result.moisture = splitValueAndUnit(withoutBlanksAround(cut.before), units);
    result.temperature = splitValueAndUnit(withoutBlanksAround(cut.after), units);
    result.temperature.unit = withDegreeSign(result.temperature.unit);
    return result;
}

} // namespace importer
