#pragma once

#include <QString>

namespace data {

class Connection;

// Whether the database has a table of this name (committed).
bool tableExists(Connection& connection, const QString& table);

// Creates a table (with its primary key) and commits, unless it exists already. A process
// killed while the engine committed an earlier attempt leaves page records of the relation
// number it had drawn; the next table to draw that number cannot create its index ("cannot
// create index ..."). Such leftovers are cleared by creating and dropping a table of no
// consequence, which takes the number and frees its pages, and the creation is tried again.
// Throws FbError when the table cannot be made.
void createTable(Connection& connection, const QString& table, const QString& createSql);

} // namespace data
