#include "import/LogText.h"

#include "import/LineList.h"
#include "import/LogDateTime.h"
#include "import/UnitConversionTable.h"
#include "support/Error.h"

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
    return c.unicode() <= 0x20;
}

} // namespace

QStringView textBeforeNul(QStringView text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QStringList splitLogLines(QStringView text) {
    const LineList list(textBeforeNul(text));
    QStringList lines;
    lines.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        lines.append(list.at(i));
    return lines;
}

QStringList splitLogFields(QStringView text) {
    QStringList fields;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype tab = text.indexOf(u'\t', start);
        if (tab < 0) {
            fields.append(text.mid(start).toString());
            break;
        }
        fields.append(text.mid(start, tab - start).toString());
        start = tab + 1;
    }
    return fields;
}

int legacyLogKind(QStringView line) {
    switch (splitLogFields(line).size()) {
    case 5:
        return 1;
    case 2:
        return 2;
    default:
        return 0;
    }
}

QString trimBlanks(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first).toString();
}

SpaceCut cutAtFirstSpace(QStringView text, qsizetype maxAfter) {
    const qsizetype space = text.indexOf(u' ');
    if (space < 0)
        return {QStringView(), text.left(maxAfter)};
    return {text.left(space), text.mid(space + 1, maxAfter)};
}

std::optional<int> integerText(QStringView text) {
    qsizetype digits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (i != 0 || (c != u'-' && c != u'+'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = digits > 0 ? text.toInt(&ok, 10) : 0;
    return ok ? std::optional<int>(value) : std::nullopt;
}

int parseIntegerText(QStringView text) {
    const std::optional<int> value = integerText(text);
    if (!value)
        throw support::Error(quoted(text) + QStringLiteral(" is not a valid integer value"));
    return *value;
}

double parseNumberText(QStringView text) {
    if (text.isEmpty())
        return 0;
    // One pass checks the form and gathers the digits; every value line has two numbers.
    const bool negative = text[0] == u'-';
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
            digits = 0;
            break;
        }
    }
    if (digits == 0)
        throw support::Error(quoted(text) + QStringLiteral(" is not a valid floating point value"));
    // Up to 15 digits the mantissa and the power of ten are exact doubles, so one division
    // gives the correctly rounded value; longer texts take the general conversion.
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (digits <= 15) {
        const double value = double(mantissa) / kPowersOfTen[fractionDigits];
        return negative ? -value : value;
    }
    return text.toDouble();
}

int parsePositionText(QStringView field, int firstChar) {
    return parseIntegerText(trimBlanks(field.mid(firstChar - 1, 100)));
}

QDateTime parseLogDateTime(QStringView date, QStringView time) {
    QString dateText = date.toString();
    QString timeText = time.toString();
    if (date == u" ") {
        const SpaceCut cut = cutAtFirstSpace(time, 100);
        dateText = trimBlanks(cut.before);
        timeText = trimBlanks(cut.after);
    }
    const QStringView d(dateText);
    const QStringView t(timeText);
    const QDate day(2000 + parseIntegerText(d.mid(0, 2)), parseIntegerText(d.mid(3, 2)),
                    parseIntegerText(d.mid(6, 2)));
    const int hour = parseIntegerText(t.mid(0, 2));
    const int minute = parseIntegerText(t.mid(3, 2));
    const int second = parseIntegerText(t.mid(6, 2));
    if (!day.isValid())
        throw support::Error(quoted(d) + QStringLiteral(" is not a valid date"));
    if (!QTime::isValid(hour, minute, second))
        throw support::Error(quoted(t) + QStringLiteral(" is not a valid time"));
    return makeLogDateTime(day, QTime(hour, minute, second));
}

MeasuredValue splitValueAndUnit(QStringView text, const UnitConversionTable& units) {
    const auto isNumberChar = [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
    };
    qsizetype unitStart = 0;
    while (unitStart < text.size() && isNumberChar(text[unitStart]))
        ++unitStart;
    MeasuredValue result;
    result.value = parseNumberText(text.left(unitStart));
    if (unitStart < text.size()) {
        const QStringView unit = text.mid(unitStart, 100);
        result.unit = units.lookup(unit).value_or(unit.toString());
    }
    return result;
}

QString withDegreeSign(QString unit) {
    return unit.replace(QChar(0x00F8), QChar(0x00B0));
}

LegacyMeasurement parseLegacyMeasurement(QStringView field) {
    const qsizetype percent = field.indexOf(u'%');
    const QStringView before = percent < 0 ? QStringView() : field.left(percent);
    const QStringView after = percent < 0 ? field.left(100) : field.mid(percent + 1, 100);
    QString temperature = trimBlanks(after);
    temperature.chop(2); // the two unit characters, "øC"
    return {parseNumberText(trimBlanks(before)), parseNumberText(temperature)};
}

CombinedMeasurement parseCombinedMeasurement(QStringView field, const UnitConversionTable& units) {
    const QString trimmed = trimBlanks(field);
    const SpaceCut cut = cutAtFirstSpace(trimmed, 100);
    CombinedMeasurement result;
    result.moisture = splitValueAndUnit(trimBlanks(cut.before), units);
    result.temperature = splitValueAndUnit(trimBlanks(cut.after), units);
    result.temperature.unit = withDegreeSign(result.temperature.unit);
    return result;
}

} // namespace importer
