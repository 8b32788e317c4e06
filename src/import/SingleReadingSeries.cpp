#include "import/SingleReadingSeries.h"

#include "data/Firebird.h"
#include "data/SeriesAggregates.h"

#include <QStringList>

namespace importer {
namespace {

using data::Series;

// The columns of MEASUREMENT the import sets besides MEASUREMENTID, which the block takes from
// the reading or draws itself.
constexpr int kSeriesColumns[] = {Series::SERIENNUMMER, Series::CAPTION1, Series::CAPTION2,
                                  Series::CAPTION3,     Series::SORTE,    Series::SENSOR,
                                  Series::STARTTIME,    Series::ENDTIME,  Series::MANLOG,
                                  Series::VERSION,      Series::RESULT_GAUGED};
constexpr const char* kDrawnIdVariable = "QUILLBOX_SERIES_ID";
constexpr int kAggregateCount = data::SeriesAggregates::kLast - data::SeriesAggregates::kFirst + 1;

struct Parameters {
    QStringList declarations; // "V_POS type of column MEASUREMENTVALUE.POS = ?"
    QStringList names;        // ":V_POS"
    void add(const QString& prefix, const char* table, const char* column) {
        const QString name = prefix + QLatin1String(column);
        declarations << QStringLiteral("%1 type of column %2.%3 = ?")
                            .arg(name, QLatin1String(table), QLatin1String(column));
        names << u':' + name;
    }
};

// The parameters in binding order: the value columns, the series columns, the key, the
// aggregates. Each takes the type of its column, so values convert as the single inserts
// convert them. The aggregates of a new series are inserted: its value row, written in a
// transaction that claimed it, made no row for them.
//
// Without an id in the reading the block is the series' duplicate test and id draw as well: a
// key already held returns 0 and draws nothing. A drawn id is kept in a context variable, which
// outlives the undoing of a failed statement (unlike its rows): the long way stores the series
// under it, as it would have under an id drawn beforehand.
QString blockSql() {
    Parameters value, series, aggregates;
    QStringList valueColumns, valueNames(QStringLiteral(":MEASUREMENTID")), seriesColumns,
        aggregateColumns;
    for (const char* column : kValueColumns) {
        value.add(QStringLiteral("V_"), "MEASUREMENTVALUE", column);
        valueColumns << QLatin1String(column);
    }
    valueNames << value.names.mid(1);
    for (const int column : kSeriesColumns) {
        series.add(QStringLiteral("S_"), "MEASUREMENT", Series::names[column]);
        seriesColumns << QLatin1String(Series::names[column]);
    }
    for (int c = data::SeriesAggregates::kFirst; c <= data::SeriesAggregates::kLast; ++c) {
        aggregates.add(QStringLiteral("A_"), "SERIESAGGREGATES", Series::names[c]);
        aggregateColumns << QLatin1String(Series::names[c]);
    }
    return QStringLiteral(
               "execute block (%1, %2, K_SERIESKEY type of column SERIESKEYS.SERIESKEY = ?, %3)\n"
               "returns (MEASUREMENTID type of column MEASUREMENT.MEASUREMENTID)\n"
               "as begin\n"
               "  MEASUREMENTID = :V_MEASUREMENTID;\n"
               "  if (MEASUREMENTID is null) then begin\n"
               "    if (exists(select 1 from SERIESKEYS where SERIESKEY = :K_SERIESKEY)) then\n"
               "      MEASUREMENTID = 0;\n"
               "    else begin\n"
               "      MEASUREMENTID = gen_id(GEN_MEASUREMENT_ID, 1);\n"
               "      rdb$set_context('USER_TRANSACTION', '%10', MEASUREMENTID);\n"
               "    end\n"
               "  end\n"
               "  if (MEASUREMENTID <> 0) then begin\n"
               "    insert into MEASUREMENT (MEASUREMENTID, %4) values (:MEASUREMENTID, %5);\n"
               "    insert into SERIESKEYS (SERIESKEY, MEASUREMENTID) "
               "values (:K_SERIESKEY, :MEASUREMENTID);\n"
               "    insert into MEASUREMENTVALUE (%6) values (%7);\n"
               "    insert into SERIESAGGREGATES (%8, STALE, SPREAD, MEASUREMENTID) "
               "values (%9, 0, 1, :MEASUREMENTID);\n"
               "  end\n"
               "  suspend;\n"
               "end")
        .arg(value.declarations.join(", "), series.declarations.join(", "),
             aggregates.declarations.join(", "), seriesColumns.join(", "),
             series.names.join(", "), valueColumns.join(", "), valueNames.join(", "),
             aggregateColumns.join(", "), aggregates.names.join(", "),
             QLatin1String(kDrawnIdVariable));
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

} // namespace

// Typed binding straight from the parsed row: this runs once per value line.
void bindValueRow(data::Statement& statement, const ValueRow& row, bool basic, int first) {
    if (row.measurementId != 0)
        statement.setInt(first, row.measurementId);
    else
        statement.setNull(first);
    statement.setInt(first + 1, row.pos);
    statement.setDateTime(first + 2, row.mdate); // its wall-clock date and time; invalid binds NULL
    bindNumber(statement, first + 3, row.mval);
    bindText(statement, first + 4, row.unit);
    bindNumber(statement, first + 5, row.mtemp);
    bindText(statement, first + 6, row.unitTemp);
    if (basic)
        return;
    bindNumber(statement, first + 7, row.weight);
    bindText(statement, first + 8, row.weightUnit);
    bindNumber(statement, first + 9, row.bulk);
    bindText(statement, first + 10, row.bulkUnit);
    bindNumber(statement, first + 11, row.atro);
    bindText(statement, first + 12, row.atroUnit);
    bindNumber(statement, first + 13, row.hektoliter);
    bindText(statement, first + 14, row.hektoliterUnit);
    bindText(statement, first + 15, row.barcode);
}

QString valueInsertSql(bool basic) {
    QStringList columns;
    for (int c = 0; c < (basic ? kBasicValueColumns : int(std::size(kValueColumns))); ++c)
        columns << QLatin1String(kValueColumns[c]);
    const QStringList marks(columns.size(), QStringLiteral("?"));
    return QStringLiteral("insert into MEASUREMENTVALUE (%1) values (%2)")
        .arg(columns.join(", "), marks.join(", "));
}

SingleReadingSeries::SingleReadingSeries(data::Connection& connection)
    : m_connection(connection),
      m_statement(std::make_unique<data::Statement>(connection, blockSql())) {}

SingleReadingSeries::~SingleReadingSeries() = default;

int SingleReadingSeries::store(const data::SeriesRow& series, const QByteArray& key,
                               const ValueRow& reading, const data::SeriesRow& aggregates) {
    data::Statement& s = *m_statement;
    bindValueRow(s, reading, false);
    int parameter = int(std::size(kValueColumns));
    for (const int column : kSeriesColumns)
        s.setValue(parameter++, series.value(column));
    s.setString(parameter++, QString::fromLatin1(key));
    for (int i = 0; i < kAggregateCount; ++i)
        s.setValue(parameter++, aggregates.value(data::SeriesAggregates::kFirst + i));
    // A block that returns a row is run as a query: it must go into the writing transaction.
    // (Executed as a singleton instead, it costs the engine more per series, and without its
    // SUSPEND it returns no row at all.)
    m_connection.startTransaction();
    s.open();
    if (!s.next())
        throw data::FbError(QStringLiteral("The series block returned no row"));
    const int id = s.toInt(0);
    s.close();
    if (reading.measurementId == 0 && id != 0)
        m_lastDrawnId = id;
    return id;
}

int SingleReadingSeries::idDrawnByFailedStore() {
    if (!m_drawnId)
        m_drawnId = std::make_unique<data::Statement>(
            m_connection, QStringLiteral("select cast(rdb$get_context('USER_TRANSACTION', '%1') "
                                         "as integer) from RDB$DATABASE")
                              .arg(QLatin1String(kDrawnIdVariable)));
    data::Statement& s = *m_drawnId;
    s.open();
    const int id = s.next() ? s.toInt(0) : 0;
    s.close();
    // The variable still holds an earlier id where the statement failed before its draw.
    if (id == m_lastDrawnId)
        return 0;
    m_lastDrawnId = id;
    return id;
}

} // namespace importer
