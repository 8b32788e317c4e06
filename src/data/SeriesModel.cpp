/*
 * Keeps every loaded series in m_all and the model's visible rows as the subset the profile filter
 * accepts, both ordered by MEASUREMENTID, so either list is searched by binary search through
 * lowerBound and holds. open fills m_all and rebuilds the visible rows in one reset. Later changes
 * (refreshSeries, loadNewSeries, setAggregates, post) pass through store, which inserts, replaces
 * or removes the single visible row, and forget takes a series out of both lists. Commits made
 * elsewhere arrive through m_versions.scan in applyChanges. An edit keeps its pending values in
 * m_all and the row as it began in m_beforeEdit; post locks and compares before writing, and
 * cancel restores.
 */
#include "data/SeriesModel.h"

#include "data/MeasurementStore.h"
#include "data/SeriesAggregates.h"
#include "support/EventLog.h"

#include <algorithm>
#include <utility>

namespace data {
namespace {

int idOf(const SeriesRow& row) {
    return row.toInt(Series::MEASUREMENTID);
}

// Position of the first row whose id is not below the given one (rows are ordered by id).
qsizetype lowerBound(const QList<SeriesRow>& rows, int measurementId) {
    // std::lower_bound needs m_all and the visible rows ascending by id; store inserts at this
    // position, which keeps that order. Example: ids 3, 7, 9 and id 8 give position 2 (the row
    // with id 9), so holds is false and an insert there keeps 3, 7, 8, 9.
    const auto it = std::lower_bound(rows.begin(), rows.end(), measurementId,
                                     [](const SeriesRow& row, int id) { return idOf(row) < id; });
    return it - rows.begin();
}

bool holds(const QList<SeriesRow>& rows, qsizetype at, int measurementId) {
    // The size test comes first, because an id above every row gives a position equal to the size.
    return at < rows.size() && idOf(rows[at]) == measurementId;
}

bool lacksAggregates(const SeriesRow& row) {
    // A null AVGPOS marks aggregates not computed yet, which is not the same as having no value
    // rows.
    return row.isNull(Series::AVGPOS);
}

// Known to have no value rows: such a series is not listed.
bool hasNoValues(const SeriesRow& row) {
    // Only known aggregates with AVGPOS 0 mean an empty series; a null AVGPOS keeps the series
    // listed until its aggregates are set.
    return !lacksAggregates(row) && row.toInt(Series::AVGPOS) == 0;
}

// Equal as stored: an editor may hand a number over as text.
bool sameValue(const QVariant& a, const QVariant& b) {
    // Through toString, an integer 5 and the text "5" compare equal; a null value equals only
    // another null.
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}

} // namespace

SeriesModel::SeriesModel(MeasurementStore& store, QObject* parent)
    : RowListModel<Series>(parent), m_store(store), m_versions(store.connection()) {}

void SeriesModel::open() {
    m_editId = 0;
    m_profiles = SensorProfiles();
    // The versions before the rows: a change committed in between is read again later.
    m_versions.read();
    QList<SeriesRow> rows = m_store.seriesList();
    // The rows come ordered by id, so the last holds the highest one. It is taken before empty
    // series are skipped, so loadNewSeries does not fetch those again.
    m_highWater = rows.isEmpty() ? 0 : idOf(rows.last());
    m_all.clear();
    m_all.reserve(rows.size());
    for (SeriesRow& row : rows)
        if (!hasNoValues(row)) {
            // Done before the filter runs, because accepts reads the BRANCHE written here.
            classify(row);
            m_all.append(std::move(row));
        }
    m_open = true;
    applyFilter();
    // Runs after the rows are shown, so a handler of aggregatesMissing finds them listed.
    announceMissingAggregates();
}

void SeriesModel::close() {
    m_open = false;
    m_editId = 0;
    m_all.clear();
    m_versions.clear();
    m_highWater = 0;
    resetRows({});
}

void SeriesModel::setFiltered(bool on) {
    if (m_filtered == on)
        return;
    m_filtered = on;
    applyFilter();
}

void SeriesModel::setProfile(int profile) {
    if (m_profile == profile)
        return;
    m_profile = profile;
    if (m_filtered) // unfiltered, the rows do not depend on the profile
        applyFilter();
}

bool SeriesModel::accepts(const SeriesRow& row) const {
    return !m_filtered || row.toInt(Series::BRANCHE) == m_profile;
}

void SeriesModel::classify(SeriesRow& row) const {
    // BRANCHE is worked out from the sensor each time a row is stored, so a changed sensor moves
    // the series to another profile.
    row.setValue(Series::BRANCHE, m_profiles.profileOf(row.toString(Series::SENSOR)));
}

void SeriesModel::applyFilter() {
    QList<SeriesRow> visible;
    for (const SeriesRow& row : std::as_const(m_all))
        if (accepts(row))
            visible.append(row);
    // The visible rows are rebuilt whole, in m_all's order, so their order by id also holds.
    resetRows(std::move(visible));
}

void SeriesModel::store(SeriesRow row) {
    classify(row);
    const int id = idOf(row);
    const qsizetype at = lowerBound(m_all, id);
    if (holds(m_all, at, id))
        m_all[at] = row;
    else
        m_all.insert(at, row);

    // The visible position is found separately, since filtered-out series are missing there.
    // Example: m_all 3, 7, 9, shown 3, 9; id 7, now accepted, goes in at position 1.
    const qsizetype shown = lowerBound(rows(), id);
    const bool isShown = holds(rows(), shown, id);
    if (accepts(row)) {
        if (isShown)
            replaceRow(int(shown), std::move(row));
        else
            insertRowAt(int(shown), std::move(row));
    } else if (isShown) {
        removeRowAt(int(shown));
    }
}

void SeriesModel::forget(int measurementId) {
    const qsizetype at = lowerBound(m_all, measurementId);
    // Stays an empty row when the series was not loaded; editLost then carries that empty row.
    SeriesRow forgotten;
    if (holds(m_all, at, measurementId))
        forgotten = m_all.takeAt(at);
    const qsizetype shown = lowerBound(rows(), measurementId);
    if (holds(rows(), shown, measurementId))
        removeRowAt(int(shown));
    if (m_editId == measurementId) {
        m_editId = 0;
        emit editLost(measurementId, forgotten);
    }
}

void SeriesModel::refreshSeries(const QList<int>& measurementIds) {
    for (const int id : measurementIds) {
        std::optional<SeriesRow> row = m_store.listedSeries(id);
        // Aggregates are computed into the row before deciding, because only known aggregates tell
        // whether the series is empty.
        if (row && lacksAggregates(*row))
            m_store.aggregates().rebuild(id, *row);
        if (row && !hasNoValues(*row)) {
            // Raising the high-water mark keeps loadNewSeries from reading this series again.
            m_highWater = std::max(m_highWater, id);
            store(std::move(*row));
        } else {
            forget(id);
        }
    }
}

int SeriesModel::loadNewSeries() {
    QList<SeriesRow> fresh = m_store.seriesListAbove(m_highWater);
    int arrived = 0;
    for (SeriesRow& row : fresh) {
        // Raised for every fetched row, skipped empty ones included, so the next call starts above
        // them.
        m_highWater = std::max(m_highWater, idOf(row));
        // A few new series whose writer did not keep their aggregates: computed now.
        if (lacksAggregates(row))
            m_store.aggregates().rebuild(idOf(row), row);
        if (hasNoValues(row))
            continue;
        // Counted before the filter, so series that stay hidden count as well.
        ++arrived;
        store(row);
    }
    return arrived;
}

void SeriesModel::dropSeries(const QList<int>& measurementIds) {
    for (const int id : measurementIds)
        forget(id);
}

QList<int> SeriesModel::seriesWithoutAggregates() const {
    QList<int> ids;
    // m_all ascends by id, so walking it backwards yields the newest series first.
    for (auto it = m_all.crbegin(); it != m_all.crend(); ++it)
        if (lacksAggregates(*it))
            ids.append(idOf(*it));
    return ids;
}

void SeriesModel::announceMissingAggregates() {
    if (std::any_of(m_all.cbegin(), m_all.cend(), lacksAggregates))
        emit aggregatesMissing();
}

void SeriesModel::setAggregates(int measurementId, const SeriesRow& aggregates) {
    const qsizetype at = lowerBound(m_all, measurementId);
    // A series forgotten meanwhile, for instance deleted, ignores the late aggregates.
    if (!holds(m_all, at, measurementId))
        return;
    if (hasNoValues(aggregates)) {
        forget(measurementId);
        return;
    }
    // The copy comes from m_all, so an edit's pending values survive; only the aggregate columns
    // are replaced.
    SeriesRow row = m_all[at];
    for (int c = SeriesAggregates::kFirst; c <= SeriesAggregates::kLast; ++c) {
        row.setValue(c, aggregates.value(c));
        if (m_editId == measurementId)
            m_beforeEdit.setValue(c, aggregates.value(c));
    }
    store(std::move(row));
}

void SeriesModel::completeAggregates(int measurementId) {
    const qsizetype at = lowerBound(m_all, measurementId);
    // Does nothing for a series that is not loaded or already has its aggregates.
    if (!holds(m_all, at, measurementId) || !lacksAggregates(m_all[at]))
        return;
    SeriesRow aggregates;
    m_store.aggregates().rebuild(measurementId, aggregates);
    setAggregates(measurementId, aggregates);
}

bool SeriesModel::applyChanges() {
    if (!m_open)
        return false;
    const SeriesVersions::Changes changes = m_versions.scan();
    QList<int> reread;
    for (const int id : changes.added) {
        // This window's own import or merge has read its new series after committing them.
        const qsizetype at = lowerBound(m_all, id);
        if (!holds(m_all, at, id))
            reread.append(id);
    }
    for (const int id : changes.changed) {
        if (id == m_editId) {
            // The user's pending values stay; the stored row is read again when the edit is
            // discarded, and saving it is refused as a conflict. Its readings may have changed:
            // the aggregates (and the value table with them) follow at once.
            m_versions.forget(id);
            m_changedDuringEdit = true;
            refreshEditedAggregates(id);
        } else {
            reread.append(id);
        }
    }
    refreshSeries(reread);
    dropSeries(changes.removed);
    // Changes only to the edited series count as no change of rows.
    return !reread.isEmpty() || !changes.removed.isEmpty();
}

void SeriesModel::refreshEditedAggregates(int measurementId) {
    std::optional<SeriesRow> row = m_store.listedSeries(measurementId);
    if (row && lacksAggregates(*row))
        m_store.aggregates().rebuild(measurementId, *row);
    if (!row || hasNoValues(*row))
        forget(measurementId);
    else
        setAggregates(measurementId, *row);
}

int SeriesModel::rowOfId(int measurementId) const {
    const qsizetype at = lowerBound(rows(), measurementId);
    return holds(rows(), at, measurementId) ? int(at) : -1;
}

const SeriesRow* SeriesModel::seriesOfId(int measurementId) const {
    const qsizetype at = lowerBound(m_all, measurementId);
    return holds(m_all, at, measurementId) ? &m_all[at] : nullptr;
}

void SeriesModel::deleteSeries(int row) {
    // The id is read before anything else, because forget removes the row and shifts the rows
    // after it.
    const int id = idOf(this->row(row));
    m_store.aggregates().claimWrites(); // the database deletes its value rows with it
    m_store.deleteSeries(id);
    m_store.aggregates().forget(id);
    forget(id);
}

void SeriesModel::edit(int row) {
    const int id = idOf(this->row(row));
    if (m_editId == id)
        return;
    // post may throw; the edit then stays on the old row and this one does not enter editing.
    if (isEditing())
        post(); // moving to another row saves the pending edit, as a dataset does
    m_editId = id;
    m_changedDuringEdit = false;
    // The row is looked up again by id because post's store may have added or removed visible rows
    // before it.
    m_beforeEdit = this->row(rowOfId(id));
    emit afterEdit(rowOfId(id));
}

bool SeriesModel::setValue(int column, const QVariant& value) {
    // Refuses the key column and every column from StoredCount on, which hold no stored value.
    if (!isEditing() || column <= Series::MEASUREMENTID || column >= Series::StoredCount)
        return false;
    const std::optional<QVariant> entry = storedSeriesValue(column, value);
    if (!entry)
        return false;
    // The edited series is always in m_all: forget clears m_editId when it leaves.
    SeriesRow& stored = m_all[lowerBound(m_all, m_editId)];
    // An equal value of the same type changes nothing, so no row change is reported.
    if (sameValue(stored.value(column), *entry) && stored.value(column).typeId() == entry->typeId())
        return true;
    stored.setValue(column, *entry);
    if (const int r = editingRow(); r >= 0)
        replaceRow(r, stored);
    return true;
}

void SeriesModel::post() {
    if (!isEditing())
        return;
    const int id = m_editId;
    // Copied before writing, so a conflict that restores the row cannot change what is stored
    // afterwards.
    const SeriesRow changed = m_all[lowerBound(m_all, id)];
    try {
        writeEdit(id, changed); // on another failure the row stays in editing
    } catch (const FbError& error) {
        if (error.isConflict())
            dropEditAfterConflict(id);
        throw;
    }
    m_editId = 0;
    // Taken before store, which may remove the row under the filter; afterPost gets the position
    // the row had.
    const int r = rowOfId(id);
    store(changed); // the profile may have changed with the sensor
    emit afterPost(r);
}

// The series is locked and compared with the row as the edit began: a change saved meanwhile
// on another workstation is kept rather than overwritten.
void SeriesModel::writeEdit(int measurementId, const SeriesRow& changed) {
    Operation operation(m_store.connection());
    const std::optional<SeriesRow> stored = m_store.lockSeries(measurementId);
    // Each stored column of the locked row is compared with the row as the edit began; the first
    // difference refuses the write. The loop does not run when the series is gone, and the test
    // below handles that case.
    for (int c = 0; stored && c < Series::StoredCount; ++c)
        if (!sameValue(stored->value(c), m_beforeEdit.value(c)))
            throw FbError(QStringLiteral("MEASUREMENT %1 was changed by another transaction")
                              .arg(measurementId),
                          {}, FbError::Kind::Conflict);
    if (!stored)
        throw FbError(
            QStringLiteral("MEASUREMENT %1 was deleted by another transaction").arg(measurementId),
            {}, FbError::Kind::Conflict);
    m_store.updateSeries(measurementId, changed);
    operation.commit();
}

// Discards the edit and shows what the other workstation saved.
void SeriesModel::dropEditAfterConflict(int measurementId) {
    Q_ASSERT(measurementId == m_editId);
    // Set so that cancel reads the stored series again rather than showing the row as the edit
    // began.
    m_changedDuringEdit = true;
    cancel();
}

void SeriesModel::cancel() {
    if (!isEditing())
        return;
    const int id = m_editId;
    // Cleared first, so a forget inside refreshSeries below does not report a lost edit.
    m_editId = 0;
    const int r = rowOfId(id);
    // The row as it began goes into both lists, so m_all and the visible row agree again.
    m_all[lowerBound(m_all, id)] = m_beforeEdit;
    if (r >= 0)
        replaceRow(r, m_beforeEdit);
    emit afterCancel(r);
    // Saved elsewhere meanwhile: the row shows what is stored now, not what the edit began on.
    if (std::exchange(m_changedDuringEdit, false)) {
        try {
            refreshSeries({id});
        } catch (const FbError& error) {
            support::writeLog(error.text()); // read again with the next refresh
            m_versions.forget(id);
        }
    }
}

PendingEdit SeriesModel::pendingEdit() const {
    if (!isEditing())
        return {};
    return PendingEdit::between(m_beforeEdit, m_all[lowerBound(m_all, m_editId)]);
}

bool SeriesModel::resumeEdit(const PendingEdit& edit) {
    const int row = rowOfId(edit.measurementId);
    if (row < 0)
        return false;
    this->edit(row);
    // edit may first post a pending edit of another row. Locked columns are skipped, and a value
    // setValue refuses leaves the column as it is.
    for (auto it = edit.changed.cbegin(); it != edit.changed.cend(); ++it)
        if (!isLockedColumn(it.key()))
            setValue(it.key(), it.value());
    return true;
}

bool SeriesModel::isLockedColumn(int column) {
    switch (column) {
    case Series::MEASUREMENTID:
    case Series::SERIENNUMMER:
    case Series::SORTE:
    case Series::SENSOR:
    case Series::STARTTIME:
    case Series::ENDTIME:
    case Series::VAL1:
    case Series::MANLOG:
    case Series::KENNLINIE:
        return true;
    default:
        // Every column from StoredCount on is locked as well.
        return column >= Series::StoredCount;
    }
}

Qt::ItemFlags SeriesModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = RowListModel<Series>::flags(index);
    if (index.isValid() && isEditing() && index.row() == editingRow() &&
        !isLockedColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool SeriesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Going through flags applies the same lock to edits coming from a view.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    return setValue(index.column(), value);
}

} // namespace data
