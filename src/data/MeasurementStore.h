#pragma once

#include "data/Firebird.h"
#include "data/Rows.h"
#include "data/SeriesAggregates.h"
#include "data/SeriesKeys.h"
#include "data/ValueColumns.h"

#include <QList>

#include <optional>

namespace data {

// The statements through which the program reads and writes MEASUREMENT, MEASUREMENTVALUE and
// CUSTOMER, prepared once and reused, all in the connection's shared transaction. Writing
// statements bind every value; no SQL text is built from data.
class MeasurementStore {
public:
    explicit MeasurementStore(Connection& connection);
    ~MeasurementStore();

    Connection& connection() const { return m_connection; }

    // Draws the next value of GEN_MEASUREMENT_ID (every call advances it).
    int newMeasurementId();

    // Series rows: the stored columns (Series::StoredCount) of the row.
    void insertSeries(const SeriesRow& row);
    void updateSeries(int oldMeasurementId, const SeriesRow& row); // every stored column
    void deleteSeries(int measurementId);                          // the series row only
    // The stored columns of one series as MEASUREMENT holds them now; nullopt when absent.
    std::optional<SeriesRow> refreshSeries(int measurementId);
    // The same, locking the row for the writing transaction (an operation about to change it);
    // waits the lock time-out at most for another workstation's operation on the row.
    std::optional<SeriesRow> lockSeries(int measurementId);
    // Writes the series row unchanged: its record version then tells the other workstations
    // that its value rows changed.
    void touchSeries(int measurementId);

    // Series rows with their kept aggregates (SeriesAggregates), ordered by MEASUREMENTID: every
    // series, those with an id above the given one, or one series (nullopt when MEASUREMENT has
    // no such row). AVGPOS is 0 for a series without value rows; every aggregate column, AVGPOS
    // included, is null where none are kept or they are stale. BRANCHE stays null.
    QList<SeriesRow> seriesList();
    QList<SeriesRow> seriesListAbove(int measurementId);
    std::optional<SeriesRow> listedSeries(int measurementId);

    // The aggregates of the series, kept by every writer of value rows.
    SeriesAggregates& aggregates() { return m_aggregates; }
    // The identities of the stored logs, for the duplicate test.
    SeriesKeys& keys() { return m_keys; }

    // Value rows (all stored columns; tautemp and absfeuchte computed).
    void insertValue(const ValueRow& row);
    void updateValue(int oldMeasurementId, int oldPos, const ValueRow& row);
    void deleteValue(int measurementId, int pos);
    std::optional<ValueRow> refreshValue(int measurementId, int pos);
    // The value rows of one series by POS; 0 gives every value row of every series.
    QList<ValueRow> values(int measurementId);
    // Reads one page of the value rows of a series whole into `into` (ValueColumns::read): at
    // most `limit` rows with a POS above `afterPos`, by POS (a browser reads a long series page
    // by page). Says how many came and the POS of the last.
    struct ValuePage {
        int rows = 0;
        int lastPos = 0;
    };
    ValuePage readValues(ValueColumns& into, int measurementId, int afterPos, int limit);
    // Reads what ordering by `column` needs (ValueColumns::keyColumns) of every value row of a
    // series with a POS above `afterPos`: the rows not held yet join `into` by that key alone.
    // A fraction of reading them whole, so a long series can be sorted before it is read.
    void readValueKeys(ValueColumns& into, int measurementId, int afterPos, int column);
    // Reads held rows whole, each by its POS; a row no longer stored is marked whole as it is.
    void readValues(ValueColumns& into, int measurementId, const QList<int>& rows);
    // Fills tautemp and absfeuchte (computeClimate); a series belongs to the climate profile
    // when its sensor does.
    QList<ValueRow> withClimate(QList<ValueRow> rows);
    void fillClimate(ValueRow& row);
    bool isClimateSeries(int measurementId);
    // The value rows of one series by MDATE with MEASUREMENTID, POS, MDATE, MVAL, MTEMP only.
    QList<ValueRow> valuesByDate(int measurementId);

    // Business partners of one type by name (1 customers, 2 suppliers); 0 gives the whole
    // table by CUSTOMERID.
    QList<CustomerRow> customers(int customerType);

    // SENSOR of the series with the highest MEASUREMENTID; nullopt when there is none.
    std::optional<QString> newestSensor();

private:
    struct Statements;
    Statements& statements();

    QList<SeriesRow> readSeries(Statement& kept, Statement& plain);

    Connection& m_connection;
    SeriesAggregates m_aggregates;
    SeriesKeys m_keys;
    std::unique_ptr<Statements> m_statements;
};

} // namespace data
