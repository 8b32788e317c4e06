#pragma once

#include "app/GridColumns.h"
#include "data/ValueColumns.h"

#include <QAbstractTableModel>
#include <QTimer>

namespace data {
class MeasurementStore;
}

namespace app {

// The value rows of one series as the detail view shows them: the detail view's columns as
// display texts (moisture by the series' calibration curve), sortable by any column's value.
// Rows are read page by page, by POS, as the table scrolls towards them, so a series of
// 100,000 values shows its first rows at once; the rest is read between events, page by page,
// so that sorting by another column finds them in memory (before that, sorting reads them all
// at once). They are held by typed column (ValueColumns), so sorting compares plain numbers.
class ValueTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 500;
    static constexpr int kBackgroundPageRows = 2000;

    ValueTableModel(data::MeasurementStore& store, int measurementId,
                    const MoistureFormat& moisture, QObject* parent = nullptr);

    int measurementId() const { return m_measurementId; }
    // The calibration curve (SORTE) of the series, for the moisture display rule.
    void setMaterial(const QString& material);
    // Reads the first page again.
    void reload();
    data::ValueRow valueRow(int row) const { return m_rows.row(m_order[row]); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void retranslate();

private:
    int readPage(int limit); // appends to m_rows, returns how many rows came
    void showPage(int limit); // reads a page and shows its rows
    void readRest();          // one page between events, until every row is read
    bool readsInPosOrder() const;
    void applySort();

    data::MeasurementStore& m_store;
    int m_measurementId;
    const MoistureFormat& m_moisture;
    QString m_material;
    data::ValueColumns m_rows; // by POS
    bool m_complete = false;
    QTimer m_restReader;
    QList<int> m_order; // display row → row of m_rows
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace app
