#pragma once

#include "import/ImportControl.h"
#include "import/ImportReport.h"
#include "import/ImportRows.h"
#include "import/ReadingTotals.h"
#include "import/UnitConversionTable.h"
#include "support/Error.h"
#include "support/EventLog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace data {
class Statement;
class DataModule;
} // namespace data

namespace importer {

class SingleReadingSeries;

// Raised at the next series boundary once the import's owner cancelled it.
class ImportCancelled : public support::Error {
public:
    ImportCancelled() : support::Error(QStringLiteral("The import was cancelled")) {}
};

// Whether an error ends the whole import rather than refusing the series or reading at hand:
// a cancel, or a failure of the database itself (lost, full, read-only, held by another
// workstation) rather than of one row.
bool endsImport(const std::exception& error);

// The start and end of a series whose header was read; opened when its value lines follow,
// false when it was refused (already stored).
struct StoredSeries {
    bool opened = false;
    QDateTime start;
    QDateTime end;
};

// The times of the value rows of an automatic log, spread evenly from the start of the series
// to its end: row 0 at the start, the last row at the end, one row at the start.
class AutoLogTimes {
public:
    AutoLogTimes(QDateTime start, qint64 durationMs, int count);
    QDateTime timeOf(int row) const;

private:
    QDateTime m_start;
    qint64 m_durationMs;
    int m_count;
};

// Stores what the readers parse, through the data module's statements:
// series headers with the duplicate test, value rows, the time spread and the end of an
// import chain. One object serves one import, and records each series it meets in the
// import's report.
//
// A series is refused as already stored when the database holds a log of the same identity
// (data::SeriesKeys), whatever the series list shows; its key is claimed together with its row,
// so of two workstations storing the same log at once only one stores it, and a series rolled
// back releases its key with it.
//
// Each series is stored whole or not at all. Its first reading is held back: a series of one
// reading is then written at its end in one statement (SingleReadingSeries), which the
// database undoes whole when any part fails and which also tests the series for a duplicate
// and draws its id. A longer series has its duplicate test and id draw before its second
// reading, then opens a savepoint and writes its row and key; finishSeries() releases it with
// the readings that were stored (the refused ones are reported with it). A series that had no
// reading or a line of which was refused is rolled back and recorded as refused;
// abandonSeries() rolls back the series of an import that an error or a cancel ended. Until
// its duplicate test, a series holds back its event-log lines, and a series ended before it
// (no readings, a cancel) is tested then: a duplicate is recorded as such, whatever else is
// wrong with it. A database without kept keys or aggregates has every series tested, given
// its id and its savepoint at its header.
// Finished series are committed together, at most every kGroupCommitMs and at the end of the
// import, and recorded as stored only once that commit has succeeded. So a kill at any moment
// loses at most the series of the last quarter second, none of which was reported as stored.
//
// A write error that is not about one row (disk full, read-only file, lost server) ends the
// import at once: the series not yet committed are recorded as not stored.
//
// The import's event log lines reach the log file together, before each commit and when the
// store goes (however the import ended), instead of one write per line.
class SeriesStore {
public:
    using Outcome = ImportReport::Outcome;

    static constexpr int kGroupCommitMs = 250;

    SeriesStore(data::DataModule& dm, ImportState& state, UnitConversionTable units,
                ImportReport& report, ImportControl* control = nullptr);
    ~SeriesStore();

    ImportState& state() const { return m_state; }
    const UnitConversionTable& units() const { return m_units; }
    ImportReport& report() const { return m_report; }

    // The four header storings; each returns whether the series was opened, with its start
    // and end.
    StoredSeries storeLegacyHeader(const QStringList& fields, int kind);
    StoredSeries storeMarkedHeader(const QStringList& fields, int kind);
    StoredSeries storeLongHeader(const QStringList& fields, int kind);
    StoredSeries storeColumnHeader(const QString& header, int kind);

    // The sort name through the unit conversion table.
    QString convertValue(const QString& sourceValue) const;

    // The row takes its series' id when it is written. A row the database refuses is logged
    // and reported with its series, which goes on; a failure of the database itself raises.
    // Raises ImportCancelled once the import was cancelled.
    void saveValueRow(ValueRow row);
    // A reading of the series in progress that was not stored, with the reason.
    void refuseReading(const QString& reason);
    // The series in progress, or the one whose header could not be stored, is not stored.
    void refuseSeries(const QDateTime& start, const QDateTime& end, const QString& reason);

    // The counts the progress goes against: series and readings the text announces.
    void expect(int series, qint64 readings);
    // Ends the series in progress (see above); does nothing without one. True when it was
    // stored (to be committed), false when it was refused or there was none.
    bool finishSeries();
    // Rolls back the series in progress and records it with the outcome (Cancelled, Error).
    // With transactionLost (a failure of the database itself, not of one row) the series
    // finished but not yet committed go as well: they are recorded as not stored.
    void abandonSeries(Outcome outcome, const QString& reason, bool transactionLost = false);

