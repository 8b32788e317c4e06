#pragma once

#include "app/GridColumns.h"
#include "data/ValueColumns.h"

#include <QAbstractTableModel>
#include <QTimer>

#include <bitset>

namespace data {
class MeasurementStore;
}

namespace app {

// The value rows of one series as the detail view shows them: the detail view's columns as
// display texts (moisture by the series' calibration curve), sortable by any column's value.
// Rows are read whole page by page, by POS, as the table scrolls towards them, so a series of
// 100,000 values shows its first rows at once; the rest is read between events, page by page.
// Sorting by another column before that reads only what the order needs of the rows not read
// yet (their key, ValueColumns::keyColumns); such a row is read whole when it is first shown.
// They are held by typed column (ValueColumns), so sorting compares plain numbers.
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
    data::ValueRow valueRow(int row) const;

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
    static constexpr int kShownRows = 64; // rows read whole at once when shown before their page

    void readPage(int limit);             // the next page of whole rows
    void showPage(int limit);             // reads a page and shows its new rows
    void readRest();                      // one page between events, until every row is whole
    void readKeys(int column);            // the key of the column of every row not read whole
    void readShown(int displayRow) const; // whole rows from there on, where not read yet
    bool readsInPosOrder() const;
    void applySort();

    data::MeasurementStore& m_store;
    int m_measurementId;
    const MoistureFormat& m_moisture;
    QString m_material;
    mutable data::ValueColumns m_rows; // by POS; rows known by a key are read when shown
    int m_readUpTo = 0;                // POS up to which the pages have read every row whole
    bool m_allHeld = false;            // every row of the series is held, whole or by a key
    bool m_allWhole = false;           // every row is read whole
    std::bitset<data::MValue::ColumnCount> m_keyed; // keys held by every row not read whole
    QTimer m_restReader;
    QList<int> m_order; // display row → row of m_rows
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace app
