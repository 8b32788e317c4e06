#include "import/SingleReadingSeries.h"

#include "data/Firebird.h"
#include "data/SeriesAggregates.h"

#include <QStringList>

namespace importer {
namespace {

using data::Series;

// The columns of MEASUREMENT the import sets, MEASUREMENTID first.
constexpr int kSeriesColumns[] = {Series::MEASUREMENTID, Series::SERIENNUMMER, Series::CAPTION1,
                                  Series::CAPTION2,      Series::CAPTION3,     Series::SORTE,
                                  Series::SENSOR,        Series::STARTTIME,    Series::ENDTIME,
                                  Series::MANLOG,        Series::VERSION,      Series::RESULT_GAUGED};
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
QString blockSql() {
    Parameters value, series, aggregates;
    QStringList valueColumns, seriesColumns, aggregateColumns;
    for (const char* column : kValueColumns) {
        value.add(QStringLiteral("V_"), "MEASUREMENTVALUE", column);
        valueColumns << QLatin1String(column);
    }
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
               "as begin\n"
               "  insert into MEASUREMENT (%4) values (%5);\n"
               "  insert into SERIESKEYS (SERIESKEY, MEASUREMENTID) "
               "values (:K_SERIESKEY, :S_MEASUREMENTID);\n"
               "  insert into MEASUREMENTVALUE (%6) values (%7);\n"
               "  insert into SERIESAGGREGATES (%8, STALE, SPREAD, MEASUREMENTID) "
               "values (%9, 0, 1, :S_MEASUREMENTID);\n"
               "end")
        .arg(value.declarations.join(", "), series.declarations.join(", "),
             aggregates.declarations.join(", "), seriesColumns.join(", "),
             series.names.join(", "), valueColumns.join(", "), value.names.join(", "),
             aggregateColumns.join(", "), aggregates.names.join(", "));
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

SingleReadingSeries::SingleReadingSeries(data::Connection& connection)
    : m_statement(std::make_unique<data::Statement>(connection, blockSql())) {}

SingleReadingSeries::~SingleReadingSeries() = default;

void SingleReadingSeries::store(const data::SeriesRow& series, const QByteArray& key,
                                const ValueRow& reading, const data::SeriesRow& aggregates) {
    data::Statement& s = *m_statement;
    bindValueRow(s, reading, false);
    int parameter = int(std::size(kValueColumns));
    for (const int column : kSeriesColumns)
        s.setValue(parameter++, series.value(column));
    s.setString(parameter++, QString::fromLatin1(key));
    for (int i = 0; i < kAggregateCount; ++i)
        s.setValue(parameter++, aggregates.value(data::SeriesAggregates::kFirst + i));
    s.execute();
}

} // namespace importer
