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

// Stores a series of one reading in one statement: its duplicate test and id draw where the
// reading has no id yet, its row in MEASUREMENT, its key in SERIESKEYS, its value row and its
// aggregates. Whatever part the database refuses, it undoes all of them, so the series needs no
// savepoint of its own. Per series, the engine's work is that of one statement instead of ten.
//
// Only for a database that keeps both the keys and the aggregates, in a transaction that has
// claimed its value rows (data::SeriesAggregates::claimWrites).
class SingleReadingSeries {
public:
    explicit SingleReadingSeries(data::Connection& connection);
    ~SingleReadingSeries();

    // The stored columns of `series`, the key claimed for it, the reading and the aggregate
    // columns of `aggregates`. The series takes the reading's MEASUREMENTID; a reading without
    // one has the statement test the key and draw the id. Returns the series' id; 0 when the key
    // is held (nothing drawn). Throws data::FbError; nothing is stored then.
    int store(const data::SeriesRow& series, const QByteArray& key, const ValueRow& reading,
               const data::SeriesRow& aggregates);
    // After store() threw for a reading without an id: the id it drew before the database
    // refused a row, 0 when it drew none. Ids are never given back, so the series keeps it.
    int idDrawnByFailedStore();

private:
    data::Connection& m_connection;
    std::unique_ptr<data::Statement> m_statement;
    std::unique_ptr<data::Statement> m_drawnId; // prepared on first use
    int m_lastDrawnId = 0;
};

// Binds the import's value columns from parameter `first` on: MEASUREMENTID, POS, MDATE, MVAL,
// UNIT, MTEMP, UNITTEMP and, unless `basic`, WEIGHT ... BARCODE (kValueColumns).
void bindValueRow(data::Statement& statement, const ValueRow& row, bool basic, int first = 0);

// The insert of a value row with the columns bindValueRow() binds; the others stay NULL.
QString valueInsertSql(bool basic);

// The value columns the import fills, in the order bindValueRow() binds them; the first
// kBasicValueColumns are those of most rows.
inline constexpr const char* kValueColumns[] = {
    "MEASUREMENTID", "POS",        "MDATE",      "MVAL",           "UNIT",    "MTEMP",
    "UNITTEMP",      "WEIGHT",     "WEIGHTUNIT", "BULK",           "BULKUNIT", "ATRO",
    "ATROIUNIT",     "HEKTOLITER", "HEKTOLITERUNIT", "BARCODE"};
inline constexpr int kBasicValueColumns = 7;

} // namespace importer