    // Logs the start; the times come from the STARTTIME of the series stored last.
    AutoLogTimes spreadAutoLogTimes(int count, qint64 durationMs, const QDateTime& start);

    // Finishes the series in progress, commits, and brings an open series dataset up to date
    // (the import thread's is not open). Ends every import chain, and every import however it
    // ended.
    void endChain();

    // For the JSON import: a series of one reading, its ids left 0, stored whole. Where the
    // database keeps keys and aggregates, one statement tests it for a duplicate, draws its id
    // and writes it. True when it was stored (to be committed); false when it was recorded as
    // refused. Raises ImportCancelled once the import was cancelled, unless it is a duplicate.
    bool storeOneReadingSeries(SeriesRow row, ValueRow reading);
    // The duplicate test and its record, for a series refused before it could be stored: a
    // duplicate is refused as such, whatever else is wrong with it.
    bool isDuplicate(const SeriesRow& row);
    void refuseDuplicate(const SeriesRow& row);

private:
    struct HeaderLayout;
    // The series between its header and finishSeries().
    struct OpenSeries {
        OpenSeries() {} // declared, so std::optional sees it before the enclosing class is complete
        ImportReport::Series record;
        SeriesRow row;
        std::optional<ValueRow> heldReading; // its first reading while the row is not written
        bool written = false; // its savepoint is set and its row written
        // Event-log lines written once it is known not to be a duplicate (its id is drawn).
        QStringList heldLog;
        ReadingTotals totals;
        QStringList refusedReadings;
    };
    void rollBackSeries(Outcome outcome, QString reason); // a copy: the reason may live in m_open
    void record(const ImportReport::Series& series);
    void commitFinished();
    void failFinished(const QString& reason);
    bool cancelled() const;
    void throwIfCancelled() const;
    void reportProgress();
    void countReading(); // one more reading stored; progress reported every 4096
    StoredSeries storeHeader(const QStringList& fields, const HeaderLayout& layout, int kind);
    int newMeasurementId(); // raises ImportCancelled once the import was cancelled
    // The duplicate test and the id draw at a series' header: where the database keeps no
    // keys, and once the import was cancelled (a duplicate is refused as such, any other
    // series raises ImportCancelled); otherwise they come with the series' first write. False
    // (the series recorded) for a duplicate.
    bool testAtHeader(SeriesRow& row);
    bool testAndDrawId(SeriesRow& row); // the same, in any case
    // Opens the series; false when it was refused after all (another workstation stored the
    // same log meanwhile): its value rows are then not to be saved. Where the series is held
    // back until its second reading or its end, that refusal comes then, and the readings that
    // follow it are dropped.
    bool appendSeries(const SeriesRow& row);
    bool keepsKeysAndAggregates(); // asked once per import
    // A series held back without an id: its duplicate test and id draw the long way; false
    // (the series recorded) for a duplicate.
    bool drawSeriesId();
    // Of the series held back, which is then known not to be a duplicate: its held event-log
    // lines are written.
    void setSeriesId(int id);
    // The outcome of a series ending before its first write: where it was not tested yet, its
    // duplicate test and id draw come now, Duplicate where it is one; otherwise `outcome`.
    Outcome outcomeUnlessDuplicate(Outcome outcome);
    void writeHeldLog();
    // An event-log line of the series in progress, held while it may be a duplicate.
    void logForSeries(const QString& line);
    // The series' savepoint, row and key; false (the series recorded) when it was refused.
    bool writeSeriesRow();
    // Writes the series held back with its first reading the long way; false as above.
    bool writeHeldSeries();
    // The series of one reading in one statement, or the long way where a row was refused;
    // false as above.
    bool storeSingleReading();
    void storeValueRow(ValueRow row);
    void insertValueRow(const ValueRow& row);
    enum SavepointStep { kSetSavepoint, kReleaseSavepoint, kRollBackSavepoint };
    void savepoint(SavepointStep step); // through statements prepared once per import

    support::EventLogHold m_heldLog; // first: released last, after every line of the import
    data::DataModule& m_dm;
    ImportState& m_state;
    UnitConversionTable m_units;
    ImportReport& m_report;
    ImportControl* m_control;
    ImportProgress m_progress;
    std::optional<OpenSeries> m_open;
    // Series ended since the last commit, in the order of the text; the stored ones wait for
    // that commit.
    QList<ImportReport::Series> m_finished;
    QElapsedTimer m_sinceCommit;
    // Prepared on first use and kept for the import.
    std::unique_ptr<data::Statement> m_insertBasicValue;
    std::unique_ptr<data::Statement> m_insertFullValue;
    std::unique_ptr<data::Statement> m_savepoints[3];
    std::unique_ptr<SingleReadingSeries> m_singleReadingSeries;
    std::optional<bool> m_singleReading; // the database keeps keys and aggregates
};

} // namespace importer
