#include "data/MeasurementStore.h"

#include "data/SensorProfiles.h"

#include <QStringList>

namespace data {
namespace {

template <typename Layout> QStringList storedNames(const QString& prefix = {}) {
    QStringList names;
    for (int c = 0; c < Layout::StoredCount; ++c)
        names << prefix + QLatin1String(Layout::names[c]);
    return names;
}

template <typename Layout> QString columnList(const QString& prefix = {}) {
    return storedNames<Layout>(prefix).join(", ");
}

QString placeholders(int count) {
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(", ");
}

template <typename Layout> QString insertSql(const char* table) {
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(QLatin1String(table), columnList<Layout>(), placeholders(Layout::StoredCount));
}

template <typename Layout> QString updateSql(const char* table, const QString& where) {
    QStringList sets;
    for (const QString& name : storedNames<Layout>())
        sets << name + " = ?";
    return QStringLiteral("update %1 set %2 where %3")
        .arg(QLatin1String(table), sets.join(", "), where);
}

// The series rows with their aggregates. The value rows are grouped per MEASUREMENTID in a
// derived table first, which walks the primary key of MEASUREMENTVALUE in order, and only then
// joined with MEASUREMENT: the same rows and values as joining first and grouping by every
// series column, several times faster. %1 limits the value rows (a constant condition).
QString seriesSql(const QString& valueCondition) {
    return QStringLiteral(
               "select %1, a.AVGVAL, a.MINVAL, a.MAXVAL, a.AVGTEMP, a.AVGBULK, a.AVGATRO, "
               "a.AVGWEIGHT, a.AVGCO2, a.AVGHEKTOLITER, a.AVGTAUPUNKT, a.AVGLUFTDRUCK, "
               "a.AVGVOC, a.AVGPOS "
               "from (select v.MEASUREMENTID, avg(v.MVAL) as AVGVAL, min(v.MVAL) as MINVAL, "
               "max(v.MVAL) as MAXVAL, avg(v.MTEMP) as AVGTEMP, avg(v.BULK) as AVGBULK, "
               "avg(v.ATRO) as AVGATRO, avg(v.WEIGHT) as AVGWEIGHT, avg(v.CO2) as AVGCO2, "
               "avg(v.HEKTOLITER) as AVGHEKTOLITER, avg(v.TAUPUNKT) as AVGTAUPUNKT, "
               "avg(v.LUFTDRUCK) as AVGLUFTDRUCK, avg(v.VOC) as AVGVOC, count(v.POS) as AVGPOS "
               "from MEASUREMENTVALUE v %2 group by v.MEASUREMENTID) a "
               "join MEASUREMENT m on m.MEASUREMENTID = a.MEASUREMENTID "
               "order by m.MEASUREMENTID")
        .arg(columnList<Series>("m."), valueCondition);
}

template <typename Layout>
void bind(Statement& statement, const Row<Layout>& row, int firstParameter = 0) {
    for (int c = 0; c < Layout::StoredCount; ++c)
        statement.setValue(firstParameter + c, row.value(c));
}

// Columns are selected in layout order, so result column c is layout column c.
template <typename Layout>
Row<Layout> read(const Statement& statement, int count = Layout::StoredCount) {
    Row<Layout> row;
    for (int c = 0; c < count; ++c)
        row.setValue(c, statement.value(c));
    return row;
}

template <typename Layout>
QList<Row<Layout>> readAll(Statement& statement, int count = Layout::StoredCount) {
    QList<Row<Layout>> rows;
    statement.open();
    while (statement.next())
        rows.append(read<Layout>(statement, count));
    statement.close();
    return rows;
}

} // namespace

struct MeasurementStore::Statements {
    explicit Statements(Connection& c)
        : newId(c, "select gen_id(GEN_MEASUREMENT_ID, 1) from RDB$DATABASE"),
          insertSeries(c, insertSql<Series>("MEASUREMENT")),
          updateSeries(c, updateSql<Series>("MEASUREMENT", "MEASUREMENTID = ?")),
          deleteSeries(c, "delete from MEASUREMENT where MEASUREMENTID = ?"),
          refreshSeries(c, QStringLiteral("select %1 from MEASUREMENT where MEASUREMENTID = ?")
                               .arg(columnList<Series>())),
          lockSeries(c, QStringLiteral("select %1 from MEASUREMENT where MEASUREMENTID = ? "
                                       "with lock")
                            .arg(columnList<Series>())),
          touchSeries(c, "update MEASUREMENT set SERIENNUMMER = SERIENNUMMER "
                         "where MEASUREMENTID = ?"),
          allSeries(c, seriesSql({})), seriesAbove(c, seriesSql("where v.MEASUREMENTID > ?")),
          oneSeries(c, seriesSql("where v.MEASUREMENTID = ?")),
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

