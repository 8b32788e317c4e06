#pragma once

#include "data/EditRecovery.h"
#include "data/RowListModel.h"
#include "data/SensorProfiles.h"
#include "data/SeriesVersions.h"

#include <QObject>

namespace data {

class MeasurementStore;

// The series dataset (seriesModel): one row per series that has at least one value row,
// with the aggregates over its value rows, ordered by MEASUREMENTID.
//
// open() reads the series rows with the aggregates the database keeps for them
// (SeriesAggregates), never the value rows; afterwards only changed series are read again
// (refreshSeries, loadNewSeries, dropSeries). A series whose aggregates are not kept (yet) is
// listed at once with empty aggregates (AVGPOS null) until they are computed and set
// (setAggregates, by the AggregateBuilder); it leaves the model then if it has no value rows.
// With the filter on, only series whose BRANCHE equals the profile in force are rows of the
// model; the others stay loaded, so a change of profile needs no database access.
class SeriesModel : public RowListModel<Series> {
    Q_OBJECT
public:
    explicit SeriesModel(MeasurementStore& store, QObject* parent = nullptr);

    void open(); // (re)loads every series; reads sensors.ini again
    void close();
    bool isOpen() const { return m_open; }

    // The profile filter: rows whose BRANCHE equals profile() when filtered() is on.
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setProfile(int profile);
    int profile() const { return m_profile; }

    // Reads the given series again: changed rows are updated, series without value rows (or
    // deleted) leave the model, series not yet loaded join it.
    void refreshSeries(const QList<int>& measurementIds);
    // Loads series with an id above the highest one loaded (a finished import); returns how
    // many joined the model (before filtering).
    int loadNewSeries();
    // Removes the given series from the model without reading the database.
    void dropSeries(const QList<int>& measurementIds);
    // Takes in what was committed since the last look (by other workstations too): new series
    // join, changed ones are read again, deleted ones leave; a row being edited keeps the
    // user's pending edit (it is looked at again after the edit). Returns whether rows changed.
    bool applyChanges();

    // Series listed without their aggregates, newest first.
    QList<int> seriesWithoutAggregates() const;
    // Sets the aggregate columns (AVGVAL ... AVGPOS) of a loaded series from `aggregates`; a
    // series without value rows (AVGPOS 0) leaves the model.
    void setAggregates(int measurementId, const SeriesRow& aggregates);
    // Computes the aggregates of a series listed without them now (for an operation that reads
    // them before the builder came to it).
    void completeAggregates(int measurementId);

    // Visible row of a series, -1 when it is not a row (unknown or filtered out).
    int rowOfId(int measurementId) const;
    // Every loaded series, the filtered-out ones included, ordered by id.
    const QList<SeriesRow>& allSeries() const { return m_all; }
    // The loaded series of that id, filtered out or not; null when there is none.
    const SeriesRow* seriesOfId(int measurementId) const;

    // Deletes the series row from MEASUREMENT (its value rows stay, see the template schema)
    // and removes it from the model.
    void deleteSeries(int row);

    // Editing one row: edit() enters editing (saving an edit of another row first), setValue()
    // changes stored columns, post() writes every stored column with the update statement and
    // commits, cancel() restores the row. post() refuses with an FbError of kind Conflict when
    // another workstation changed or deleted the series since the edit began (the edit is then
    // discarded and the row shows the stored series) or holds it longer than the lock time-out.
    void edit(int row);
    bool isEditing() const { return m_editId != 0; }
    int editingRow() const { return m_editId ? rowOfId(m_editId) : -1; }
    // Stored columns except the key MEASUREMENTID, as the column stores them (a number entered
    // as text becomes a number, an empty entry null). False outside editing and for an entry
    // the column cannot store (see storedSeriesValue): the row keeps its value then.
    bool setValue(int column, const QVariant& value);
    void post();
    void cancel();
    // The columns changed by the edit in progress (empty outside editing), and an edit taken
    // up again: the series enters editing with those values, nothing is written. False when
    // the series is not listed.
    PendingEdit pendingEdit() const;
    bool resumeEdit(const PendingEdit& edit);

    // Columns the user never changes: the identity, what the instrument recorded, the log kind
    // and the aggregates. The others may be changed in the row being edited.
    static bool isLockedColumn(int column);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void aggregatesMissing();  // series were loaded without their aggregates
    void afterEdit(int row);   // a row entered editing
    void afterPost(int row);   // an edit was written
    void afterCancel(int row); // an edit was discarded
    // The series being edited was deleted (on another workstation, or all its value rows
    // were): the edit has ended without being saved. `series` is its row as last listed.
    void editLost(int measurementId, const data::SeriesRow& series);

private:
    bool accepts(const SeriesRow& row) const;
    void classify(SeriesRow& row) const;
    void applyFilter();
    void store(SeriesRow row); // into m_all and the visible rows
    void forget(int measurementId);
    void announceMissingAggregates();
    void writeEdit(int measurementId, const SeriesRow& changed);
    void dropEditAfterConflict(int measurementId);
    void refreshEditedAggregates(int measurementId);

    MeasurementStore& m_store;
    SeriesVersions m_versions;
    SensorProfiles m_profiles;
    QList<SeriesRow> m_all;
    bool m_open = false;
    bool m_filtered = false;
    int m_profile = 0;
    int m_highWater = 0; // highest id read
    int m_editId = 0;    // series in editing; ids from the generator are never 0
    SeriesRow m_beforeEdit;
    bool m_changedDuringEdit = false; // another workstation saved the edited series meanwhile
};

} // namespace data
