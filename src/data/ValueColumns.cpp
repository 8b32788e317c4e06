/*
 * Holds value rows column by column, typed by kindOf, with each column's cells growing only up to
 * its last non-null row. read maps a statement's result columns onto the row chosen by rowFor and
 * computes the climate columns when it can. value and row turn cells back into QVariants. Order
 * ranks a column's cells into one flat key per row for sorting.
 */
#include "data/ValueColumns.h"

#include "data/Firebird.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace data {
namespace {

// Null markers: NaN for numbers and the int64 minimum for integers and times, so a stored integer
// equal to that minimum reads as null. A time is milliseconds counted from Julian day 0, split by
// kMsecsPerDay in value().
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t kNullInteger = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMsecsPerDay = 86400000;

// A column's cells reach up to its last row with a value: rows beyond are null, so a column
// that is empty in every row takes no memory and a row held by a key grows only its key's.
template <typename T> void put(std::vector<T>& cells, int row, bool null, T value, T nullValue) {
    // With 3 cells, putting a value at row 5 resizes to 6 and fills rows 3 and 4 with nullValue;
    // putting null there leaves the vector unchanged.
    if (size_t(row) >= cells.size()) {
        if (null)
            return;
        cells.resize(size_t(row) + 1, nullValue);
    }
    cells[size_t(row)] = null ? nullValue : value;
}

// Rows beyond a column's cells are null, matching what put leaves out.
template <typename T> T cellAt(const std::vector<T>& cells, int row, T nullValue) {
    return size_t(row) < cells.size() ? cells[size_t(row)] : nullValue;
}

// Where a column is among a statement's result columns; -1 when absent.
int indexIn(std::span<const int> columns, int column) {
    const auto at = std::find(columns.begin(), columns.end(), column);
    return at == columns.end() ? -1 : int(at - columns.begin());
}

} // namespace

// MEASUREMENTID and POS are integers, MDATE is a time, the listed unit, caption and barcode
// columns are texts, and every other column, computed ones included, is a number.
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
    m_whole.clear();
    m_size = 0;
}

std::span<const int> ValueColumns::storedColumns() {
    // Built once: 0 to StoredCount - 1, the stored columns in MValue order.
    static const auto columns = [] {
        std::array<int, MValue::StoredCount> columns;
        std::iota(columns.begin(), columns.end(), 0);
        return columns;
    }();
    return columns;
}

std::span<const int> ValueColumns::keyColumns(int column) {
    // POS alone for POS; a computed column (index from StoredCount on) needs MVAL, MTEMP and UNIT
    // so read can compute it; any other stored column needs POS and itself, e.g. {POS, 7} for
    // column 7.
    static const auto keys = [] {
        std::array<std::vector<int>, MValue::ColumnCount> keys;
        for (int c = 0; c < MValue::ColumnCount; ++c)
            keys[size_t(c)] =
                c == MValue::POS ? std::vector<int>{MValue::POS}
                : c >= MValue::StoredCount
                    ? std::vector<int>{MValue::POS, MValue::MVAL, MValue::MTEMP, MValue::UNIT}
                    : std::vector<int>{MValue::POS, c};
        return keys;
    }();
    return keys[size_t(column)];
}

// POS values stay ascending because a new row is only appended above the last one, which
// lower_bound needs. With held POS 1, 2, 5: pos 7 appends row 3, pos 5 finds row 2, pos 3 gives
// -1. m_whole grows with each new row so it stays as long as m_size.
int ValueColumns::rowFor(int pos) {
    const std::vector<std::int64_t>& positions = m_columns[MValue::POS].integers;
    if (m_size == 0 || pos > positions.back()) {
        m_whole.push_back(false);
        return m_size++;
    }
    const auto at = std::lower_bound(positions.begin(), positions.end(), std::int64_t(pos));
    return at != positions.end() && *at == pos ? int(at - positions.begin()) : -1;
}

void ValueColumns::setNumber(int row, int column, bool null, double value) {
    put(m_columns[column].numbers, row, null, value, kNull);
}

// Equal texts share one index into distinct; distinct only grows until clear().
void ValueColumns::setText(int row, int column, bool null, const QString& text) {
    Column& c = m_columns[column];
    int index = -1;
    if (!null) {
        index = c.indexOf.value(text, -1);
        if (index < 0) {
            index = int(c.distinct.size());
            c.distinct.append(text);
            c.indexOf.insert(text, index);
        }
    }
    put(c.texts, row, null, index, -1);
}

