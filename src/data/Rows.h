#pragma once

#include <QDateTime>
#include <QSharedData>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace data {

// The columns of a series row: the columns of MEASUREMENT that the program reads and writes,
// then the aggregates over the series' value rows (computed by the server, never written
// back; the spread of moisture and temperature last: sample standard deviation and range),
// then the calculated industry profile of the series' sensor.
struct Series {
    // clang-format off
    enum Column : int {
        MEASUREMENTID, CAPTION1, CAPTION2, CAPTION3, SENSOR, STARTTIME, ENDTIME, VAL1, MANLOG,
        SORTE, KENNLINIE, SERIENNUMMER, CAPTION4, CAPTION5, CAPTION6,
        AVG1, AVG2, AVG3, AVG4, AVG5, AVG6,
        FIELD1, FIELD2, FIELD3, FIELD4, FIELD5, FIELD6, FIELD7,
        FIELD8, FIELD9, FIELD10, FIELD11, FIELD12, FIELD13, FIELD14,
        CUSTVAL8, CUSTVAL9, CUSTVAL10, CUSTVAL11, CUSTVAL12, CUSTVAL13, CUSTVAL14,
        CUSTOMERID, SUPPLIERID, VERSION, RESULT_GAUGED,
        AVGVAL, MINVAL, MAXVAL, AVGTEMP, AVGBULK, AVGATRO, AVGWEIGHT, AVGCO2, AVGHEKTOLITER,
        AVGTAUPUNKT, AVGLUFTDRUCK, AVGVOC, AVGPOS,
        SDVAL, RANGEVAL, SDTEMP, RANGETEMP,
        BRANCHE,
        ColumnCount
    };
    // clang-format on
    static constexpr int StoredCount = AVGVAL; // columns that exist in MEASUREMENT
    static const std::array<const char*, ColumnCount> names;
};

// The columns of a value row: every column of MEASUREMENTVALUE, then the calculated dew point
// and absolute humidity (empty where they cannot be computed).
struct MValue {
    // clang-format off
    enum Column : int {
        MEASUREMENTID, POS, MDATE, MVAL, MTEMP, UNIT, UNITTEMP,
        WEIGHT, WEIGHTUNIT, BULK, BULKUNIT, ATRO, ATROIUNIT,
        CUSTCAPTION1, CUSTVAL1, CUSTCAPTION2, CUSTVAL2, CUSTCAPTION3, CUSTVAL3,
        CUSTCAPTION4, CUSTVAL4, CUSTCAPTION5, CUSTVAL5, CUSTCAPTION6, CUSTVAL6,
        HEKTOLITERUNIT, HEKTOLITER, BARCODE, TAUPUNKTUNIT, TAUPUNKT, CO2UNIT, CO2,
        LUFTDRUCKUNIT, LUFTDRUCK, VOCUNIT, VOC,
        TAUTEMP, ABSFEUCHTE, // named "tautemp" and "absfeuchte"
        ColumnCount
    };
    // clang-format on
    static constexpr int StoredCount = TAUTEMP;
    static const std::array<const char*, ColumnCount> names;
};

// The columns of CUSTOMER (business partners; CUSTOMERTYPE 1 customer, 2 supplier).
struct Customer {
    // clang-format off
    enum Column : int {
        CUSTOMERID, CUSTOMERNAME, CUSTOMERTYPE, UID, PLZ, CITY, COUNTRY, STREET1, STREET2,
        CONTACTNAME, TELEPHONE, EMAIL, COMMENT1, COMMENT2,
        ColumnCount
    };
    // clang-format on
    static constexpr int StoredCount = ColumnCount;
    static const std::array<const char*, ColumnCount> names;
};

// One row of nullable values addressed by column number (Layout::Column) or by name.
// Values are null (SQL NULL), int, double, QString or QDateTime. Copies share the values until
// one of them changes (a model holds each row in its full and its shown list).
template <typename Layout> class Row {
public:
    static constexpr int ColumnCount = Layout::ColumnCount;
    static constexpr int StoredCount = Layout::StoredCount;

    static QString columnName(int column) { return QString::fromLatin1(Layout::names[column]); }
    // Case-insensitive; -1 for an unknown name.
    static int columnIndex(QStringView name) {
        for (int c = 0; c < ColumnCount; ++c)
            if (name.compare(QLatin1StringView(Layout::names[c]), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }

    const QVariant& value(int column) const { return m_data->values[column]; }
    QVariant value(QStringView name) const {
        const int c = columnIndex(name);
        return c < 0 ? QVariant() : m_data->values[c];
    }
    void setValue(int column, QVariant value) { m_data->values[column] = std::move(value); }
    bool isNull(int column) const { return value(column).isNull(); }

    int toInt(int column) const { return value(column).toInt(); }
    double toDouble(int column) const { return value(column).toDouble(); }
    QString toString(int column) const { return value(column).toString(); }
    QDateTime toDateTime(int column) const { return value(column).toDateTime(); }

    bool operator==(const Row& other) const {
        return m_data == other.m_data || m_data->values == other.m_data->values;
    }

private:
    struct Values : QSharedData {
        std::array<QVariant, ColumnCount> values;
    };
    QSharedDataPointer<Values> m_data{new Values};
};

// How a stored column of MEASUREMENT holds its values: SQL type and, for text, the most
// characters it takes.
struct StoredType {
    enum Kind { Integer, Double, Text, DateTime } kind;
    int length = 0;
};
StoredType seriesColumnType(int column);

// The value a stored series column takes for what a user entered (a number, a text in the
// user's regional format or in plain C form, empty for none): null for an empty entry, nullopt
// when the entry does not fit the column (not a number, too long a text).
std::optional<QVariant> storedSeriesValue(int column, const QVariant& entry);

using SeriesRow = Row<Series>;
using ValueRow = Row<MValue>;
using CustomerRow = Row<Customer>;

// Whether a moisture unit stands for relative humidity of the air ("%rF", "% RH", "%HR", "%UR",
// letter case, blanks and dots aside) rather than for moisture of a material ("%").
bool isRelativeHumidityUnit(const QString& unit);

// Dew point (°C) and absolute humidity (g/m³) from a temperature (°C) and a relative humidity
// (%); nullopt where they cannot be computed.
struct Climate {
    double dewPoint;
    double absoluteHumidity;
};
std::optional<Climate> climateOf(double temperature, double relativeHumidity);

// Fills the calculated columns tautemp and absfeuchte of a value row from MTEMP (°C) and MVAL
// (relative humidity in %), or empties both where the computation fails. MVAL is a relative
// humidity only in a series of the climate profile or under a relative humidity unit; any
// other value row (wood moisture, say) gets neither.
void computeClimate(ValueRow& row, bool climateSeries);

} // namespace data
