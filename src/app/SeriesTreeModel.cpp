/*
 * Shows the rows of a SeriesModel as a two-level tree. m_order maps display rows to the source
 * rows the filter accepts, sorted by one column, and m_position is its reverse; it is rebuilt
 * after every change to m_order. Source inserts, removals and data changes become single-row
 * insert, remove, move and dataChanged signals. Resets, filter changes and partner changes re-list
 * every row. A top-level index carries internal id 0, and its one child carries the series id, so
 * parent() can find the child's row again through rowOfSeries after any reordering.
 */
#include "app/SeriesTreeModel.h"

#include "app/GridView.h"
#include "data/SeriesModel.h"
#include "data/ValueModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace app {

using data::Series;

SeriesTreeModel::SeriesTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_columns(masterColumns()) {}

// Setting the same source again does nothing, not even a reset. All connections from the old
// source to this model are dropped before the new one is wired.
void SeriesTreeModel::setSource(data::SeriesModel* source) {
    if (m_source == source)
        return;
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        // Together with sourceReset, which calls endResetModel, this brackets the source's reset,
        // so both signals are needed as a pair.
        connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this,
                &SeriesTreeModel::beginResetModel);
        connect(m_source, &QAbstractItemModel::modelReset, this, &SeriesTreeModel::sourceReset);
        connect(
            m_source, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { sourceRowsInserted(first, last); });
        connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    sourceRowsAboutToBeRemoved(first, last);
                });
        connect(
            m_source, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { sourceRowsRemoved(first, last); });
        connect(m_source, &QAbstractItemModel::dataChanged, this,
                &SeriesTreeModel::sourceDataChanged);
        // An edited row keeps its place while it is edited and takes its place in the sort
        // order when the edit ends, or leaves the list when the filter no longer takes it.
        for (auto ended : {&data::SeriesModel::afterPost, &data::SeriesModel::afterCancel})
            connect(m_source, ended, this, [this](int sourceRow) {
                // m_position.value gives -1 for a source row outside its size, so rows that are
                // not listed are left alone.
                if (const int row = m_position.value(sourceRow, -1); row >= 0) {
                    if (accepted(sourceRow))
                        keepSorted(row);
                    else
                        removeListed(row);
                }
            });
    }
    m_order = sortedOrder();
    rebuildPositions();
    endResetModel();
}

void SeriesTreeModel::setPartners(const data::CustomerModel* customers,
                                  const data::CustomerModel* suppliers) {
    // Names are read again after a reset of either partner model.
    for (const data::CustomerModel* partners : {customers, suppliers})
        if (partners)
            connect(partners, &QAbstractItemModel::modelReset, this,
                    &SeriesTreeModel::partnersChanged);
    m_customers = customers;
    m_suppliers = suppliers;
    partnersChanged();
}

