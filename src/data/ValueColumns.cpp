#include "data/ValueColumns.h"

#include "data/Firebird.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace data {
namespace {

constexpr double kNull = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t kNullInteger = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMsecsPerDay = 86400000;

// A vector that stays empty while every row is null and is filled up to the row once a value
// arrives.
template <typename T> void put(std::vector<T>& cells, int row, bool null, T value, T nullValue) {
    if (null && cells.empty())
        return;
    if (cells.empty())
        cells.assign(size_t(row), nullValue);
    cells.push_back(null ? nullValue : value);
}

} // namespace

ValueColumns::Kind ValueColumns::kindOf(int column) {
    switch (column) {
    case MValue::MEASUREMENTID:
    case MValue::POS:
        return Kind::Integer;
    case MValue::MDATE:
        return Kind::Time;
    case MValue::UNIT:
    case MValue::UNITTEMP:
    case MValue::WEIGHTUNIT:
    case MValue::BULKUNIT:
    case MValue::ATROIUNIT:
    case MValue::CUSTCAPTION1:
    case MValue::CUSTCAPTION2:
    case MValue::CUSTCAPTION3:
    case MValue::CUSTCAPTION4:
    case MValue::CUSTCAPTION5:
    case MValue::CUSTCAPTION6:
    case MValue::HEKTOLITERUNIT:
    case MValue::BARCODE:
    case MValue::TAUPUNKTUNIT:
    case MValue::CO2UNIT:
    case MValue::LUFTDRUCKUNIT:
    case MValue::VOCUNIT:
        return Kind::Text;
    default:
        return Kind::Number;
    }
}

void ValueColumns::clear() {
    m_columns = {};
    m_size = 0;
}

void ValueColumns::setNumber(int column, bool null, double value) {
    put(m_columns[column].numbers, m_size, null, value, kNull);
}

void ValueColumns::append(const Statement& statement, bool climateSeries) {
    for (int c = 0; c < MValue::StoredCount; ++c) {
        Column& column = m_columns[c];
        const bool null = statement.isNull(c);
        switch (kindOf(c)) {
        case Kind::Integer:
            put(column.integers, m_size, null, std::int64_t(null ? 0 : statement.toInt(c)),
                kNullInteger);
            break;
        case Kind::Time:
            put(column.integers, m_size, null, null ? 0 : statement.toWallClockMsecs(c),
                kNullInteger);
            break;
        case Kind::Number:
            setNumber(c, null, null ? 0 : statement.toDouble(c));
            break;
        case Kind::Text: {
            int index = -1;
            if (!null) {
                const QString text = statement.toString(c);
                index = column.indexOf.value(text, -1);
                if (index < 0) {
                    index = int(column.distinct.size());
                    column.distinct.append(text);
                    column.indexOf.insert(text, index);
                }
            }
            put(column.texts, m_size, null, index, -1);
            break;
        }
        }
    }
    const bool humidity =
        climateSeries || isRelativeHumidityUnit(statement.toString(MValue::UNIT));
    const std::optional<Climate> climate =
        !humidity || statement.isNull(MValue::MTEMP) || statement.isNull(MValue::MVAL)
            ? std::nullopt
            : climateOf(statement.toDouble(MValue::MTEMP), statement.toDouble(MValue::MVAL));
    setNumber(MValue::TAUTEMP, !climate, climate ? climate->dewPoint : 0);
    setNumber(MValue::ABSFEUCHTE, !climate, climate ? climate->absoluteHumidity : 0);
    ++m_size;
}

bool ValueColumns::isNull(int row, int column) const {
    const Column& c = m_columns[column];
    switch (kindOf(column)) {
    case Kind::Integer:
    case Kind::Time:
        return c.integers.empty() || c.integers[row] == kNullInteger;
    case Kind::Number:
        return c.numbers.empty() || std::isnan(c.numbers[row]);
    case Kind::Text:
        return c.texts.empty() || c.texts[row] < 0;
    }
    return true;
}

QVariant ValueColumns::value(int row, int column) const {
    if (isNull(row, column))
        return {};
    const Column& c = m_columns[column];
    switch (kindOf(column)) {
    case Kind::Integer:
        return int(c.integers[row]);
    case Kind::Time: {
        const std::int64_t msecs = c.integers[row];
        return QDateTime(QDate::fromJulianDay(msecs / kMsecsPerDay),
                         QTime::fromMSecsSinceStartOfDay(int(msecs % kMsecsPerDay)));
    }
    case Kind::Number:
        return c.numbers[row];
    case Kind::Text:
        return c.distinct[c.texts[row]];
    }
    return {};
}

ValueRow ValueColumns::row(int row) const {
    ValueRow result;
    for (int c = 0; c < MValue::ColumnCount; ++c)
        result.setValue(c, value(row, c));
    return result;
}

ValueColumns::Order::Order(const ValueColumns& columns, int column)
    : m_columns(columns), m_column(column) {
    if (kindOf(column) != Kind::Text)
        return;
    const QStringList& distinct = columns.m_columns[column].distinct;
    std::vector<int> byText(size_t(distinct.size()));
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(),
              [&](int a, int b) { return distinct[a].compare(distinct[b]) < 0; });
    m_textRank.resize(byText.size());
    for (size_t rank = 0; rank < byText.size(); ++rank)
        m_textRank[size_t(byText[rank])] = int(rank);
}

void ValueColumns::Order::sort(QList<int>& rows, bool ascending) const {
    // Keys in ascending order of the column: nulls (and empty columns) lowest.
    const Column& c = m_columns.m_columns[m_column];
    std::vector<double> keys(size_t(m_columns.size()), -std::numeric_limits<double>::infinity());
    for (int row = 0; row < m_columns.size(); ++row) {
        double& key = keys[size_t(row)];
        switch (kindOf(m_column)) {
        case Kind::Integer:
        case Kind::Time:
            if (!c.integers.empty() && c.integers[size_t(row)] != kNullInteger)
                key = double(c.integers[size_t(row)]);
            break;
        case Kind::Number:
            if (!c.numbers.empty() && !std::isnan(c.numbers[size_t(row)]))
                key = c.numbers[size_t(row)];
            break;
        case Kind::Text:
            if (!c.texts.empty() && c.texts[size_t(row)] >= 0)
                key = m_textRank[size_t(c.texts[size_t(row)])];
            break;
        }
    }
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(),
                         [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [&keys](int a, int b) { return keys[size_t(b)] < keys[size_t(a)]; });
}

} // namespace data