    Statement newId, insertSeries, updateSeries, deleteSeries, refreshSeries;
    Statement lockSeries, touchSeries;
    Statement allSeries, seriesAbove, oneSeries;
    Statement insertValue, updateValue, deleteValue, refreshValue;
    Statement valuesOfSeries, valuesPage, allValues, valuesByDate;
    Statement customersOfType, allCustomers, newestSensor;
};

MeasurementStore::MeasurementStore(Connection& connection)
    : m_connection(connection), m_statements(std::make_unique<Statements>(connection)) {}

MeasurementStore::~MeasurementStore() = default;

MeasurementStore::Statements& MeasurementStore::statements() {
    return *m_statements;
}

int MeasurementStore::newMeasurementId() {
    Statement& s = statements().newId;
    s.open();
    if (!s.next())
        throw FbError(QStringLiteral("GEN_MEASUREMENT_ID gave no value"));
    const int id = s.toInt(0);
    s.close();
    return id;
}

void MeasurementStore::insertSeries(const SeriesRow& row) {
    Statement& s = statements().insertSeries;
    bind(s, row);
    s.execute();
}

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

QList<SeriesRow> MeasurementStore::seriesWithValues() {
    return readAll<Series>(statements().allSeries, Series::BRANCHE);
}

QList<SeriesRow> MeasurementStore::seriesWithValuesAbove(int measurementId) {
    Statement& s = statements().seriesAbove;
    s.setInt(0, measurementId);
    return readAll<Series>(s, Series::BRANCHE);
}

std::optional<SeriesRow> MeasurementStore::seriesWithValues(int measurementId) {
    Statement& s = statements().oneSeries;
    s.setInt(0, measurementId);
    const QList<SeriesRow> rows = readAll<Series>(s, Series::BRANCHE);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

void MeasurementStore::insertValue(const ValueRow& row) {
    Statement& s = statements().insertValue;
    bind(s, row);
    s.execute();
}

void MeasurementStore::updateValue(int oldMeasurementId, int oldPos, const ValueRow& row) {
    Statement& s = statements().updateValue;
    bind(s, row);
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
    const QList<ValueRow> rows = withClimate(readAll<MValue>(s));
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

QList<ValueRow> MeasurementStore::withClimate(QList<ValueRow> rows) {
    constexpr int kClimateProfile = 3;
    const SensorProfiles profiles; // read once for the whole list
    QHash<int, bool> climate;      // by MEASUREMENTID
    for (ValueRow& row : rows) {
        const int id = row.toInt(MValue::MEASUREMENTID);
        auto known = climate.constFind(id);
        if (known == climate.cend()) {
            const std::optional<SeriesRow> series = refreshSeries(id);
            known = climate.insert(
                id, series && profiles.profileOf(series->toString(Series::SENSOR)) ==
                                  kClimateProfile);
        }
        computeClimate(row, *known);
    }
    return rows;
}

void MeasurementStore::fillClimate(ValueRow& row) {
    row = withClimate({row}).first();
}

QList<ValueRow> MeasurementStore::values(int measurementId) {
    if (measurementId == 0)
        return withClimate(readAll<MValue>(statements().allValues));
    Statement& s = statements().valuesOfSeries;
    s.setInt(0, measurementId);
    return withClimate(readAll<MValue>(s));
}

QList<ValueRow> MeasurementStore::values(int measurementId, int afterPos, int limit) {
    Statement& s = statements().valuesPage;
    s.setInt(0, measurementId);
    s.setInt(1, afterPos);
    s.setInt(2, limit);
    return withClimate(readAll<MValue>(s));
}

QList<ValueRow> MeasurementStore::valuesByDate(int measurementId) {
    Statement& s = statements().valuesByDate;
    s.setInt(0, measurementId);
    return readAll<MValue>(s, MValue::MTEMP + 1);
}

QList<CustomerRow> MeasurementStore::customers(int customerType) {
    if (customerType == 0)
        return readAll<Customer>(statements().allCustomers);
    Statement& s = statements().customersOfType;
    s.setInt(0, customerType);
    return readAll<Customer>(s);
}

std::optional<QString> MeasurementStore::newestSensor() {
    Statement& s = statements().newestSensor;
    s.open();
    std::optional<QString> sensor;
    if (s.next())
        sensor = s.toString(0);
    s.close();
    return sensor;
}

} // namespace data
