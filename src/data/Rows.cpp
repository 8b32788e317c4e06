/*
 * Holds the column-name tables of the three layouts. Entry c names enum column c, and the SQL
 * builders rely on that. The file also classes the stored MEASUREMENT columns by SQL type and uses
 * that class to turn user entries into storable values. Its climate functions compute dew point
 * and absolute humidity from a value row's temperature and relative humidity.
 */
#include "data/Rows.h"

#include <QLocale>

#include <climits>
#include <cmath>

namespace data {

// clang-format off
const std::array<const char*, Series::ColumnCount> Series::names = {
    "MEASUREMENTID", "CAPTION1", "CAPTION2", "CAPTION3", "SENSOR", "STARTTIME", "ENDTIME", "VAL1",
    "MANLOG", "SORTE", "KENNLINIE", "SERIENNUMMER", "CAPTION4", "CAPTION5", "CAPTION6",
    "AVG1", "AVG2", "AVG3", "AVG4", "AVG5", "AVG6",
    "FIELD1", "FIELD2", "FIELD3", "FIELD4", "FIELD5", "FIELD6", "FIELD7",
    "FIELD8", "FIELD9", "FIELD10", "FIELD11", "FIELD12", "FIELD13", "FIELD14",
    "CUSTVAL8", "CUSTVAL9", "CUSTVAL10", "CUSTVAL11", "CUSTVAL12", "CUSTVAL13", "CUSTVAL14",
    "CUSTOMERID", "SUPPLIERID", "VERSION", "RESULT_GAUGED",
    "AVGVAL", "MINVAL", "MAXVAL", "AVGTEMP", "AVGBULK", "AVGATRO", "AVGWEIGHT", "AVGCO2",
    "AVGHEKTOLITER", "AVGTAUPUNKT", "AVGLUFTDRUCK", "AVGVOC", "AVGPOS",
    "SDVAL", "RANGEVAL", "SDTEMP", "RANGETEMP",
    "BRANCHE"};

// The last two names are lower-case and belong to the calculated columns, which never appear in
// SQL.
const std::array<const char*, MValue::ColumnCount> MValue::names = {
    "MEASUREMENTID", "POS", "MDATE", "MVAL", "MTEMP", "UNIT", "UNITTEMP",
    "WEIGHT", "WEIGHTUNIT", "BULK", "BULKUNIT", "ATRO", "ATROIUNIT",
    "CUSTCAPTION1", "CUSTVAL1", "CUSTCAPTION2", "CUSTVAL2", "CUSTCAPTION3", "CUSTVAL3",
    "CUSTCAPTION4", "CUSTVAL4", "CUSTCAPTION5", "CUSTVAL5", "CUSTCAPTION6", "CUSTVAL6",
    "HEKTOLITERUNIT", "HEKTOLITER", "BARCODE", "TAUPUNKTUNIT", "TAUPUNKT", "CO2UNIT", "CO2",
    "LUFTDRUCKUNIT", "LUFTDRUCK", "VOCUNIT", "VOC",
    "tautemp", "absfeuchte"};

const std::array<const char*, Customer::ColumnCount> Customer::names = {
    "CUSTOMERID", "CUSTOMERNAME", "CUSTOMERTYPE", "UID", "PLZ", "CITY", "COUNTRY",
    "STREET1", "STREET2", "CONTACTNAME", "TELEPHONE", "EMAIL", "COMMENT1", "COMMENT2"};
// clang-format on

StoredType seriesColumnType(int column) {
    // Explicit cases come first. Then VAL1, AVG1 to AVG6, CUSTVAL8 to CUSTVAL14 and every column
    // from StoredCount on (aggregates and BRANCHE) are Double, FIELD1 to FIELD14 are 128-character
    // text, and the rest are 32-character text.
    switch (column) {
    case Series::MEASUREMENTID:
    case Series::MANLOG:
    case Series::CUSTOMERID:
    case Series::SUPPLIERID:
    case Series::VERSION:
    case Series::RESULT_GAUGED:
        return {StoredType::Integer};
    case Series::STARTTIME:
    case Series::ENDTIME:
        return {StoredType::DateTime};
    case Series::CAPTION4:
    case Series::CAPTION5:
    case Series::CAPTION6:
        return {StoredType::Text, 255};
    default:
        break;
    }
    if (column == Series::VAL1 || (column >= Series::AVG1 && column <= Series::AVG6) ||
        (column >= Series::CUSTVAL8 && column <= Series::CUSTVAL14) ||
        column >= Series::StoredCount)
        return {StoredType::Double};
    if (column >= Series::FIELD1 && column <= Series::FIELD14)
        return {StoredType::Text, 128};
    // This covers CAPTION1 to CAPTION3, SENSOR, SORTE, KENNLINIE and SERIENNUMMER.
    return {StoredType::Text, 32};
}

namespace {

// A number as entered: in the user's regional format first, then in plain C form.
std::optional<double> enteredNumber(const QString& text) {
    bool ok = false;
    // If the regional format rejects the text, plain C form is tried. Infinities and NaN give
    // nullopt in either case.
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<QVariant> storedSeriesValue(int column, const QVariant& entry) {
    const bool isText = entry.typeId() == QMetaType::QString;
    // Blank text means null for numeric and date columns. For text columns only "" becomes null,
    // below; whitespace-only text is stored as entered.
    if (entry.isNull() || !entry.isValid() || (isText && entry.toString().trimmed().isEmpty() &&
                                               seriesColumnType(column).kind != StoredType::Text))
        return QVariant();
    const StoredType type = seriesColumnType(column);
    switch (type.kind) {
    case StoredType::Integer: {
        const std::optional<double> number =
            isText ? enteredNumber(entry.toString().trimmed())
                   : std::optional<double>(entry.toDouble());
        // Example: "3" gives 3, "2.5" gives nullopt because it is not whole, and 3e9 gives nullopt
        // because it exceeds INT_MAX.
        if (!number || *number != std::trunc(*number) || *number < INT_MIN || *number > INT_MAX)
            return std::nullopt;
        return QVariant(int(*number));
    }
    case StoredType::Double: {
        const std::optional<double> number =
            isText ? enteredNumber(entry.toString().trimmed())
                   : std::optional<double>(entry.toDouble());
        return number ? std::optional<QVariant>(*number) : std::nullopt;
    }
    case StoredType::DateTime:
        // Text entries go through QVariant's own date-time conversion. An unparsable text gives
        // nullopt.
        return entry.toDateTime().isValid() ? std::optional<QVariant>(entry.toDateTime())
                                            : std::nullopt;
    case StoredType::Text: {
        const QString text = entry.toString();
        if (text.isEmpty())
            return QVariant();
        // Length is counted in code points, so a character outside the Basic Multilingual Plane
        // counts once although it takes two QChar.
        return text.toUcs4().size() > type.length ? std::nullopt : std::optional<QVariant>(text);
    }
    }
    // Only reached for a kind outside the enum.
    return std::nullopt;
}

bool isRelativeHumidityUnit(const QString& unit) {
    // Example: "%rF" becomes "rf", "% RH" becomes "rh" and "r.F." becomes "rf"; a bare "%" becomes
    // empty and does not match.
    QString letters = unit.toLower();
    letters.removeIf([](QChar c) { return c == u'%' || c == u'.' || c.isSpace(); });
    // relative humidity, relative Feuchte, humidité / humedad relativa, umidità relativa
    return letters == u"rh" || letters == u"rf" || letters == u"hr" || letters == u"ur";
}

std::optional<Climate> climateOf(double t, double rh) {
    // Magnus formula with the coefficients over water below 51 °C and above.
    const bool low = t < 51;
    const double e0 = low ? 6.112 : 5.95;
    const double a = low ? 17.62 : 16.819;
    const double b = low ? 243.12 : 227.3163;
    // Guards the division in the exponent, reached only at t = -b.
    if (b + t == 0)
        return std::nullopt;
    const double saturation = e0 * std::exp(a * t / (b + t));
    const double vapour = saturation * rh / 100;
    const double absolute = 216.67 * vapour / (273.15 + t);
    // rh of 0 or below, or NaN, fails here before the logarithm.
    if (!(vapour > 0)) // the logarithm needs a positive vapour pressure
        return std::nullopt;
    const double l = std::log(vapour / e0);
    if (a - l == 0)
        return std::nullopt;
    const double dewPoint = b * l / (a - l);
    if (!std::isfinite(absolute) || !std::isfinite(dewPoint))
        return std::nullopt;
    return Climate{dewPoint, absolute};
}

void computeClimate(ValueRow& row, bool climateSeries) {
    // Both columns are cleared first, so a row that no longer qualifies keeps no earlier result.
    row.setValue(MValue::TAUTEMP, {});
    row.setValue(MValue::ABSFEUCHTE, {});
    if (row.isNull(MValue::MTEMP) || row.isNull(MValue::MVAL))
        return;
    // Outside a climate series, only a relative humidity unit on the row qualifies it.
    if (!climateSeries && !isRelativeHumidityUnit(row.toString(MValue::UNIT)))
        return;
    if (const std::optional<Climate> climate =
            climateOf(row.toDouble(MValue::MTEMP), row.toDouble(MValue::MVAL))) {
        row.setValue(MValue::TAUTEMP, climate->dewPoint);
        row.setValue(MValue::ABSFEUCHTE, climate->absoluteHumidity);
    }
}

} // namespace data
