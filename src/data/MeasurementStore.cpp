/*
 * Turns the column-name tables of the Series, MValue and Customer layouts into SQL text and turns
 * result rows back into Row values. Statements holds one prepared statement per query, built once
 * per store; the insert statements for series rows are built lazily, one per set of non-null
 * columns. Each method binds parameters by position and then either executes, or opens, steps,
 * reads and closes. Series lists go through readSeries, which picks the aggregate-joining or the
 * plain query depending on m_aggregates.isKept(). Value rows go through withClimate, which derives
 * dew point and absolute humidity per series.
 */
#include "data/MeasurementStore.h"

#include "data/SensorProfiles.h"

#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>

namespace data {
namespace {

// Only the first StoredCount columns, so calculated columns never reach the SQL; with prefix "m."
// the first name is "m.MEASUREMENTID".
template <typename Layout> QStringList storedNames(const QString& prefix = {}) {
    QStringList names;
    for (int c = 0; c < Layout::StoredCount; ++c)
        names << prefix + QLatin1String(Layout::names[c]);
    return names;
}

template <typename Layout> QString columnList(const QString& prefix = {}) {
    return storedNames<Layout>(prefix).join(", ");
}

// One "?" per parameter, e.g. 3 gives "?, ?, ?"; 0 gives an empty string.
QString placeholders(int count) {
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(", ");
}

// Parameter c names column c, which is the order bind() fills.
template <typename Layout> QString insertSql(const char* table) {
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(QLatin1String(table), columnList<Layout>(), placeholders(Layout::StoredCount));
}

// The SET parameters take positions 0 to StoredCount-1, so the placeholders of the WHERE text
// follow at StoredCount and up.
template <typename Layout> QString updateSql(const char* table, const QString& where) {
    QStringList sets;
    for (const QString& name : storedNames<Layout>())
        sets << name + " = ?";
    return QStringLiteral("update %1 set %2 where %3")
        .arg(QLatin1String(table), sets.join(", "), where);
}

// The series rows with the aggregates SERIESAGGREGATES keeps for them, and its marks STALE and
// SPREAD as the last columns (null where it keeps none). %1 limits the series (a constant
// condition).
QString keptSeriesSql(const QString& condition) {
    // readSeries reads the first Series::BRANCHE result columns as layout columns and takes STALE
    // at index BRANCHE, so this range has to fill the layout from StoredCount up to BRANCHE
    // without a gap.
    QStringList aggregates;
    for (int c = SeriesAggregates::kFirst; c <= SeriesAggregates::kLast; ++c)
        aggregates << QStringLiteral("a.") + QLatin1String(Series::names[c]);
    return QStringLiteral("select %1, %2, a.STALE, a.SPREAD from MEASUREMENT m "
                          "left join SERIESAGGREGATES a on a.MEASUREMENTID = m.MEASUREMENTID "
                          "%3 order by m.MEASUREMENTID")
        .arg(columnList<Series>("m."), aggregates.join(", "), condition);
}

// The same without kept aggregates (a database where they cannot be kept).
QString plainSeriesSql(const QString& condition) {
    // Only stored columns come back, so read() leaves every aggregate column null.
    return QStringLiteral("select %1 from MEASUREMENT m %2 order by m.MEASUREMENTID")
        .arg(columnList<Series>("m."), condition);
}

template <typename Layout>
void bind(Statement& statement, const Row<Layout>& row, int firstParameter = 0) {
    // firstParameter is always 0 in this file; the callers bind their key parameters after the
    // row.
    for (int c = 0; c < Layout::StoredCount; ++c)
        statement.setValue(firstParameter + c, row.value(c));
}

// Columns are selected in layout order, so result column c is layout column c.
template <typename Layout>
Row<Layout> read(const Statement& statement, int count = Layout::StoredCount) {
    // Columns from count onward stay default-constructed, that is null, e.g. BRANCHE for series
    // rows.
    Row<Layout> row;
    for (int c = 0; c < count; ++c)
        row.setValue(c, statement.value(c));
    return row;
}

template <typename Layout>
QList<Row<Layout>> readAll(Statement& statement, int count = Layout::StoredCount) {
    QList<Row<Layout>> rows;
    // An empty result gives an empty list; callers turn that into nullopt.
    statement.open();
    while (statement.next())
        rows.append(read<Layout>(statement, count));
    statement.close();
    return rows;
}

} // namespace

struct MeasurementStore::Statements {
    // touchSeries sets SERIENNUMMER to itself, so the row gets a new record version without any
    // value changing.
    explicit Statements(Connection& c)
        : newId(c, "select gen_id(GEN_MEASUREMENT_ID, 1) from RDB$DATABASE"),
          updateSeries(c, updateSql<Series>("MEASUREMENT", "MEASUREMENTID = ?")),
          deleteSeries(c, "delete from MEASUREMENT where MEASUREMENTID = ?"),
          refreshSeries(c, QStringLiteral("select %1 from MEASUREMENT where MEASUREMENTID = ?")
                               .arg(columnList<Series>())),
          lockSeries(c, QStringLiteral("select %1 from MEASUREMENT where MEASUREMENTID = ? "
                                       "with lock")
                            .arg(columnList<Series>())),
          touchSeries(c, "update MEASUREMENT set SERIENNUMMER = SERIENNUMMER "
                         "where MEASUREMENTID = ?"),
          keptSeries(c, keptSeriesSql({})),
          keptSeriesAbove(c, keptSeriesSql("where m.MEASUREMENTID > ?")),
          keptOneSeries(c, keptSeriesSql("where m.MEASUREMENTID = ?")),
          plainSeries(c, plainSeriesSql({})),
          plainSeriesAbove(c, plainSeriesSql("where m.MEASUREMENTID > ?")),
          plainOneSeries(c, plainSeriesSql("where m.MEASUREMENTID = ?")),
          insertValue(c, insertSql<MValue>("MEASUREMENTVALUE")),
          updateValue(c, updateSql<MValue>("MEASUREMENTVALUE", "MEASUREMENTID = ? and POS = ?")),
          deleteValue(c, "delete from MEASUREMENTVALUE where MEASUREMENTID = ? and POS = ?"),
          refreshValue(c, QStringLiteral("select %1 from MEASUREMENTVALUE "
                                         "where MEASUREMENTID = ? and POS = ?")
                              .arg(columnList<MValue>())),
          valuesOfSeries(c, QStringLiteral("select %1 from MEASUREMENTVALUE "
                                           "where MEASUREMENTID = ? order by POS")
                                .arg(columnList<MValue>())),
          valuesPage(c, QStringLiteral("select %1 from MEASUREMENTVALUE "
                                       "where MEASUREMENTID = ? and POS > ? order by POS rows ?")
                            .arg(columnList<MValue>())),
          allValues(c, QStringLiteral("select %1 from MEASUREMENTVALUE "
                                      "order by MEASUREMENTID, POS")
                           .arg(columnList<MValue>())),
          valuesByDate(c, "select MEASUREMENTID, POS, MDATE, MVAL, MTEMP from MEASUREMENTVALUE "
                          "where MEASUREMENTID = ? order by MDATE, POS"),
          customersOfType(c, QStringLiteral("select %1 from CUSTOMER where CUSTOMERTYPE = ? "
                                            "order by CUSTOMERNAME")
                                 .arg(columnList<Customer>())),
          allCustomers(c, QStringLiteral("select %1 from CUSTOMER order by CUSTOMERID")
                              .arg(columnList<Customer>())),
          newestSensor(c, "select first 1 m.SENSOR from MEASUREMENT m "
                          "order by m.MEASUREMENTID desc") {}

