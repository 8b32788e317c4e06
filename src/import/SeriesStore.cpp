#include "import/SeriesStore.h"

#include "data/DataModule.h"
#include "data/Firebird.h"
#include "import/ImportTrace.h"
#include "import/LogDateTime.h"
#include "import/LogText.h"
#include "support/Error.h"
#include "support/EventLog.h"
#include "support/Language.h"
#include "support/RegionalFormat.h"
#include "support/UserPrompts.h"

#include <cmath>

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
    out.setValue(Series::STARTTIME, toDatabaseTime(row.startTime));
    out.setValue(Series::ENDTIME, toDatabaseTime(row.endTime));
    out.setValue(Series::MANLOG, row.manlog);
    out.setValue(Series::VERSION, optionalValue(row.version));
    out.setValue(Series::RESULT_GAUGED, optionalValue(row.resultGauged));
    return out;
}

// The value columns the import fills; the others stay NULL. Most rows have only the first
// seven, and the engine's work grows with every parameter, so those go through a shorter
// statement.
const char* const kBasicValueInsert =
    "insert into MEASUREMENTVALUE (MEASUREMENTID, POS, MDATE, MVAL, UNIT, MTEMP, UNITTEMP) "
    "values (?, ?, ?, ?, ?, ?, ?)";
const char* const kFullValueInsert =
    "insert into MEASUREMENTVALUE (MEASUREMENTID, POS, MDATE, MVAL, UNIT, MTEMP, UNITTEMP, "
    "WEIGHT, WEIGHTUNIT, BULK, BULKUNIT, ATRO, ATROIUNIT, HEKTOLITER, HEKTOLITERUNIT, BARCODE) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

bool hasOnlyBasicColumns(const ValueRow& row) {
    return !row.weight && !row.bulk && !row.atro && !row.hektoliter && row.weightUnit.isEmpty() &&
           row.bulkUnit.isEmpty() && row.atroUnit.isEmpty() && row.hektoliterUnit.isEmpty() &&
           row.barcode.isEmpty();
}

void bindText(data::Statement& statement, int index, const QString& text) {
    if (text.isEmpty())
        statement.setNull(index);
    else
        statement.setString(index, text);
}

void bindNumber(data::Statement& statement, int index, const std::optional<double>& value) {
    if (value)
        statement.setDouble(index, *value);
    else
        statement.setNull(index);
}

// Typed binding straight from the parsed row: this runs once per value line.
void bindValueRow(data::Statement& statement, const ValueRow& row, bool basic) {
    if (row.measurementId != 0)
        statement.setInt(0, row.measurementId);
    else
        statement.setNull(0);
    statement.setInt(1, row.pos);
    statement.setDateTime(2, row.mdate); // its wall-clock date and time; invalid binds NULL
    bindNumber(statement, 3, row.mval);
    bindText(statement, 4, row.unit);
    bindNumber(statement, 5, row.mtemp);
    bindText(statement, 6, row.unitTemp);
    if (basic)
        return;
    bindNumber(statement, 7, row.weight);
    bindText(statement, 8, row.weightUnit);
    bindNumber(statement, 9, row.bulk);
    bindText(statement, 10, row.bulkUnit);
    bindNumber(statement, 11, row.atro);
    bindText(statement, 12, row.atroUnit);
    bindNumber(statement, 13, row.hektoliter);
    bindText(statement, 14, row.hektoliterUnit);
    bindText(statement, 15, row.barcode);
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

} // namespace

bool endsImport(const std::exception& error) {
    if (dynamic_cast<const ImportCancelled*>(&error))
        return true;
    const auto* fbError = dynamic_cast<const data::FbError*>(&error);
    return fbError && (fbError->isConnectionLost() || fbError->isConflict());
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
    : m_dm(dm), m_state(state), m_units(std::move(units)), m_report(report), m_control(control) {}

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
    if (stored.id != 0 && tracing())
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
    if (isDuplicate(row)) {
        reportDuplicate(row);
        return stored;
    }

    // From here on the id is drawn: a malformed log count below loses it.
    row.measurementId = newMeasurementId();
    if (layout.logCount >= 0)
        checkLogCount(fieldAt(fields, layout.logCount));
    if (!appendSeries(row))
        return stored;
    stored.id = row.measurementId;

    if (!layout.serialNumber)
        support::writeLog(row.sensor);
    if (layout.captions[1] >= 0 && tracing()) // the column storing traces part A instead
        trace(fieldsTrace(QStringLiteral("storeLegacyHeader: "), fields));
    return stored;
}

QString SeriesStore::convertValue(const QString& sourceValue) const {
    return m_units.convert(sourceValue);
}

void SeriesStore::insertValueRow(const ValueRow& row) {
    const bool basic = hasOnlyBasicColumns(row);
    std::unique_ptr<data::Statement>& statement = basic ? m_insertBasicValue : m_insertFullValue;
    if (!statement)
        statement = std::make_unique<data::Statement>(
            m_dm.connection(), QString::fromLatin1(basic ? kBasicValueInsert : kFullValueInsert));
    bindValueRow(*statement, row, basic);
    statement->execute();
}

void SeriesStore::saveValueRow(const ValueRow& row) {
    throwIfCancelled();
    try {
        insertValueRow(row);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        support::writeLog(QStringLiteral("in save ") + text);
        refuseReading(QStringLiteral("reading %1: %2").arg(row.pos).arg(text));
        return;
    }
    if (m_open)
        ++m_open->readings;
    // A long series shows that it goes on.
    if (++m_progress.readingsDone % 4096 == 0)
        reportProgress();
}

