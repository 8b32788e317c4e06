/*
 * Serves one series' value rows to a view and reads them lazily from the MeasurementStore. reload
 * reads the first page and, unless the sort is ascending by POS, the keys of the sort column for
 * every other row. A single-shot timer then runs readRest between events, one page at a time,
 * while fetchMore reads a page when the view reaches the end. m_order maps display rows to rows of
 * m_rows. data() and valueRow() read rows that are held only by a key, up to kShownRows at a time.
 */
#include "app/ValueTableModel.h"

#include "data/MeasurementStore.h"
#include "support/EventLog.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace app {

using data::MValue;

ValueTableModel::ValueTableModel(data::MeasurementStore& store, int measurementId,
                                 const MoistureFormat& moisture, QObject* parent)
    : QAbstractTableModel(parent), m_store(store), m_measurementId(measurementId),
      m_moisture(moisture) {
    // Single-shot, so the timer is restarted only after each page has been shown and other events
    // run between pages.
    m_restReader.setSingleShot(true);
    connect(&m_restReader, &QTimer::timeout, this, &ValueTableModel::readRest);
    reload();
}

void ValueTableModel::setMaterial(const QString& material) {
    if (m_material == material)
        return;
    m_material = material;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ValueTableModel::readPage(int limit) {
    try {
        const data::MeasurementStore::ValuePage page =
            m_store.readValues(m_rows, m_measurementId, m_readUpTo, limit);
        if (page.rows > 0)
            m_readUpTo = page.lastPos;
        // A page shorter than limit means no rows are left: e.g. 320 rows with limit 500 ends the
        // reading, while exactly 500 needs one more page, which comes back empty.
        m_allWhole = page.rows < limit;
    } catch (const support::Error& error) {
        // A lost server: the table stays as it is; the next operation or refresh tells the user.
        support::writeLog(error.text(), false);
        // Counting everything as whole stops the background timer and canFetchMore after a
        // failure.
        m_allWhole = true;
    }
    // Rows read whole are also held; m_allHeld may already be true from readKeys.
    m_allHeld = m_allHeld || m_allWhole;
}

void ValueTableModel::readKeys(int column) {
    // No keys are needed when every row is whole, or when this column's keys are already held by
    // every row not read whole.
    if (m_allWhole || (m_allHeld && m_keyed[size_t(column)]))
        return;
    try {
        m_store.readValueKeys(m_rows, m_measurementId, m_readUpTo, column);
        m_allHeld = true;
        m_keyed.set(size_t(column));
    } catch (const support::Error& error) {
        support::writeLog(error.text(), false);
        m_allWhole = m_allHeld = true;
    }
}

void ValueTableModel::readShown(int displayRow) const {
    QList<int> rows;
    // Only the kShownRows display rows from displayRow on, clamped to the end: e.g. from row 990
    // of 1000 at most 10 are read.
    const int end = std::min(displayRow + kShownRows, int(m_order.size()));
    for (int shown = displayRow; shown < end; ++shown)
        if (!m_rows.isWhole(m_order[shown]))
            rows.append(m_order[shown]);
    try {
        m_store.readValues(m_rows, m_measurementId, rows);
    } catch (const support::Error& error) {
        support::writeLog(error.text(), false);
        // Failed rows count as whole, so data() does not call the store again for each of their
        // cells.
        for (const int row : rows)
            m_rows.markWhole(row);
    }
}

void ValueTableModel::reload() {
    beginResetModel();
    m_rows.clear();
    // The first page then starts before any POS.
    m_readUpTo = std::numeric_limits<int>::min();
    m_allHeld = m_allWhole = false;
    m_keyed.reset();
    readPage(kPageRows);
    // A sort other than ascending POS needs the sort column's key for the rows beyond the first
    // page.
    if (!readsInPosOrder())
        readKeys(detailColumns()[m_sortColumn].field);
    applySort();
    endResetModel();
    if (!m_allWhole)
        m_restReader.start();
}

void ValueTableModel::readRest() {
    if (m_allWhole)
        return;
    showPage(kBackgroundPageRows);
    if (!m_allWhole)
        m_restReader.start();
}

bool ValueTableModel::readsInPosOrder() const {
    // Column -1 means unsorted, which is the POS order the pages read in.
    return m_sortColumn < 0 || (detailColumns()[m_sortColumn].field == MValue::POS &&
                                m_sortOrder == Qt::AscendingOrder);
}

bool ValueTableModel::canFetchMore(const QModelIndex& parent) const {
    // Only the root has rows, and there is nothing more to fetch once every row is held, whole or
    // by a key.
    return !parent.isValid() && !m_allHeld;
}

void ValueTableModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        showPage(kPageRows);
}

