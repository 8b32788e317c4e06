/*
 * Runs DDL so that a start after a kill can finish what an earlier one began. Each statement is
 * committed on its own. When the engine reports an index creation error, a scratch table is
 * created and dropped, and the statement is tried again, up to three attempts. Existence checks
 * run one-parameter count queries on the system tables. completeAddedColumns splits a multi-line
 * "alter table" and adds, one at a time, only the columns that RDB$RELATION_FIELDS lacks.
 */
#include "data/SchemaChange.h"

#include "data/Firebird.h"
#include "support/EventLog.h"

#include <QRegularExpression>
#include <QStringList>

#include <ibase.h> // isc_idx_create_err

namespace data {
namespace {

const QString kScratchTable = QStringLiteral("QUILLBOX_SCRATCH");
// Counts every try, including the first, so at most two clearings run before the error is
// rethrown.
constexpr int kAttempts = 3;

// On failure the transaction is rolled back before rethrowing, so the connection holds no
// half-done DDL.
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
    // The scratch table may already exist if an earlier clearing was killed between create and
    // drop; then only the drop runs.
    if (!tableExists(connection, kScratchTable))
        runCommitted(connection, QStringLiteral("create table %1 (A integer)").arg(kScratchTable));
    runCommitted(connection, QStringLiteral("drop table %1").arg(kScratchTable));
}

QStringList columnsOf(Connection& connection, const QString& table) {
    Statement query(connection, "select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                "where RDB$RELATION_NAME = ?");
    query.setString(0, table);
    query.open();
    QStringList names;
    while (query.next())
        names << query.toString(0);
    query.close();
    return names;
}

} // namespace

bool schemaHas(Connection& connection, const char* countQuery, const QString& name) {
    Statement query(connection, QString::fromLatin1(countQuery));
    query.setString(0, name);
    query.open();
    // No row, or a count of zero, gives false.
    const bool has = query.next() && query.toInt(0) > 0;
    query.close();
    return has;
}

bool tableExists(Connection& connection, const QString& table) {
    return schemaHas(connection, "select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?",
                     table);
}

void applySchemaChange(Connection& connection, const QString& sql) {
    // Pending work is committed first, so a rollback in runCommitted discards only this statement.
    connection.commit(Connection::Notice::Nobody);
    for (int attempt = 1;; ++attempt) {
        try {
            runCommitted(connection, sql);
            return;
        } catch (const FbError& error) {
            // For example, attempt 1 fails with the index error and is cleared, attempt 2 fails
            // and is cleared, and attempt 3 rethrows; any other error rethrows at once.
            if (!error.hasCode(isc_idx_create_err) || attempt == kAttempts)
                throw;
            support::writeLog(error.text() +
                              QStringLiteral("; clearing what an interrupted creation left"));
            clearLeftRelation(connection);
        }
    }
}

void createTable(Connection& connection, const QString& table, const QString& createSql) {
    if (!tableExists(connection, table))
        applySchemaChange(connection, createSql);
}

bool completeAddedColumns(Connection& connection, const QString& alterSql) {
    static const QRegularExpression table(QStringLiteral("^alter table (\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The lazy capture drops an optional trailing comma: "add SDVAL double precision," gives SDVAL
    // and "double precision".
    static const QRegularExpression column(QStringLiteral("^add (\\w+) (.+?),?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = alterSql.split(u'\n');
    const QRegularExpressionMatch tableMatch = table.match(lines.value(0));
    if (!tableMatch.hasMatch())
        return false;
    // Upper-cased to match the stored names in RDB$RELATION_FIELDS, which columnsOf compares after
    // trimming.
    const QString name = tableMatch.captured(1).toUpper();
    const QStringList present = columnsOf(connection, name);
    bool added = false;
    for (const QString& line : lines.mid(1)) {
        const QRegularExpressionMatch match = column.match(line);
        // Lines that do not match are skipped, as are columns already present, so a rerun after a
        // kill adds only the rest.
        if (!match.hasMatch() || present.contains(match.captured(1).toUpper()))
            continue;
        applySchemaChange(connection, QStringLiteral("alter table %1 add %2 %3")
                                          .arg(name, match.captured(1), match.captured(2)));
        added = true;
    }
    return added;
}

} // namespace data
