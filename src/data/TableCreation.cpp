/*
 * Creates tables only when they are absent and answers whether a table exists by counting its rows
 * in RDB$RELATIONS. createTable commits first, then loops: it checks for the table, runs the
 * create statement with its own commit, and on an index-creation error clears relation leftovers
 * through a scratch table before the next attempt.
 */
#include "data/TableCreation.h"

#include "data/Firebird.h"
#include "support/EventLog.h"

#include <ibase.h> // isc_idx_create_err

namespace data {
namespace {

const QString kScratchTable = QStringLiteral("QUILLBOX_SCRATCH");
constexpr int kAttempts = 3;

// Commits right after the statement, or rolls back on failure, so no half-done transaction stays
// open when the error is rethrown.
void runCommitted(Connection& connection, const QString& sql) {
    try {
        connection.execute(sql);
        connection.commit(Connection::Notice::Nobody);
    } catch (const FbError&) {
        connection.rollback();
        throw;
    }
}

// Takes the relation number an interrupted creation left behind, and frees its pages.
void clearLeftRelation(Connection& connection) {
    // The scratch table is created only if absent (left by an earlier run), so the drop always
    // finds a table.
    if (!tableExists(connection, kScratchTable))
        runCommitted(connection, QStringLiteral("create table %1 (A integer)").arg(kScratchTable));
    runCommitted(connection, QStringLiteral("drop table %1").arg(kScratchTable));
}

} // namespace

bool tableExists(Connection& connection, const QString& table) {
    Statement query(connection, "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?");
    query.setString(0, table);
    query.open();
    const bool exists = query.next() && query.toInt(0) > 0;
    query.close();
    return exists;
}

void createTable(Connection& connection, const QString& table, const QString& createSql) {
    // Ends the open transaction so the existence check sees tables that other attachments
    // committed.
    connection.commit(Connection::Notice::Nobody);
    for (int attempt = 1;; ++attempt) {
        if (tableExists(connection, table))
            return;
        try {
            runCommitted(connection, createSql);
            return;
        } catch (const FbError& error) {
            // Clearing and another try happen only for an index-creation error, with the table
            // still absent, on attempts 1 and 2; attempt 3 rethrows whatever fails.
            if (!error.hasCode(isc_idx_create_err) || attempt == kAttempts ||
                tableExists(connection, table))
                throw;
            support::writeLog(QStringLiteral("%1: %2; clearing what an interrupted creation left")
                                  .arg(table, error.text()));
            clearLeftRelation(connection);
        }
    }
}

} // namespace data
