#pragma once

#include "app/GridColumns.h"
#include "series/SeriesFilter.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QHash>

namespace data {
class CustomerModel;
class SeriesModel;
} // namespace data

namespace app {

class GridView;

// The series of the series model as the master view shows them: one top-level row per series
// with an expander column, then the master view's columns as display texts, sorted by the value
// of one column (texts as shown), and under each series one child row that hosts its value table.
//
// The child of a series is identified by the series id, so it keeps its identity (and the view
// keeps the table it hosts) while its series row moves, is sorted or has neighbours inserted.
// Changes of the series model arrive row by row and are applied in place; nothing is reloaded.
// The quick filter limits the rows to the series it accepts; a series being edited stays
// listed until its edit ends.
class SeriesTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int SeriesIdRole = Qt::UserRole + 1;
    // Column 0 holds the expand button; column c > 0 is masterColumns()[c - 1].
    static constexpr int kFirstColumn = 1;

    explicit SeriesTreeModel(QObject* parent = nullptr);

    void setSource(data::SeriesModel* source);
    data::SeriesModel* source() const { return m_source; }
    // Business partners for the lookup columns CUSTOMERID and SUPPLIERID.
    void setPartners(const data::CustomerModel* customers, const data::CustomerModel* suppliers);
    // The view whose read-only flags decide which columns can be edited.
    void setColumnLock(const GridView* view) { m_lock = view; }

    int seriesIdAt(int row) const;
    int rowOfSeries(int measurementId) const; // -1 when it is not listed
    int sourceRow(int row) const { return m_order[row]; }
    bool isDetailHost(const QModelIndex& index) const;
    QModelIndex detailHost(int row) const { return index(0, 0, index(row, 0)); }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    QString displayText(int row, int column) const;

    // Lists only the series the filter accepts (every series of the source for an empty one).
    void setFilter(const series::SeriesFilter& filter);
    const series::SeriesFilter& filter() const { return m_filter; }

    // Captions follow the interface language.
    void retranslate();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString textOf(int sourceRow, int column) const;
    bool accepted(int sourceRow) const;
    void insertListed(int sourceRow);
    void removeListed(int row);
    // Lists the rows the filter accepts again, in the sort order (a model reset).
    void relist();
    bool sortsByText() const;
    double sortValue(int sourceRow) const;
    bool before(int sourceA, int sourceB) const;
    int insertPosition(int sourceRow) const;
    void rebuildPositions();
    QList<int> sortedOrder() const;

    void sourceReset();
    void sourceRowsInserted(int first, int last);
    void sourceRowsAboutToBeRemoved(int first, int last);
    void sourceRowsRemoved(int first, int last);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void keepSorted(int row);
    void partnersChanged();

    const QList<GridColumn>& m_columns;
    data::SeriesModel* m_source = nullptr;
    const data::CustomerModel* m_customers = nullptr;
    const data::CustomerModel* m_suppliers = nullptr;
    QHash<int, QString> m_partnerNames; // CUSTOMERID → CUSTOMERNAME, customers and suppliers
    const GridView* m_lock = nullptr;
    QList<int> m_order;    // display row → source row
    QList<int> m_position; // source row → display row, -1 while not listed
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QCollator m_collator;
    series::SeriesFilter m_filter;
};

} // namespace app
