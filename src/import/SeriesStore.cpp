#include "import/SeriesStore.h"

#include "data/DataModule.h"
#include "data/Firebird.h"
#include "import/ImportTrace.h"
#include "import/LogText.h"
#include "import/SingleReadingSeries.h"
#include "support/Error.h"
#include "support/EventLog.h"
#include "support/RegionalFormat.h"

#include <cmath>
#include <utility>

namespace importer {
namespace {

const QString& fieldAt(const QStringList& fields, int index) {
    if (index >= fields.size())
        throw support::Error(QStringLiteral("The header line has too few fields"));
    return fields[index];
}

// The log count of a header: an integer text directly followed by "logs". It is not stored,
// but a header without it is malformed.
void checkLogCount(const QString& field) {
    const qsizetype logs = field.indexOf(QLatin1String("logs"));
    parseIntegerText(logs < 0 ? QStringView() : QStringView(field).left(logs));
}

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

template <typename T> QVariant optionalValue(const std::optional<T>& value) {
    return value ? QVariant(*value) : QVariant();
}

data::SeriesRow toDataRow(const SeriesRow& row) {
    using data::Series;
    data::SeriesRow out;
    out.setValue(Series::MEASUREMENTID, row.measurementId);
    out.setValue(Series::SERIENNUMMER, textOrNull(row.serialNumber));
    out.setValue(Series::CAPTION1, textOrNull(row.caption1));
    out.setValue(Series::CAPTION2, textOrNull(row.caption2));
    out.setValue(Series::CAPTION3, textOrNull(row.caption3));
    out.setValue(Series::SORTE, textOrNull(row.material));
    out.setValue(Series::SENSOR, textOrNull(row.sensor));
    // Bound by its wall-clock date and time, as they stand in the UTC form.
    out.setValue(Series::STARTTIME, row.startTime);
    out.setValue(Series::ENDTIME, row.endTime);
    out.setValue(Series::MANLOG, row.manlog);
    out.setValue(Series::VERSION, optionalValue(row.version));
    out.setValue(Series::RESULT_GAUGED, optionalValue(row.resultGauged));
    return out;
}

// Most rows have only the first kBasicValueColumns, and the engine's work grows with every
// parameter, so those go through the shorter statement.
bool hasOnlyBasicColumns(const ValueRow& row) {
    return !row.weight && !row.bulk && !row.atro && !row.hektoliter && row.weightUnit.isEmpty() &&
           row.bulkUnit.isEmpty() && row.atroUnit.isEmpty() && row.hektoliterUnit.isEmpty() &&
           row.barcode.isEmpty();
}

data::SeriesIdentity identityOf(const SeriesRow& row) {
    using data::SeriesIdentity;
    SeriesIdentity identity;
    identity.serialNumber = row.serialNumber;
    identity.start = SeriesIdentity::wallClockMsecs(row.startTime);
    identity.end = SeriesIdentity::wallClockMsecs(row.endTime);
    identity.kind = row.manlog;
    identity.captions[0] = row.caption1;
    identity.captions[1] = row.caption2;
    identity.captions[2] = row.caption3;
    identity.sort = row.material;
    identity.sensor = row.sensor;
    return identity;
}

ImportReport::Series recordOf(const SeriesRow& row) {
    ImportReport::Series record;
    record.measurementId = row.measurementId;
    record.serialNumber = row.serialNumber;
    record.caption = row.caption1;
    record.start = row.startTime;
    record.end = row.endTime;
    record.sensor = row.sensor;
    return record;
}

} // namespace

bool endsImport(const std::exception& error) {
    if (dynamic_cast<const ImportCancelled*>(&error))
        return true;
    const auto* fbError = dynamic_cast<const data::FbError*>(&error);
    return fbError && !fbError->concernsOneRow();
}

AutoLogTimes::AutoLogTimes(QDateTime start, qint64 durationMs, int count)
    : m_start(std::move(start)), m_durationMs(durationMs), m_count(count) {}

QDateTime AutoLogTimes::timeOf(int row) const {
    if (m_count <= 1)
        return m_start;
    const double offset = double(row) * double(m_durationMs) / double(m_count - 1);
    return m_start.addMSecs(std::llround(offset));
}

// Where a header layout keeps what the storing reads; -1 where it has nothing.
struct SeriesStore::HeaderLayout {
    bool serialNumber;
    bool convertSort;
    int captions[3];
    int sort;
    int sensor;
    int startDate, startTime, endDate, endTime;
    int logCount;
};

SeriesStore::SeriesStore(data::DataModule& dm, ImportState& state, UnitConversionTable units,
                         ImportReport& report, ImportControl* control)
    : m_dm(dm), m_state(state), m_units(std::move(units)), m_report(report), m_control(control) {
    m_sinceCommit.start();
}

SeriesStore::~SeriesStore() = default;

StoredSeries SeriesStore::storeLegacyHeader(const QStringList& fields, int kind) {
    static constexpr HeaderLayout legacy{false, false, {1, 2, 3}, 4, 5, 6, 7, 9, 10, 8};
    return storeHeader(fields, legacy, kind);
}

StoredSeries SeriesStore::storeMarkedHeader(const QStringList& fields, int kind) {
    static constexpr HeaderLayout marked{true, true, {1, 2, 3}, 4, 5, 6, 7, 9, 10, 8};
    return storeHeader(fields, marked, kind);
}

StoredSeries SeriesStore::storeLongHeader(const QStringList& fields, int kind) {
    static constexpr HeaderLayout longLayout{true, true, {1, 2, 3}, 4, 5, 6, 7, 8, 9, -1};
    return storeHeader(fields, longLayout, kind);
}

StoredSeries SeriesStore::storeColumnHeader(const QString& header, int kind) {
    static constexpr HeaderLayout column{true, true, {0, -1, -1}, 1, 2, 3, 4, 5, 6, -1};
    // The header is 0x01, part A, 0x01, part B; part A is only traced.
    const QStringView text = QStringView(header).mid(1);
    const qsizetype split = text.indexOf(kSerialEnd);
    const StoredSeries stored = storeHeader(splitLogFields(text.mid(split + 1)), column, kind);
    if (stored.opened && tracing())
        trace(
            fieldsTrace(QStringLiteral("storeLegacyHeader: "), splitLogFields(text.left(split))));
    return stored;
}

StoredSeries SeriesStore::storeHeader(const QStringList& fields, const HeaderLayout& layout,
                                      int kind) {
    StoredSeries stored;
    stored.start =
        parseLogDateTime(fieldAt(fields, layout.startDate), fieldAt(fields, layout.startTime));
    stored.end = parseLogDateTime(fieldAt(fields, layout.endDate), fieldAt(fields, layout.endTime));
    SeriesRow row;
    if (layout.serialNumber)
        row.serialNumber = m_state.serialNumber;
    row.caption1 = fieldAt(fields, layout.captions[0]);
    if (layout.captions[1] >= 0) {
        row.caption2 = fieldAt(fields, layout.captions[1]);
        row.caption3 = fieldAt(fields, layout.captions[2]);
    }
    const QString& sort = fieldAt(fields, layout.sort);
    row.material = layout.convertSort ? convertValue(sort) : sort;
    row.sensor = fieldAt(fields, layout.sensor);
    row.startTime = stored.start;
    row.endTime = stored.end;
    row.manlog = kind;
    if (!testAtHeader(row))
        return stored;
    if (layout.logCount >= 0) {
        try {
            checkLogCount(fieldAt(fields, layout.logCount));
        } catch (const support::Error&) {
            // A malformed header is refused after its duplicate test, and uses up its id.
            if (row.measurementId == 0 && !testAndDrawId(row))
                return stored;
            throw;
        }
    }
    if (!appendSeries(row))
        return stored;
    stored.opened = true;

    if (!layout.serialNumber)
        logForSeries(row.sensor);
    if (layout.captions[1] >= 0 && tracing()) // the column storing traces part A instead
        trace(fieldsTrace(QStringLiteral("storeLegacyHeader: "), fields));
    return stored;
}

QString SeriesStore::convertValue(const QString& sourceValue) const {
    return m_units.convert(sourceValue);
}

void SeriesStore::savepoint(SavepointStep step) {
    static constexpr const char* kSql[] = {"savepoint SERIES", "release savepoint SERIES only",
                                           "rollback to savepoint SERIES"};
    std::unique_ptr<data::Statement>& statement = m_savepoints[step];
    if (!statement)
        statement = std::make_unique<data::Statement>(m_dm.connection(),
                                                      QString::fromLatin1(kSql[step]));
    statement->execute();
}

void SeriesStore::insertValueRow(const ValueRow& row) {
    const bool basic = hasOnlyBasicColumns(row);
    std::unique_ptr<data::Statement>& statement = basic ? m_insertBasicValue : m_insertFullValue;
    if (!statement)
        statement = std::make_unique<data::Statement>(m_dm.connection(), valueInsertSql(basic));
    bindValueRow(*statement, row, basic);
    statement->execute();
}

void SeriesStore::saveValueRow(ValueRow row) {
    throwIfCancelled();
    if (!m_open)
        return; // its series was refused meanwhile (a duplicate, or another workstation stored it)
    if (!m_open->written) {
        // The first reading waits: a series of one reading is stored in one statement.
        if (!m_open->heldReading) {
            m_open->heldReading = std::move(row);
            return;
        }
        if (!writeHeldSeries())
            return;
    }
    storeValueRow(std::move(row));
}

void SeriesStore::storeValueRow(ValueRow row) {
    row.measurementId = m_open->row.measurementId;
    try {
        insertValueRow(row);
    } catch (const std::exception& e) {
        if (endsImport(e))
            throw; // every further row would fail alike
        const QString text = QString::fromUtf8(e.what());
        support::writeLog(QStringLiteral("in save ") + text);
        refuseReading(QStringLiteral("reading %1: %2").arg(row.pos).arg(text));
        return;
    }
    m_open->totals.add(row);
    countReading();
}

void SeriesStore::countReading() {
    // A long series shows that it goes on.
    if (++m_progress.readingsDone % 4096 == 0)
        reportProgress();
}

void SeriesStore::refuseReading(const QString& reason) {
    logForSeries(QStringLiteral("Reading not stored: ") + reason);
    if (m_open)
        m_open->refusedReadings.append(reason);
}

void SeriesStore::refuseSeries(const QDateTime& start, const QDateTime& end,
                               const QString& reason) {
    if (m_open) {
        rollBackSeries(Outcome::ReadingRefused, reason);
        return;
    }
    ImportReport::Series record;
    record.outcome = Outcome::ReadingRefused;
    record.start = start;
    record.end = end;
    record.refusal = reason;
    m_finished.append(record);
    ++m_progress.seriesDone;
    reportProgress();
}

void SeriesStore::expect(int series, qint64 readings) {
    m_report.seriesInText = series;
    m_progress.seriesTotal = series;
    m_progress.readingsTotal = readings;
    reportProgress();
}

void SeriesStore::reportProgress() {
    if (m_control && m_control->progressed)
        m_control->progressed(m_progress);
}

bool SeriesStore::cancelled() const {
    return m_control && m_control->cancelled();
}

void SeriesStore::throwIfCancelled() const {
    if (cancelled())
        throw ImportCancelled();
}

bool SeriesStore::finishSeries() {
    if (!m_open)
        return false;
    if (!m_open->written && m_open->heldReading && !storeSingleReading())
        return false;
    if (m_open->totals.count() == 0) {
        rollBackSeries(outcomeUnlessDuplicate(Outcome::NoReadings), QStringLiteral("no readings"));
        return false;
    }
    if (m_open->written) {
        // The aggregates go into the series' savepoint: an error here still rolls back all of it.
        data::SeriesRow aggregates;
        m_open->totals.fill(aggregates);
        m_dm.aggregates().store(m_open->record.measurementId, aggregates);
        savepoint(kReleaseSavepoint);
    }
    OpenSeries series = std::move(*m_open);
    m_open.reset();
    series.record.refusedReadings = series.refusedReadings;
    m_finished.append(series.record);
    ++m_progress.seriesDone;
    if (m_sinceCommit.hasExpired(kGroupCommitMs))
        commitFinished();
    reportProgress();
    return true;
}

void SeriesStore::abandonSeries(Outcome outcome, const QString& reason, bool transactionLost) {
    if (!transactionLost) {
        if (!m_open)
            return;
        try {
            rollBackSeries(outcomeUnlessDuplicate(outcome), reason);
            return;
        } catch (const std::exception& e) {
            // The savepoint could not be undone: nothing of this transaction may be committed.
            support::writeLog(QString::fromUtf8(e.what()));
        }
    }
    if (m_open) {
        writeHeldLog(); // whether it is a duplicate can no longer be asked
        ImportReport::Series record = m_open->record;
        m_open.reset();
        record.outcome = outcome;
        record.measurementId = 0;
        record.refusal = reason;
        m_finished.append(record);
    }
    failFinished(reason);
}

void SeriesStore::rollBackSeries(Outcome outcome, QString reason) {
    if (m_open->written)
        savepoint(kRollBackSavepoint);
    const OpenSeries series = std::move(*m_open);
    m_open.reset();
    ImportReport::Series record = series.record;
    record.outcome = outcome;
    record.measurementId = 0;
    // A duplicate is refused whole, as at its header: nothing of it was looked at.
    if (outcome != Outcome::Duplicate) {
        record.refusal = reason;
        record.refusedReadings = series.refusedReadings;
    }
    m_finished.append(record);
    m_progress.readingsDone -= series.totals.count();
    ++m_progress.seriesDone;
    reportProgress();
}

void SeriesStore::commitFinished() {
    m_heldLog.flush(); // before the commit: the file lacks no line about a committed series
    try {
        m_dm.commit();
    } catch (const std::exception& e) {
        failFinished(QString::fromUtf8(e.what()));
        throw;
    }
    m_sinceCommit.restart();
    const auto finished = std::exchange(m_finished, {});
    for (const ImportReport::Series& record : finished) {
        this->record(record);
        if (record.stored() && m_control && m_control->seriesCommitted)
            m_control->seriesCommitted(record.measurementId);
    }
}

// Into the report; the event log hears of every series that was not stored.
void SeriesStore::record(const ImportReport::Series& series) {
    m_report.series.append(series);
    if (!series.stored())
        support::writeLog(QStringLiteral("Series ") + ImportReport::describe(series));
}

// The transaction is lost: the series that waited for its commit are not stored.
void SeriesStore::failFinished(const QString& reason) {
    try {
        m_dm.connection().rollback();
    } catch (const std::exception& e) {
        support::writeLog(QString::fromUtf8(e.what()));
    }
    const auto finished = std::exchange(m_finished, {});
    for (ImportReport::Series record : finished) {
        if (record.stored()) {
            record.outcome = Outcome::Error;
            record.measurementId = 0;
            record.refusal = reason;
        }
        this->record(record);
    }
}

AutoLogTimes SeriesStore::spreadAutoLogTimes(int count, qint64 durationMs, const QDateTime& start) {
    logForSeries(support::formatDateTime(start));
    return AutoLogTimes(m_state.lastTime, durationMs, count);
}

void SeriesStore::endChain() {
    finishSeries();
    commitFinished();
    if (m_dm.seriesModel().isOpen())
        m_dm.seriesModel().loadNewSeries();
}

bool SeriesStore::isDuplicate(const SeriesRow& row) {
    return m_dm.seriesKeys().isStored(identityOf(row));
}

void SeriesStore::refuseDuplicate(const SeriesRow& row) {
    ImportReport::Series record = recordOf(row);
    record.outcome = Outcome::Duplicate;
    record.measurementId = 0;
    m_finished.append(record);
    ++m_progress.seriesDone;
    reportProgress();
}

int SeriesStore::newMeasurementId() {
    throwIfCancelled();
    return m_dm.newMeasurementId();
}

bool SeriesStore::testAtHeader(SeriesRow& row) {
    return (keepsKeysAndAggregates() && !cancelled()) || testAndDrawId(row);
}

bool SeriesStore::testAndDrawId(SeriesRow& row) {
    if (isDuplicate(row)) {
        refuseDuplicate(row);
        return false;
    }
    row.measurementId = newMeasurementId();
    return true;
}

bool SeriesStore::appendSeries(const SeriesRow& row) {
    finishSeries(); // a series ends at the latest where the next begins
    m_open.emplace();
    m_open->record = recordOf(row);
    m_open->row = row;
    m_state.lastTime = row.startTime;
    // Its value rows follow; their aggregates are this import's to update.
    m_dm.aggregates().claimWrites();
    // Where the database keeps keys and aggregates, the series is written with its first
    // reading (storeSingleReading) or before its second (writeHeldSeries).
    return keepsKeysAndAggregates() || writeSeriesRow();
}

bool SeriesStore::writeSeriesRow() {
    const SeriesRow& row = m_open->row;
    savepoint(kSetSavepoint);
    m_open->written = true;
    m_dm.store().insertSeries(toDataRow(row));
    // Waits for another workstation storing the same log until it commits or rolls back.
    try {
        if (m_dm.seriesKeys().claim(row.measurementId, identityOf(row)) ==
            data::SeriesKeys::Claim::Taken) {
            rollBackSeries(Outcome::Duplicate, {});
            return false;
        }
    } catch (const data::FbError& error) {
        // The other workstation held the key past the lock time-out: it may yet roll back.
        if (!error.isConflict())
            throw;
        rollBackSeries(Outcome::Error, data::DataModule::conflictText());
        return false;
    }
    return true;
}

bool SeriesStore::writeHeldSeries() {
    if (m_open->row.measurementId == 0 && !drawSeriesId())
        return false;
    std::optional<ValueRow> held = std::exchange(m_open->heldReading, std::nullopt);
    try {
        if (!writeSeriesRow())
            return false;
    } catch (const std::exception& e) {
        if (endsImport(e))
            throw;
        // A row the database refuses refuses its series, as when it is written at its header.
        rollBackSeries(Outcome::ReadingRefused, QString::fromUtf8(e.what()));
        return false;
    }
    if (held)
        storeValueRow(std::move(*held));
    return true;
}

bool SeriesStore::storeSingleReading() {
    ValueRow& reading = *m_open->heldReading;
    reading.measurementId = m_open->row.measurementId; // 0: the statement draws it
    ReadingTotals totals;
    totals.add(reading);
    data::SeriesRow aggregates;
    totals.fill(aggregates);
    if (!m_singleReadingSeries)
        m_singleReadingSeries = std::make_unique<SingleReadingSeries>(m_dm.connection());
    int id = 0;
    try {
        id = m_singleReadingSeries->store(toDataRow(m_open->row), identityOf(m_open->row).key(),
                                          reading, aggregates);
    } catch (const data::FbError& error) {
        // The other workstation held the key past the lock time-out: it may yet roll back.
        if (error.isConflict()) {
            rollBackSeries(Outcome::Error, data::DataModule::conflictText());
            return false;
        }
        if (endsImport(error))
            throw;
        // The statement was undone whole; the long way finds which part was refused, under the
        // id the statement drew or, where it drew none, one drawn there.
        if (m_open->row.measurementId == 0) {
            const int drawn = m_singleReadingSeries->idDrawnByFailedStore();
            if (drawn != 0)
                setSeriesId(drawn);
        }
        return writeHeldSeries();
    }
    if (id == 0) {
        rollBackSeries(Outcome::Duplicate, {});
        return false;
    }
    setSeriesId(id);
    m_open->heldReading.reset();
    m_open->totals = totals;
    countReading();
    return true;
}

bool SeriesStore::drawSeriesId() {
    if (isDuplicate(m_open->row)) {
        rollBackSeries(Outcome::Duplicate, {});
        return false;
    }
    setSeriesId(newMeasurementId());
    return true;
}

void SeriesStore::setSeriesId(int id) {
    m_open->row.measurementId = id;
    m_open->record.measurementId = id;
    writeHeldLog();
}

SeriesStore::Outcome SeriesStore::outcomeUnlessDuplicate(Outcome outcome) {
    if (m_open->row.measurementId != 0)
        return outcome;
    if (isDuplicate(m_open->row))
        return Outcome::Duplicate;
    // It uses up an id, as every series refused after its header does (also after a cancel).
    setSeriesId(m_dm.newMeasurementId());
    return outcome;
}

void SeriesStore::writeHeldLog() {
    for (const QString& line : std::exchange(m_open->heldLog, {}))
        support::writeLog(line);
}

void SeriesStore::logForSeries(const QString& line) {
    if (m_open && m_open->row.measurementId == 0)
        m_open->heldLog.append(line);
    else
        support::writeLog(line);
}

bool SeriesStore::storeOneReadingSeries(SeriesRow row, ValueRow reading) {
    if (!testAtHeader(row) || !appendSeries(row))
        return false;
    saveValueRow(std::move(reading));
    return finishSeries();
}

bool SeriesStore::keepsKeysAndAggregates() {
    if (!m_singleReading.has_value())
        m_singleReading = m_dm.aggregates().isKept() && m_dm.seriesKeys().isFilled();
    return *m_singleReading;
}

} // namespace importer
