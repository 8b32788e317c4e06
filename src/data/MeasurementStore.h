#pragma once

#include "data/Firebird.h"
#include "data/Rows.h"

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

    // Series with at least one value row, with their aggregates, ordered by MEASUREMENTID:
    // every one, those with an id above the given one, or one series (nullopt when it has no
    // value rows). BRANCHE stays null; the series model fills it.
    QList<SeriesRow> seriesWithValues();
    QList<SeriesRow> seriesWithValuesAbove(int measurementId);
    std::optional<SeriesRow> seriesWithValues(int measurementId);

    // Value rows (all stored columns; tautemp and absfeuchte computed).
    void insertValue(const ValueRow& row);
    void updateValue(int oldMeasurementId, int oldPos, const ValueRow& row);
    void deleteValue(int measurementId, int pos);
    std::optional<ValueRow> refreshValue(int measurementId, int pos);
    // The value rows of one series by POS; 0 gives every value row of every series.
    QList<ValueRow> values(int measurementId);
    // Fills tautemp and absfeuchte (computeClimate); a series belongs to the climate profile
    // when its sensor does.
    QList<ValueRow> withClimate(QList<ValueRow> rows);
    void fillClimate(ValueRow& row);
    // One page of the value rows of a series: at most `limit` rows with a POS above `afterPos`,
    // by POS (a browser reads a long series page by page).
    QList<ValueRow> values(int measurementId, int afterPos, int limit);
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

    Connection& m_connection;
    std::unique_ptr<Statements> m_statements;
};

} // namespace data
