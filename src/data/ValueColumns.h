#pragma once

#include "data/Rows.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace data {

class Statement;

// Value rows held by column with their own types: numbers as doubles, times as wall-clock
// milliseconds, texts as indexes into the distinct texts of their column. A column that is
// empty in every row so far takes no memory. A typical row takes some 60 bytes where a row of
// QVariants takes more than a kilobyte, and rows compare by a column without conversions.
class ValueColumns {
public:
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void clear();

    // Appends the current result row of a statement that selects the stored columns of
    // MEASUREMENTVALUE in MValue order; tautemp and absfeuchte are computed as computeClimate
    // does.
    void append(const Statement& statement, bool climateSeries);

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
        std::vector<std::int64_t> integers; // integers and times; empty while every row is null
        std::vector<double> numbers;        // NaN for null
        std::vector<int> texts;             // index into distinct, -1 for null
        QStringList distinct;
        QHash<QString, int> indexOf;
    };
    static Kind kindOf(int column);
    void setNumber(int column, bool null, double value);

    std::array<Column, MValue::ColumnCount> m_columns;
    int m_size = 0;
};

} // namespace data
