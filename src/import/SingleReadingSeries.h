#pragma once

#include "data/Rows.h"
#include "import/ImportRows.h"

#include <QByteArray>

#include <memory>

namespace data {
class Connection;
class Statement;
} // namespace data

namespace importer {

// Stores a series of one reading in one statement: its row in MEASUREMENT, its key in
// SERIESKEYS, its value row and its aggregates. Whatever part the database refuses, it undoes
// the whole statement, so the series needs no savepoint of its own. Per series, the engine's
// work is that of one statement instead of eight.
//
// Only for a database that keeps both the keys and the aggregates, in a transaction that has
// claimed its value rows (data::SeriesAggregates::claimWrites).
class SingleReadingSeries {
public:
    explicit SingleReadingSeries(data::Connection& connection);
    ~SingleReadingSeries();

    // The stored columns of `series` (MEASUREMENTID first), the key claimed for it, the reading
    // and the aggregate columns of `aggregates`. Throws data::FbError.
    void store(const data::SeriesRow& series, const QByteArray& key, const ValueRow& reading,
               const data::SeriesRow& aggregates);

private:
    std::unique_ptr<data::Statement> m_statement;
};

// Binds the import's value columns from parameter `first` on: MEASUREMENTID, POS, MDATE, MVAL,
// UNIT, MTEMP, UNITTEMP and, unless `basic`, WEIGHT ... BARCODE (kValueColumns).
void bindValueRow(data::Statement& statement, const ValueRow& row, bool basic, int first = 0);

// The value columns the import fills, in the order bindValueRow() binds them; the first
// kBasicValueColumns are those of most rows.
inline constexpr const char* kValueColumns[] = {
    "MEASUREMENTID", "POS",        "MDATE",      "MVAL",           "UNIT",    "MTEMP",
    "UNITTEMP",      "WEIGHT",     "WEIGHTUNIT", "BULK",           "BULKUNIT", "ATRO",
    "ATROIUNIT",     "HEKTOLITER", "HEKTOLITERUNIT", "BARCODE"};
inline constexpr int kBasicValueColumns = 7;

} // namespace importer
