#pragma once

#include "data/Rows.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace data {

class Statement;

// Value rows held by column with their own types: numbers as doubles, times as wall-clock
// milliseconds, texts as indexes into the distinct texts of their column. A column that is
// empty in every row so far takes no memory. A typical row takes some 60 bytes where a row of
// QVariants takes more than a kilobyte, and rows compare by a column without conversions.
// Rows are held by POS, ascending. A row may be held by the columns of one key alone (for a
// sort over rows not read whole yet) until it is read whole.
class ValueColumns {
public:
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void clear();

    // The stored columns of MEASUREMENTVALUE in MValue order: a row read with them is whole.
    static std::span<const int> storedColumns();
    // What a row must bring to be ordered by a column: POS and the column, for tautemp and
    // absfeuchte what they are computed from.
    static std::span<const int> keyColumns(int column);

    // Takes the current result row of a statement whose result columns are the MValue columns
    // `columns` (POS among them) into the held row of its POS, or appends it when its POS is
    // above every held row's; a row stored meanwhile between held rows is left out (whoever
    // changed the series has the rows read again). tautemp and absfeuchte are computed as
    // computeClimate does where the statement brings MVAL, MTEMP and UNIT.
    void read(const Statement& statement, std::span<const int> columns, bool climateSeries);
    // Whether the row was read with every stored column; a row no longer stored is marked so
    // with what was read of it.
    bool isWhole(int row) const { return m_whole[size_t(row)]; }
    void markWhole(int row) { m_whole[size_t(row)] = true; }
    int pos(int row) const { return int(m_columns[MValue::POS].integers[size_t(row)]); }

    bool isNull(int row, int column) const;
    // As a ValueRow holds it: null, int, double, QString or QDateTime.
    QVariant value(int row, int column) const;
    ValueRow row(int row) const;

    // The column's ascending order, nulls first; texts compare as QString::compare does.
    class Order {
    public:
        Order(const ValueColumns& columns, int column);
        // Sorts row numbers stably by the column: a key per row is taken once, so the
        // comparisons are plain ones on a flat array.
        void sort(QList<int>& rows, bool ascending) const;

    private:
        const ValueColumns& m_columns;
        int m_column;
        std::vector<int> m_textRank; // rank of each distinct text of a text column
    };

private:
    enum class Kind { Integer, Time, Number, Text };
    struct Column {
        std::vector<std::int64_t> integers; // integers and times; each up to its last value
        std::vector<double> numbers;        // NaN for null
        std::vector<int> texts;             // index into distinct, -1 for null
        QStringList distinct;
        QHash<QString, int> indexOf;
    };
    static Kind kindOf(int column);
    int rowFor(int pos); // the held row of a POS, a new last row, or -1
    void setNumber(int row, int column, bool null, double value);
    void setText(int row, int column, bool null, const QString& text);

    std::array<Column, MValue::ColumnCount> m_columns;
    std::vector<bool> m_whole;
    int m_size = 0;
};

} // namespace data
