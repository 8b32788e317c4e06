#pragma once

#include <QString>

namespace data {

class Connection;

// Schema changes that a start after a kill at any moment completes.
//
// A process killed while the engine commits a new table leaves page records of the relation
// number it had drawn; the next table to draw that number cannot create its index ("cannot
// create index ..."), and a multi-column "alter table" may be left with only some of its
// columns. Both are repaired here.

// Whether a query of the system tables with one parameter ("select count(*) from RDB$INDICES
// where RDB$INDEX_NAME = ?") counts a row for this name: an object the schema has (committed).
bool schemaHas(Connection& connection, const char* countQuery, const QString& name);
// Whether the database has a table of this name.
bool tableExists(Connection& connection, const QString& table);

// Runs one DDL statement and commits it. Leftovers of an interrupted table creation are cleared
// (a table of no consequence is created and dropped, which takes the relation number and frees
// its pages) and the statement is tried again. Throws FbError when it fails otherwise.
void applySchemaChange(Connection& connection, const QString& sql);

// Creates a table (with its primary key) through applySchemaChange unless it exists.
void createTable(Connection& connection, const QString& table, const QString& createSql);

// For a statement "alter table T\nadd C1 TYPE,\nadd C2 TYPE ...": adds, one by one, each of its
// columns that T lacks. Returns whether it added any.
bool completeAddedColumns(Connection& connection, const QString& alterSql);

} // namespace data
