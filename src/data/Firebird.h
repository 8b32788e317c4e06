#pragma once

#include "support/Error.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace data {

// A failure reported by Firebird; text() is Firebird's own status text.
class FbError : public support::Error {
public:
    explicit FbError(const QString& text, std::intptr_t errorCode = 0,
                     std::source_location where = std::source_location::current())
        : support::Error(text, where), m_errorCode(errorCode) {}

    // The first ISC error code of the status vector (isc_xxx), 0 when the error is our own.
    std::intptr_t errorCode() const { return m_errorCode; }

private:
    std::intptr_t m_errorCode;
};

class Statement;
struct FbField; // where one column or parameter sits in a message buffer

// One attachment and the one transaction the whole program shares.
//
// A plain file path is opened by the embedded engine inside this process (no server); a
// server-qualified name ("host:/path/DATA.gdb", "host/port:path", "inet://...") is handed to
// the network client unchanged. The shared transaction starts with the first statement that
// needs it and ends with commit()/rollback(); closing the connection commits it.
class Connection {
public:
    Connection();
    ~Connection(); // closes, committing an active transaction; never throws
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // SQL dialect 3, character set UTF8. Throws FbError with Firebird's text on failure.
    void open(const QString& databaseName, const QString& user, const QString& password);
    // Commits an active transaction, releases every statement's server handle and detaches.
    // Statements stay usable: they prepare again on their next use after a new open().
    void close();
    bool isOpen() const;
    QString databaseName() const { return m_databaseName; }

    void startTransaction(); // does nothing while one is active
    bool inTransaction() const;
    void commit(); // does nothing without an active transaction
    void rollback();

    // Runs one statement without parameters or result rows (DDL, upgrade steps) in the shared
    // transaction.
    void execute(const QString& sql);

    // True for names that the network client handles ("host:path"); false for a file path.
    static bool isServerName(const QString& databaseName);
    // Points the embedded engine's lock folder (FIREBIRD_LOCK) at a folder of this user unless
    // the environment already names one. Called by open(); harmless to call again.
    static void prepareEnvironment();

private:
    friend class Statement;
    struct FbField; // where one column or parameter sits in a message buffer
    struct Handles;
    void registerStatement(Statement* statement);
    void unregisterStatement(Statement* statement);
    void closeCursors();
    Handles& handles() const;

    std::unique_ptr<Handles> m_handles;
    QString m_databaseName;
    std::vector<Statement*> m_statements;
    unsigned m_generation = 0; // counts attachments, so statements know when to prepare again
};

// A prepared statement with positional parameters ("?", numbered from 0) and typed access to
// its result columns. Prepared on first use and kept: executing it again reuses the prepared
// handle and its message buffers. Every execution runs in the connection's shared transaction,
// which it starts when none is active.
class Statement {
public:
    Statement(Connection& connection, QString sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& sql() const { return m_sql; }
    int parameterCount();

    // Each setter converts to the parameter's declared type; a value that does not fit (text
    // too long, number out of range) throws FbError. Parameters keep their values between runs.
    void setNull(int index);
    void setInt(int index, int value);
    void setSmallInt(int index, short value);
    void setBigInt(int index, std::int64_t value);
    void setDouble(int index, double value);
    void setFloat(int index, float value);
    void setString(int index, const QString& value);     // a null QString binds NULL
    void setDateTime(int index, const QDateTime& value); // wall-clock time; no date binds NULL
    // By the variant's type; a null variant binds NULL.
    void setValue(int index, const QVariant& value);

    // Runs a statement that returns no rows.
    void execute();
    // Runs a query and positions before its first row; next() moves to each row in turn.
    void open();
    bool next();
    void close(); // closes an open cursor; does nothing otherwise
    bool isOpen() const { return m_cursorOpen; }

    // Result columns, numbered from 0, named by their alias or column name (upper case).
    int columnCount();
    QString columnName(int column);
    int columnIndex(const QString& name); // case-insensitive; -1 when absent

    // Typed access to the current row. Numbers convert between numeric types; a NULL reads
    // as 0, an empty text or an invalid date-time.
    bool isNull(int column) const;
    int toInt(int column) const;
    std::int64_t toBigInt(int column) const;
    double toDouble(int column) const;
    QString toString(int column) const;     // CHAR columns lose their trailing blanks
    QDateTime toDateTime(int column) const; // local time with the stored wall-clock value
    // A date-time's stored wall-clock value as milliseconds from the start of Julian day 0,
    // without any time-zone conversion (compact to keep, fast to compare); 0 for NULL.
    std::int64_t toWallClockMsecs(int column) const;
    // NULL → null QVariant; integers → int (or qint64 beyond int), floating/scaled → double,
    // text → QString, date-time → QDateTime, date → QDate, time → QTime.
    QVariant value(int column) const;

private:
    friend class Connection;
    struct Prepared;
    Prepared& prepared();
    // The current row's data of a column, nullptr for NULL.
    const unsigned char* cell(int column, const FbField*& field) const;
    void releaseHandles(); // the attachment is going away

    Connection& m_connection;
    QString m_sql;
    std::unique_ptr<Prepared> m_prepared;
    bool m_cursorOpen = false;
};

} // namespace data