void ValueColumns::read(const Statement& statement, std::span<const int> columns,
                        bool climateSeries) {
    // A POS between held rows gives -1 and the whole result row is skipped.
    const int row = rowFor(statement.toInt(indexIn(columns, MValue::POS)));
    if (row < 0)
        return;
    for (int at = 0; at < int(columns.size()); ++at) {
        const int c = columns[size_t(at)];
        // Result position at is column columns[at], so nullness and values are read by position.
        const bool null = statement.isNull(at);
        switch (kindOf(c)) {
        case Kind::Integer:
            // For a null cell the 0 passed is ignored: put stores the null marker instead.
            put(m_columns[c].integers, row, null, std::int64_t(null ? 0 : statement.toInt(at)),
                kNullInteger);
            break;
        case Kind::Time:
            put(m_columns[c].integers, row, null, null ? 0 : statement.toWallClockMsecs(at),
                kNullInteger);
            break;
        case Kind::Number:
            setNumber(row, c, null, null ? 0 : statement.toDouble(at));
            break;
        case Kind::Text:
            setText(row, c, null, null ? QString() : statement.toString(at));
            break;
        }
    }
    // Only the count of columns is compared: a read with StoredCount columns marks the row whole.
    if (columns.size() == size_t(MValue::StoredCount))
        m_whole[size_t(row)] = true;
    const int mval = indexIn(columns, MValue::MVAL);
    const int mtemp = indexIn(columns, MValue::MTEMP);
    const int unit = indexIn(columns, MValue::UNIT);
    // Without all three source columns the computed columns keep what they held.
    if (mval < 0 || mtemp < 0 || unit < 0)
        return;
    // A humidity row with MTEMP and MVAL both present gets computed values; any other row gets
    // nulls written over both columns.
    const bool humidity = climateSeries || isRelativeHumidityUnit(statement.toString(unit));
    const std::optional<Climate> climate =
        !humidity || statement.isNull(mtemp) || statement.isNull(mval)
            ? std::nullopt
            : climateOf(statement.toDouble(mtemp), statement.toDouble(mval));
    setNumber(row, MValue::TAUTEMP, !climate, climate ? climate->dewPoint : 0);
    setNumber(row, MValue::ABSFEUCHTE, !climate, climate ? climate->absoluteHumidity : 0);
}

bool ValueColumns::isNull(int row, int column) const {
    const Column& c = m_columns[column];
    switch (kindOf(column)) {
    case Kind::Integer:
    case Kind::Time:
        return cellAt(c.integers, row, kNullInteger) == kNullInteger;
    case Kind::Number:
        return std::isnan(cellAt(c.numbers, row, kNull));
    case Kind::Text:
        return cellAt(c.texts, row, -1) < 0;
    }
    return true;
}

QVariant ValueColumns::value(int row, int column) const {
    if (isNull(row, column))
        return {};
    const Column& c = m_columns[column];
    switch (kindOf(column)) {
    case Kind::Integer:
        // E.g. msecs = 2460000 × 86400000 + 3600000 gives Julian day 2460000 at 01:00.
        return int(c.integers[size_t(row)]);
    case Kind::Time: {
        const std::int64_t msecs = c.integers[size_t(row)];
        return QDateTime(QDate::fromJulianDay(msecs / kMsecsPerDay),
                         QTime::fromMSecsSinceStartOfDay(int(msecs % kMsecsPerDay)));
    }
    case Kind::Number:
        return c.numbers[size_t(row)];
    case Kind::Text:
        return c.distinct[c.texts[size_t(row)]];
    }
    return {};
}

// Covers every column, the computed ones too.
ValueRow ValueColumns::row(int row) const {
    ValueRow result;
    for (int c = 0; c < MValue::ColumnCount; ++c)
        result.setValue(c, value(row, c));
    return result;
}

ValueColumns::Order::Order(const ValueColumns& columns, int column)
    : m_columns(columns), m_column(column) {
    // Only text columns need ranks; other kinds sort by their stored value.
    if (kindOf(column) != Kind::Text)
        return;
    const QStringList& distinct = columns.m_columns[column].distinct;
    std::vector<int> byText(size_t(distinct.size()));
    std::iota(byText.begin(), byText.end(), 0);
    // Ranks of the distinct texts: for distinct {"b", "a", "c"}, byText becomes {1, 0, 2} and
    // m_textRank {1, 0, 2}, so "a" keys lowest.
    std::sort(byText.begin(), byText.end(),
              [&](int a, int b) { return distinct[a].compare(distinct[b]) < 0; });
    m_textRank.resize(byText.size());
    for (size_t rank = 0; rank < byText.size(); ++rank)
        m_textRank[size_t(byText[rank])] = int(rank);
}

void ValueColumns::Order::sort(QList<int>& rows, bool ascending) const {
    // Keys in ascending order of the column: nulls (and empty columns) lowest.
    const Column& c = m_columns.m_columns[m_column];
    // Keys default to minus infinity, so nulls and rows past a column's cells sort first ascending
    // and last descending. Every entry of rows must be below size(). Times of present-era dates
    // (about 2.1e14 ms) convert to double exactly.
    std::vector<double> keys(size_t(m_columns.size()), -std::numeric_limits<double>::infinity());
    for (int row = 0; row < m_columns.size(); ++row) {
        double& key = keys[size_t(row)];
        switch (kindOf(m_column)) {
        case Kind::Integer:
        case Kind::Time:
            if (const std::int64_t value = cellAt(c.integers, row, kNullInteger);
                value != kNullInteger)
                key = double(value);
            break;
        case Kind::Number:
            if (const double value = cellAt(c.numbers, row, kNull); !std::isnan(value))
                key = value;
            break;
        case Kind::Text:
            if (const int text = cellAt(c.texts, row, -1); text >= 0)
                key = m_textRank[size_t(text)];
            break;
        }
    }
    // Stable sorting keeps the incoming order among equal keys.
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(),
                         [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    else
        std::stable_sort(rows.begin(), rows.end(),
                         [&keys](int a, int b) { return keys[size_t(b)] < keys[size_t(a)]; });
}

} // namespace data