    // Each method sets all of a statement's parameters before running it, so no value from an
    // earlier call is relied on.
    Statement newId, updateSeries, deleteSeries, refreshSeries;
    Statement lockSeries, touchSeries;
    Statement keptSeries, keptSeriesAbove, keptOneSeries;
    Statement plainSeries, plainSeriesAbove, plainOneSeries;
    Statement insertValue, updateValue, deleteValue, refreshValue;
    Statement valuesOfSeries, valuesPage, allValues, valuesByDate;
    Statement customersOfType, allCustomers, newestSensor;
    // Series inserts by the set of columns they name (bit c: Series column c).
    std::map<std::uint64_t, std::unique_ptr<Statement>> insertSeries;
};

// Members are initialised in declaration order, and all of them use the same connection.
MeasurementStore::MeasurementStore(Connection& connection)
    : m_connection(connection), m_aggregates(connection), m_keys(connection),
      m_statements(std::make_unique<Statements>(connection)) {}

// Defined here rather than in the header because unique_ptr<Statements> needs the complete
// Statements type to delete it.
MeasurementStore::~MeasurementStore() = default;

MeasurementStore::Statements& MeasurementStore::statements() {
    return *m_statements;
}

int MeasurementStore::newMeasurementId() {
    Statement& s = statements().newId;
    // Every open draws and consumes a new generator value, even when the caller discards the id.
    s.open();
    if (!s.next())
        throw FbError(QStringLiteral("GEN_MEASUREMENT_ID gave no value"));
    const int id = s.toInt(0);
    s.close();
    return id;
}

void MeasurementStore::insertSeries(const SeriesRow& row) {
    // Only the columns that hold a value: the engine's work grows with every parameter, and
    // MEASUREMENT has no column defaults, so an omitted column is NULL as a bound NULL is.
    static_assert(Series::StoredCount <= 64);
    // Example: a row where only MEASUREMENTID (bit 0) and SENSOR (bit 4) hold values gives named =
    // 17 and "insert into MEASUREMENT (MEASUREMENTID, SENSOR) values (?, ?)".
    std::uint64_t named = 0;
    for (int c = 0; c < Series::StoredCount; ++c)
        if (!row.isNull(c))
            named |= std::uint64_t(1) << c;
    // operator[] inserts an empty pointer for a mask not seen before; the statement for that mask
    // is then built once and reused by later rows with the same non-null columns.
    std::unique_ptr<Statement>& s = statements().insertSeries[named];
    if (!s) {
        QStringList columns;
        for (int c = 0; c < Series::StoredCount; ++c)
            if (named & (std::uint64_t(1) << c))
                columns << QLatin1String(Series::names[c]);
        s = std::make_unique<Statement>(
            m_connection, QStringLiteral("insert into MEASUREMENT (%1) values (%2)")
                              .arg(columns.join(", "), placeholders(int(columns.size()))));
    }
    // Parameters are numbered over the named columns only, in the same ascending column order as
    // the column list above.
    int parameter = 0;
    for (int c = 0; c < Series::StoredCount; ++c)
        if (named & (std::uint64_t(1) << c))
            s->setValue(parameter++, row.value(c));
    s->execute();
}

// Writes every stored column, MEASUREMENTID included, so a row can get a new id; null values are
// written as NULL.
void MeasurementStore::updateSeries(int oldMeasurementId, const SeriesRow& row) {
    Statement& s = statements().updateSeries;
    bind(s, row);
    s.setInt(Series::StoredCount, oldMeasurementId);
    s.execute();
}

void MeasurementStore::deleteSeries(int measurementId) {
    Statement& s = statements().deleteSeries;
    s.setInt(0, measurementId);
    s.execute();
}

// Reads the row outside any lock, unlike lockSeries below.
std::optional<SeriesRow> MeasurementStore::refreshSeries(int measurementId) {
    Statement& s = statements().refreshSeries;
    s.setInt(0, measurementId);
    const QList<SeriesRow> rows = readAll<Series>(s);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

std::optional<SeriesRow> MeasurementStore::lockSeries(int measurementId) {
    Statement& s = statements().lockSeries;
    s.setInt(0, measurementId);
    const QList<SeriesRow> rows = readAll<Series>(s);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

void MeasurementStore::touchSeries(int measurementId) {
    Statement& s = statements().touchSeries;
    s.setInt(0, measurementId);
    s.execute();
}

// Reads the series through the statement that joins the kept aggregates, or the plain one
// where none are kept; both with their parameters bound.
QList<SeriesRow> MeasurementStore::readSeries(Statement& kept, Statement& plain) {
    // Without kept aggregates the plain query runs and every aggregate column stays null.
    if (!m_aggregates.isKept())
        return readAll<Series>(plain);
    QList<SeriesRow> rows;
    kept.open();
    while (kept.next()) {
        // Reads stored columns plus aggregates; BRANCHE is skipped, so that index can hold STALE.
        SeriesRow row = read<Series>(kept, Series::BRANCHE);
        // Stale or missing aggregates, or those stored without the spread, are not shown: they
        // are computed anew.
        constexpr int kStale = Series::BRANCHE;
        constexpr int kSpread = kStale + 1;
        // Example: STALE 0 with SPREAD 1 keeps the aggregates; STALE 1, or a null SPREAD from a
        // series with no SERIESAGGREGATES row, clears them all.
        if (kept.isNull(kStale) || kept.toInt(kStale) != 0 || kept.isNull(kSpread) ||
            kept.toInt(kSpread) != 1)
            for (int c = SeriesAggregates::kFirst; c <= SeriesAggregates::kLast; ++c)
                row.setValue(c, {});
        rows.append(std::move(row));
    }
    kept.close();
    return rows;
}

QList<SeriesRow> MeasurementStore::seriesList() {
    return readSeries(statements().keptSeries, statements().plainSeries);
}

QList<SeriesRow> MeasurementStore::seriesListAbove(int measurementId) {
    Statements& s = statements();
    // Both statements are bound because readSeries decides only at run time which one it opens.
    s.keptSeriesAbove.setInt(0, measurementId);
    s.plainSeriesAbove.setInt(0, measurementId);
    return readSeries(s.keptSeriesAbove, s.plainSeriesAbove);
}

std::optional<SeriesRow> MeasurementStore::listedSeries(int measurementId) {
    Statements& s = statements();
    s.keptOneSeries.setInt(0, measurementId);
    s.plainOneSeries.setInt(0, measurementId);
    const QList<SeriesRow> rows = readSeries(s.keptOneSeries, s.plainOneSeries);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

// tautemp and absfeuchte lie beyond StoredCount and are never written.
void MeasurementStore::insertValue(const ValueRow& row) {
    Statement& s = statements().insertValue;
    bind(s, row);
    s.execute();
}

void MeasurementStore::updateValue(int oldMeasurementId, int oldPos, const ValueRow& row) {
    Statement& s = statements().updateValue;
    bind(s, row);
    // The old key follows the StoredCount SET parameters, so the key columns themselves can be
    // changed.
    s.setInt(MValue::StoredCount, oldMeasurementId);
    s.setInt(MValue::StoredCount + 1, oldPos);
    s.execute();
}

void MeasurementStore::deleteValue(int measurementId, int pos) {
    Statement& s = statements().deleteValue;
    s.setInt(0, measurementId);
    s.setInt(1, pos);
    s.execute();
}

std::optional<ValueRow> MeasurementStore::refreshValue(int measurementId, int pos) {
    Statement& s = statements().refreshValue;
    s.setInt(0, measurementId);
    s.setInt(1, pos);
    // Climate columns are computed after readAll has closed the statement. The lookup in
    // withClimate runs its own query.
    const QList<ValueRow> rows = withClimate(readAll<MValue>(s));
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

bool MeasurementStore::isClimateSeries(int measurementId) {
    // The sensor's profile number is compared with this value. A series that is absent, or whose
    // sensor has another profile, counts as not climate.
    constexpr int kClimateProfile = 3;
    const std::optional<SeriesRow> series = refreshSeries(measurementId);
    return series && SensorProfiles().profileOf(series->toString(Series::SENSOR)) == kClimateProfile;
}

QList<ValueRow> MeasurementStore::withClimate(QList<ValueRow> rows) {
    // Caches the answer per series: 500 rows of series 7 cost one series read.
    QHash<int, bool> climate; // by MEASUREMENTID
    for (ValueRow& row : rows) {
        const int id = row.toInt(MValue::MEASUREMENTID);
        auto known = climate.constFind(id);
        if (known == climate.cend())
            known = climate.insert(id, isClimateSeries(id));
        computeClimate(row, *known);
    }
    return rows;
}

void MeasurementStore::fillClimate(ValueRow& row) {
    // Puts the single row through the same per-series lookup as a list.
    row = withClimate({row}).first();
}

QList<ValueRow> MeasurementStore::values(int measurementId) {
    // 0 is not used as a series id here; it selects every value row, ordered by MEASUREMENTID and
    // then POS.
    if (measurementId == 0)
        return withClimate(readAll<MValue>(statements().allValues));
    Statement& s = statements().valuesOfSeries;
    s.setInt(0, measurementId);
    return withClimate(readAll<MValue>(s));
}

MeasurementStore::ValuePage MeasurementStore::readValues(ValueColumns& into, int measurementId,
                                                         int afterPos, int limit) {
    Statement& s = statements().valuesPage;
    s.setInt(0, measurementId);
    s.setInt(1, afterPos);
    // The third parameter is the Firebird "rows" count, so at most limit rows come back.
    s.setInt(2, limit);
    // The series is classed once, before the page is opened, and that class applies to every row
    // of the page.
    const bool climateSeries = isClimateSeries(measurementId);
    s.open();
    ValuePage page;
    // page.rows counts the rows read; lastPos stays 0 when none came. Example: afterPos 0, limit
    // 100 over POS 1 to 250 gives rows 100 and lastPos 100, which is the next afterPos.
    for (; s.next(); ++page.rows) {
        into.read(s, ValueColumns::storedColumns(), climateSeries);
        // POS is read at its layout index because the page query selects the columns in layout
        // order.
        page.lastPos = s.toInt(MValue::POS);
    }
    s.close();
    return page;
}

void MeasurementStore::readValueKeys(ValueColumns& into, int measurementId, int afterPos,
                                     int column) {
    const std::span<const int> columns = ValueColumns::keyColumns(column);
    QStringList names;
    for (const int c : columns)
        names << QLatin1String(MValue::names[c]);
    // Built for each call, not cached, because the selected columns depend on column; result
    // column i is columns[i]. There is no row limit, so every later POS is read.
    Statement s(m_connection, QStringLiteral("select %1 from MEASUREMENTVALUE where "
                                             "MEASUREMENTID = ? and POS > ? order by POS")
                                  .arg(names.join(", ")));
    s.setInt(0, measurementId);
    s.setInt(1, afterPos);
    const bool climateSeries = isClimateSeries(measurementId);
    s.open();
    while (s.next())
        into.read(s, columns, climateSeries);
    s.close();
}

void MeasurementStore::readValues(ValueColumns& into, int measurementId, const QList<int>& rows) {
    Statement& s = statements().refreshValue;
    // The series parameter is set once; only POS changes from one row to the next.
    s.setInt(0, measurementId);
    const bool climateSeries = isClimateSeries(measurementId);
    for (const int row : rows) {
        s.setInt(1, into.pos(row));
        s.open();
        if (s.next())
            into.read(s, ValueColumns::storedColumns(), climateSeries);
        s.close();
        into.markWhole(row);
    }
}

QList<ValueRow> MeasurementStore::valuesByDate(int measurementId) {
    Statement& s = statements().valuesByDate;
    s.setInt(0, measurementId);
    // The query selects layout columns 0 to 4, so reading MTEMP + 1 columns fills exactly those
    // and leaves the rest, climate included, null.
    return readAll<MValue>(s, MValue::MTEMP + 1);
}

QList<CustomerRow> MeasurementStore::customers(int customerType) {
    // 0 selects every partner, ordered by CUSTOMERID instead of by name.
    if (customerType == 0)
        return readAll<Customer>(statements().allCustomers);
    Statement& s = statements().customersOfType;
    s.setInt(0, customerType);
    return readAll<Customer>(s);
}

std::optional<QString> MeasurementStore::newestSensor() {
    Statement& s = statements().newestSensor;
    // "first 1" with a descending order gives at most one row.
    s.open();
    std::optional<QString> sensor;
    if (s.next())
        sensor = s.toString(0);
    s.close();
    return sensor;
}

} // namespace data