void SeriesStore::refuseReading(const QString& reason) {
    support::writeLog(QStringLiteral("Reading not stored: ") + reason);
    if (m_open)
        m_open->refusedReadings.append(reason);
}

void SeriesStore::refuseSeries(const QDateTime& start, const QDateTime& end,
                               const QString& reason) {
    if (m_open) {
        rollBackSeries(reason);
        return;
    }
    m_report.series.append({0, start, end, QString(), reason, {}, {}, {}});
    support::writeLog(QStringLiteral("Series %1 - %2 not stored: %3")
                          .arg(support::formatDateTime(start), support::formatDateTime(end),
                               reason));
    ++m_progress.seriesDone;
    reportProgress();
}

void SeriesStore::expect(int series, qint64 readings) {
    m_progress.seriesTotal = series;
    m_progress.readingsTotal = readings;
    reportProgress();
}

void SeriesStore::reportProgress() {
    if (m_control && m_control->progressed)
        m_control->progressed(m_progress);
}

void SeriesStore::throwIfCancelled() const {
    if (m_control && m_control->cancelled())
        throw ImportCancelled();
}

void SeriesStore::finishSeries() {
    if (!m_open)
        return;
    if (m_open->readings == 0) {
        rollBackSeries(QStringLiteral("no readings"));
        return;
    }
    const int id = m_open->id;
    m_report.series[m_open->reportIndex].refusedReadings = m_open->refusedReadings;
    m_open.reset();
    m_dm.aggregates().refresh({id});
    m_dm.commit();
    ++m_progress.seriesDone;
    if (m_control && m_control->seriesCommitted)
        m_control->seriesCommitted(id);
    reportProgress();
}

void SeriesStore::abandonSeries(const QString& reason) {
    if (!m_open)
        return;
    try {
        rollBackSeries(reason);
    } catch (const std::exception& e) {
        m_open.reset();
        support::writeLog(QString::fromUtf8(e.what()));
    }
}

void SeriesStore::rollBackSeries(QString reason) {
    const OpenSeries series = std::move(*m_open);
    m_open.reset();
    m_dm.connection().execute(QStringLiteral("rollback to savepoint SERIES"));
    m_dm.seriesModel().dropSeries({series.id});
    if (series.reportIndex >= 0) {
        ImportReport::Series& reported = m_report.series[series.reportIndex];
        reported.measurementId = 0;
        reported.refusal = reason;
        reported.refusedReadings = series.refusedReadings;
    } else {
        m_report.series.append({0, series.start, series.end, series.sensor, reason,
                                series.refusedReadings, series.serialNumber, series.caption});
    }
    support::writeLog(QStringLiteral("Series %1 - %2 not stored: %3")
                          .arg(support::formatDateTime(series.start),
                               support::formatDateTime(series.end),
                               reason.isEmpty() ? QStringLiteral("already stored") : reason));
    m_progress.readingsDone -= series.readings;
    ++m_progress.seriesDone;
    reportProgress();
}

AutoLogTimes SeriesStore::spreadAutoLogTimes(int count, qint64 durationMs,
                                             const QDateTime& start) const {
    support::writeLog(support::formatDateTime(start));
    return AutoLogTimes(m_state.lastTime, durationMs, count);
}

void SeriesStore::endChain() {
    finishSeries();
    m_dm.commit();
    if (m_dm.seriesModel().isOpen())
        m_dm.seriesModel().loadNewSeries();
}

void SeriesStore::openSeries() {
    if (!m_dm.seriesModel().isOpen())
        m_dm.seriesModel().open();
}

bool SeriesStore::isDuplicate(const SeriesRow& row) {
    return m_dm.seriesKeys().isStored(identityOf(row));
}

void SeriesStore::reportDuplicate(const SeriesRow& row) {
    m_report.series.append(
        {0, row.startTime, row.endTime, row.sensor, {}, {}, row.serialNumber, row.caption1});
    support::writeLog(QStringLiteral("Series %1 - %2 not stored: already stored")
                          .arg(support::formatDateTime(row.startTime),
                               support::formatDateTime(row.endTime)));
    ++m_progress.seriesDone;
    reportProgress();
}

int SeriesStore::newMeasurementId() {
    throwIfCancelled();
    return m_dm.newMeasurementId();
}

bool SeriesStore::appendSeries(const SeriesRow& row) {
    openSeries();
    finishSeries(); // a series ends at the latest where the next begins
    m_dm.connection().execute(QStringLiteral("savepoint SERIES"));
    m_open.emplace();
    m_open->id = row.measurementId;
    m_open->start = row.startTime;
    m_open->end = row.endTime;
    m_open->sensor = row.sensor;
    m_open->serialNumber = row.serialNumber;
    m_open->caption = row.caption1;
    m_state.lastTime = row.startTime;
    m_dm.seriesModel().appendSeries(toDataRow(row));
    // Waits for another workstation storing the same log until it commits or rolls back.
    try {
        if (m_dm.seriesKeys().claim(row.measurementId, identityOf(row)) ==
            data::SeriesKeys::Claim::Taken) {
            rollBackSeries({});
            return false;
        }
    } catch (const data::FbError& error) {
        if (!error.isConflict())
            throw;
        rollBackSeries(data::DataModule::conflictText());
        return false;
    }
    // Its value rows follow; their aggregates are this import's to update.
    m_dm.aggregates().claimWrites();
    m_report.series.append({row.measurementId, row.startTime, row.endTime, row.sensor, {}, {},
                            row.serialNumber, row.caption1});
    m_open->reportIndex = m_report.series.size() - 1;
    return true;
}

} // namespace importer
