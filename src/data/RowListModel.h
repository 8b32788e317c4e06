/*
 * Subclasses change the rows only through the protected helpers. Each helper wraps its change in
 * the matching Qt begin/end calls, or emits dataChanged, so attached views stay in step. Outside
 * code sees the list read-only through rows() and row().
 */
#pragma once

#include "data/Rows.h"

#include <QAbstractTableModel>
#include <QList>

namespace data {

// A read-only table model over a list of rows: one column per layout column, headed by the
// column name; display and edit roles give the raw value (formatting is the view's business).
template <typename Layout> class RowListModel : public QAbstractTableModel {
public:
    using RowType = Row<Layout>;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        // The table is flat: under a valid parent there are no rows or columns.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : Layout::ColumnCount;
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return m_rows[index.row()].value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override {
        // The bounds check matters because columnName indexes the names array without one.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= Layout::ColumnCount)
            return {};
        return RowType::columnName(section);
    }

    const QList<RowType>& rows() const { return m_rows; }
    // r must lie in 0..rowCount()-1; there is no check.
    const RowType& row(int r) const { return m_rows[r]; }

protected:
    // Swaps the whole list inside a model reset, so views drop their selections and indexes.
    void resetRows(QList<RowType> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    void replaceRow(int r, RowType row) {
        m_rows[r] = std::move(row);
        // Reports the whole row as changed, from column 0 to the last layout column.
        emit dataChanged(index(r, 0), index(r, Layout::ColumnCount - 1));
    }
    // r may equal rowCount(), which appends the row.
    void insertRowAt(int r, RowType row) {
        beginInsertRows({}, r, r);
        m_rows.insert(r, std::move(row));
        endInsertRows();
    }
    void removeRowAt(int r) {
        beginRemoveRows({}, r, r);
        m_rows.removeAt(r);
        endRemoveRows();
    }

private:
    QList<RowType> m_rows;
};

} // namespace data