void SeriesTreeModel::partnersChanged() {
    m_partnerNames.clear();
    for (const data::CustomerModel* partners : {m_customers, m_suppliers})
        for (const data::CustomerRow& row :
             partners ? partners->rows() : QList<data::CustomerRow>())
            m_partnerNames.insert(row.toInt(data::Customer::CUSTOMERID),
                                  row.toString(data::Customer::CUSTOMERNAME));
    // With a filter in force the names decide which rows match, so the list is rebuilt. Otherwise
    // only lookup texts change, and every cell is repainted.
    if (!m_filter.isEmpty() && m_source) // the names the filter looks into changed
        relist();
    else if (!m_order.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void SeriesTreeModel::setFilter(const series::SeriesFilter& filter) {
    // An equal filter causes no model reset.
    if (filter == m_filter)
        return;
    m_filter = filter;
    relist();
}

void SeriesTreeModel::relist() {
    beginResetModel();
    m_order = sortedOrder();
    rebuildPositions();
    endResetModel();
}

bool SeriesTreeModel::accepted(int sourceRow) const {
    // An empty filter accepts every row without reading the source row.
    if (m_filter.isEmpty())
        return true;
    const data::SeriesRow& row = m_source->row(sourceRow);
    // A null partner id and an id missing from m_partnerNames both give an empty name.
    const auto partner = [&](int column) {
        const QVariant& id = row.value(column);
        return id.isNull() ? QString() : m_partnerNames.value(id.toInt());
    };
    return m_filter.accepts(row, partner(Series::CUSTOMERID), partner(Series::SUPPLIERID));
}

int SeriesTreeModel::seriesIdAt(int row) const {
    // row must be a listed row below rowCount(); this is not checked.
    return m_source->row(m_order[row]).toInt(Series::MEASUREMENTID);
}

int SeriesTreeModel::rowOfSeries(int measurementId) const {
    if (!m_source)
        return -1;
    // Gives -1 without a source, for a negative source row, or for a series the filter hides
    // (m_position -1).
    const int source = m_source->rowOfId(measurementId);
    return source < 0 || source >= m_position.size() ? -1 : m_position[source];
}

bool SeriesTreeModel::isDetailHost(const QModelIndex& index) const {
    // Top-level indexes are created with internal id 0 and detail hosts with their series id, so a
    // non-zero id marks a detail host.
    return index.isValid() && index.internalId() != 0;
}

QString SeriesTreeModel::textOf(int sourceRow, int column) const {
    // column counts the expander column, which has no text. Lookup columns show the partner name
    // for the stored id; every other kind goes through cellText.
    if (column < kFirstColumn)
        return {};
    const GridColumn& c = m_columns[column - kFirstColumn];
    const QVariant& value = m_source->row(sourceRow).value(c.field);
    if (c.kind == CellKind::Lookup)
        return value.isNull() ? QString() : m_partnerNames.value(value.toInt());
    return cellText(c, value);
}

QString SeriesTreeModel::displayText(int row, int column) const {
    return textOf(m_order[row], column);
}

bool SeriesTreeModel::sortsByText() const {
    // Needs m_sortColumn ≥ kFirstColumn. sort() turns every smaller column into -1, and callers
    // check for -1 first.
    const CellKind kind = m_columns[m_sortColumn - kFirstColumn].kind;
    return kind == CellKind::Text || kind == CellKind::Lookup || kind == CellKind::LogKind;
}

// The value a row sorts by in a column of numbers, dates or times; NaN for null (first).
double SeriesTreeModel::sortValue(int sourceRow) const {
    const QVariant& value =
        m_source->row(sourceRow).value(m_columns[m_sortColumn - kFirstColumn].field);
    if (value.isNull() || !value.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    if (value.typeId() == QMetaType::QDateTime)
        return double(value.toDateTime().toMSecsSinceEpoch());
    return value.toDouble();
}

namespace {

// Ascending order of sort values: null (NaN) first.
int compareValues(double a, double b) {
    // With a = NaN and b = 5 this gives int(false) − int(true) = −1, so the null comes first. Two
    // NaNs compare equal.
    if (std::isnan(a) || std::isnan(b))
        return int(!std::isnan(a)) - int(!std::isnan(b));
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// Rows compare by the value of the sort column (numbers, dates and times as such, texts as
// shown, by the user's collation); equal values keep the series order.
bool SeriesTreeModel::before(int sourceA, int sourceB) const {
    if (m_sortColumn >= 0) {
        const int c = sortsByText() ? m_collator.compare(textOf(sourceA, m_sortColumn),
                                                         textOf(sourceB, m_sortColumn))
                                    : compareValues(sortValue(sourceA), sortValue(sourceB));
        if (c != 0)
            return m_sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    // Ties fall back to the source row in both directions, so two distinct rows are never equal.
    // This matches the stable sort in sortedOrder and gives insertPosition and keepSorted one
    // exact place.
    return sourceA < sourceB;
}

QList<int> SeriesTreeModel::sortedOrder() const {
    const int count = m_source ? m_source->rowCount() : 0;
    QList<int> order;
    order.reserve(count);
    // The filter is applied first, so only accepted rows get keys and are sorted.
    for (int r = 0; r < count; ++r)
        if (accepted(r))
            order.append(r);
    if (m_sortColumn < 0 || order.size() < 2)
        return order;
    // Keys by place in the listed order; equal keys keep the series order.
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    // The sort moves indexes into order. Each row's key is computed once, not once per comparison,
    // and collator sort keys avoid collating the texts again on every compare. Places start in
    // source order, so stable_sort keeps equal keys in ascending source order in both directions.
    std::vector<int> places(order.size());
    std::iota(places.begin(), places.end(), 0);
    const auto sortBy = [&](const auto& keys) {
        std::stable_sort(places.begin(), places.end(), [&](int a, int b) {
            const int c = keys.compare(a, b);
            return ascending ? c < 0 : c > 0;
        });
    };
    if (sortsByText()) {
        struct {
            std::vector<QCollatorSortKey> keys;
            int compare(int a, int b) const { return keys[a].compare(keys[b]); }
        } texts;
        texts.keys.reserve(order.size());
        for (int source : order)
            texts.keys.push_back(m_collator.sortKey(textOf(source, m_sortColumn)));
        sortBy(texts);
    } else {
        struct {
            std::vector<double> keys;
            int compare(int a, int b) const { return compareValues(keys[a], keys[b]); }
        } values;
        values.keys.reserve(order.size());
        for (int source : order)
            values.keys.push_back(sortValue(source));
        sortBy(values);
    }
    QList<int> sorted;
    sorted.reserve(order.size());
    for (int place : places)
        sorted.append(order[place]);
    return sorted;
}

int SeriesTreeModel::insertPosition(int sourceRow) const {
    // m_order must already be sorted by before(). partition_point then finds, by binary search,
    // the first listed row that does not come before sourceRow. Sorted values 1, 4, 9 and a new
    // row of value 5 give position 2.
    const auto it = std::partition_point(m_order.begin(), m_order.end(),
                                         [&](int listed) { return before(listed, sourceRow); });
    return int(it - m_order.begin());
}

void SeriesTreeModel::rebuildPositions() {
    // Sized to the source's row count, with -1 for rows not listed. It must run after every change
    // of m_order, because every lookup by source row reads it.
    m_position.fill(-1, m_source ? m_source->rowCount() : 0);
    for (int row = 0; row < m_order.size(); ++row)
        if (m_order[row] < m_position.size())
            m_position[m_order[row]] = row;
}

void SeriesTreeModel::sourceReset() {
    // beginResetModel was already called on modelAboutToBeReset.
    m_order = sortedOrder();
    rebuildPositions();
    endResetModel();
}

void SeriesTreeModel::sourceRowsInserted(int first, int last) {
    const int count = last - first + 1;
    // Source rows from first on moved down by count, so listed indexes are shifted before anything
    // reads them: inserting rows 3..4 turns a listed source 5 into 7. Then each new row the filter
    // accepts goes into its sorted place, one at a time.
    for (int& source : m_order)
        if (source >= first)
            source += count;
    rebuildPositions();
    for (int source = first; source <= last; ++source)
        if (accepted(source))
            insertListed(source);
}

void SeriesTreeModel::insertListed(int sourceRow) {
    const int row = insertPosition(sourceRow);
    beginInsertRows({}, row, row);
    m_order.insert(row, sourceRow);
    rebuildPositions();
    endInsertRows();
}

void SeriesTreeModel::removeListed(int row) {
    beginRemoveRows({}, row, row);
    m_order.removeAt(row);
    rebuildPositions();
    endRemoveRows();
}

void SeriesTreeModel::sourceRowsAboutToBeRemoved(int first, int last) {
    // Runs while the source still holds the rows, so each listed one leaves the view before its
    // data is gone. Indexes shift only afterwards, in sourceRowsRemoved.
    for (int source = last; source >= first; --source) {
        if (const int row = m_position.value(source, -1); row >= 0)
            removeListed(row);
    }
}

void SeriesTreeModel::sourceRowsRemoved(int first, int last) {
    const int count = last - first + 1;
    // The removed rows are no longer listed, so only rows after last move up by count: removing
    // 2..3 turns source 6 into 4.
    for (int& source : m_order)
        if (source > last)
            source -= count;
    rebuildPositions();
}

void SeriesTreeModel::sourceDataChanged(const QModelIndex& topLeft,
                                        const QModelIndex& bottomRight) {
    for (int source = topLeft.row(); source <= bottomRight.row(); ++source) {
        const int row = m_position.value(source, -1);
        // A row under edit is repainted but is not moved or dropped until afterPost or
        // afterCancel.
        const bool editing = source == m_source->editingRow();
        if (row < 0) { // a change (from another workstation) may let the filter take it
            if (accepted(source))
                insertListed(source);
            continue;
        }
        // Every column of the row is repainted, whatever range changed in the source.
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        if (editing)
            continue;
        if (accepted(source))
            keepSorted(row);
        else
            removeListed(row);
    }
}

// Moves a changed row to its place in the sort order.
void SeriesTreeModel::keepSorted(int row) {
    // Both neighbours are checked first, so a change that keeps the order moves nothing.
    const int source = m_order[row];
    const bool fits = (row == 0 || before(m_order[row - 1], source)) &&
                      (row == m_order.size() - 1 || before(source, m_order[row + 1]));
    if (fits)
        return;
    // The place is searched among the other rows, since the row itself is out of order and would
    // break the binary search.
    QList<int> others = m_order;
    others.removeAt(row);
    const auto it = std::partition_point(others.begin(), others.end(),
                                         [&](int listed) { return before(listed, source); });
    const int target = int(it - others.begin());
    if (target == row)
        return;
    // beginMoveRows counts the destination in the list before the move, so a move down needs
    // target + 1: row 1 going to place 3 among the others is announced as destination 4.
    beginMoveRows({}, row, row, {}, target > row ? target + 1 : target);
    m_order = others;
    m_order.insert(target, source);
    rebuildPositions();
    endMoveRows();
}

void SeriesTreeModel::sort(int column, Qt::SortOrder order) {
    // Columns past the end are ignored. The expander column and negative values set -1, which
    // lists rows in series order.
    if (column >= columnCount())
        return;
    if (column < kFirstColumn)
        column = -1;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_sortColumn = column;
    m_sortOrder = order;
    // Persistent indexes are carried over through their source rows, which stay fixed while
    // display rows change.
    const QModelIndexList old = persistentIndexList();
    QList<int> sourceOfPersistent;
    for (const QModelIndex& index : old)
        sourceOfPersistent.append(isDetailHost(index) ? -1 : m_order[index.row()]);
    m_order = sortedOrder();
    rebuildPositions();
    QModelIndexList after;
    // A detail host index keeps row 0 and its series id, and parent() finds its top-level row
    // again from that id.
    for (int i = 0; i < old.size(); ++i)
        after.append(sourceOfPersistent[i] < 0
                         ? old[i] // a detail host follows its series by itself
                         : index(m_position[sourceOfPersistent[i]], old[i].column()));
    changePersistentIndexList(old, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SeriesTreeModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QModelIndex SeriesTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Each listed series has exactly one child, row 0, with the series id as internal id. Detail
    // hosts have no children.
    if (column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row >= 0 && row < m_order.size() ? createIndex(row, column, quintptr(0))
                                                : QModelIndex();
    if (isDetailHost(parent) || row != 0 || parent.row() >= m_order.size())
        return {};
    return createIndex(0, column, quintptr(seriesIdAt(parent.row())));
}

QModelIndex SeriesTreeModel::parent(const QModelIndex& child) const {
    if (!isDetailHost(child))
        return {};
    // A series that is no longer listed gives its detail host no parent.
    const int row = rowOfSeries(int(child.internalId()));
    return row < 0 ? QModelIndex() : createIndex(row, 0, quintptr(0));
}

int SeriesTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_order.size());
    // Only column 0 of a top-level row has a child, the detail host.
    return isDetailHost(parent) || parent.column() != 0 ? 0 : 1;
}

int SeriesTreeModel::columnCount(const QModelIndex&) const {
    return kFirstColumn + int(m_columns.size());
}

bool SeriesTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant SeriesTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // A detail host answers only SeriesIdRole, taken from its internal id.
    if (isDetailHost(index))
        return role == SeriesIdRole ? QVariant(int(index.internalId())) : QVariant();
    const int source = m_order[index.row()];
    // SeriesIdRole works in every column, the expander column included.
    if (role == SeriesIdRole)
        return m_source->row(source).toInt(Series::MEASUREMENTID);
    if (index.column() < kFirstColumn)
        return {};
    const GridColumn& column = m_columns[index.column() - kFirstColumn];
    switch (role) {
    case Qt::DisplayRole:
        return textOf(source, index.column());
    case Qt::EditRole:
        return m_source->row(source).value(column.field);
    case Qt::TextAlignmentRole:
        return isNumeric(column) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return {};
    }
}

bool SeriesTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // flags() never makes the expander column or a detail host editable, so the m_columns lookup
    // below runs only for a data column.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int field = m_columns[index.column() - kFirstColumn].field;
    return m_source->setData(m_source->index(m_order[index.row()], field), value, role);
}

QVariant SeriesTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < kFirstColumn || section >= columnCount())
        return {};
    const GridColumn& column = m_columns[section - kFirstColumn];
    // Captions come from columnCaption, given the field's name from Series::names.
    if (role == Qt::DisplayRole)
        return columnCaption(column, QString::fromLatin1(Series::names[column.field]));
    return {};
}

Qt::ItemFlags SeriesTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isDetailHost(index))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() < kFirstColumn)
        return f;
    const int column = index.column() - kFirstColumn;
    const int field = m_columns[column].field;
    // The lock is asked by index into m_columns, not by view column. A cell is editable only when
    // both the lock and the source allow it.
    const bool unlocked = !m_lock || !m_lock->isReadOnly(column);
    if (unlocked &&
        (m_source->flags(m_source->index(m_order[index.row()], field)) & Qt::ItemIsEditable))
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace app