void ValueTableModel::showPage(int limit) {
    // The page fills the rows held by a key and appends the others to m_rows first; the view
    // learns of the new ones with m_order.
    const int first = m_rows.size();
    readPage(limit);
    if (m_rows.size() == first)
        return;
    // New rows are appended to the end of the display: e.g. with 500 shown and 500 new rows,
    // display rows 500 to 999 are inserted.
    beginInsertRows({}, int(m_order.size()), int(m_order.size()) + m_rows.size() - first - 1);
    for (int row = first; row < m_rows.size(); ++row)
        m_order.append(row);
    endInsertRows();
}

void ValueTableModel::applySort() {
    // Starts from the identity mapping, which is already POS order.
    m_order.resize(m_rows.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    if (readsInPosOrder())
        return;
    // Null values first, then by value; equal values keep the POS order.
    data::ValueColumns::Order(m_rows, detailColumns()[m_sortColumn].field)
        .sort(m_order, m_sortOrder == Qt::AscendingOrder);
}

void ValueTableModel::sort(int column, Qt::SortOrder order) {
    // A column past the last one means unsorted.
    if (column >= columnCount())
        column = -1;
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // The rows not read yet join those read already (by POS) with their key: every row takes
    // part. The view learns of new rows by the reset; m_order is unchanged until then.
    if (!readsInPosOrder())
        readKeys(detailColumns()[m_sortColumn].field);
    // readKeys may have added rows, so the row count changes and a reset is needed instead of a
    // layout change.
    if (m_rows.size() != m_order.size()) {
        beginResetModel();
        applySort();
        endResetModel();
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are remembered by their row of m_rows and then moved to that row's new
    // display position.
    const QModelIndexList old = persistentIndexList();
    QList<int> rowsOfOld;
    for (const QModelIndex& index : old)
        rowsOfOld.append(m_order[index.row()]);
    applySort();
    QList<int> position(m_order.size());
    // The inverse of m_order: the display row of each row of m_rows.
    for (int row = 0; row < m_order.size(); ++row)
        position[m_order[row]] = row;
    QModelIndexList now;
    for (int i = 0; i < old.size(); ++i)
        now.append(index(position[rowsOfOld[i]], old[i].column()));
    changePersistentIndexList(old, now);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

data::ValueRow ValueTableModel::valueRow(int row) const {
    if (!m_rows.isWhole(m_order[row]))
        readShown(row);
    return m_rows.row(m_order[row]);
}

int ValueTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_order.size());
}

int ValueTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(detailColumns().size());
}

QVariant ValueTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const GridColumn& column = detailColumns()[index.column()];
    if (!m_rows.isWhole(m_order[index.row()]))
        readShown(index.row());
    const QVariant value = m_rows.value(m_order[index.row()], column.field);
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = cellText(column, value);
        // Moisture texts get the material's display rule; empty cells stay empty.
        return column.field == MValue::MVAL && !text.isEmpty() ? m_moisture.apply(text, m_material)
                                                               : text;
    }
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        return isNumeric(column) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return {};
    }
}

QVariant ValueTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return {};
    const GridColumn& column = detailColumns()[section];
    return columnCaption(column, QString::fromLatin1(MValue::names[column.field]));
}

void ValueTableModel::retranslate() {
    // Only the captions depend on the language; signalling every column makes views ask for them
    // again.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

} // namespace app
