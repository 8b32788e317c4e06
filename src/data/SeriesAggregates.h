#pragma once

#include "data/Firebird.h"
#include "data/Rows.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <optional>

namespace data {

// The aggregates of each series over its value rows (AVGVAL, MINVAL, MAXVAL, the averages of
// the other value columns, the count AVGPOS, and the spread of moisture and temperature: sample
// standard deviation and range) kept in the table SERIESAGGREGATES, so the series list is read
// without a pass over the value rows.
//
// Every writer of value rows in this program keeps them exact in its own transaction: it calls
// claimWrites() before it writes value rows and refresh() for each series it changed before it
// commits. A trigger on MEASUREMENTVALUE marks a series stale (STALE above 0) when its value rows
// change in a transaction that did not claim them: another program, an older version of this
// one, a database tool. Stale and missing aggregates are recomputed by rebuild(). Earlier
// versions store the other aggregates without the spread: their writes leave SPREAD null (see
// the trigger SERIESAGGREGATES_SPREAD), which counts as stale too.
class SeriesAggregates {
public:
    // The aggregate columns, in Series order.
    static constexpr int kFirst = Series::AVGVAL;
    static constexpr int kLast = Series::RANGETEMP;

    explicit SeriesAggregates(Connection& connection);
    ~SeriesAggregates();

    // Adds the table, its trigger and their grants where they are missing, in the current
    // transaction (committed with the upgrade steps). Failures are logged, never thrown: the
    // program then computes the aggregates without keeping them.
    void addToSchema();
    // Whether the database keeps the aggregates (table and trigger exist).
    bool isKept();

    // Tells the trigger that the value rows written from now on in the current transaction are
    // this program's, which refreshes their aggregates itself. Call it once per transaction (or
    // per series) before writing value rows; a transaction already claimed costs nothing.
    void claimWrites();
    // Recomputes the aggregates of the series from their value rows and stores them as exact, in
    // the current transaction. Series without value rows keep AVGPOS 0.
    void refresh(const QList<int>& measurementIds);
    // Stores the aggregate columns of `aggregates` as the exact aggregates of the series, in
    // the current transaction: for a writer that knows them from the values it wrote.
    void store(int measurementId, const SeriesRow& aggregates);
    // Removes the aggregates of a deleted series.
    void forget(int measurementId);

    // Computes the aggregates of one series into the aggregate columns of `row` and stores them
    // unless the series changed since they were marked stale (another transaction is writing
    // it): they then stay stale for a later rebuild. Returns whether they were stored. Called
    // outside a writing transaction, it commits its own.
    bool rebuild(int measurementId, SeriesRow& row);

private:
    struct Statements;
    void compute(int measurementId, SeriesRow& row);
    void bindAggregates(Statement& statement, const SeriesRow& row);

    Connection& m_connection;
    std::unique_ptr<Statements> m_statements;
    std::optional<bool> m_kept;
    std::uint64_t m_claimedTransaction = 0; // the writing transaction that claimed last
};

} // namespace data
