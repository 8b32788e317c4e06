#pragma once

#include "support/Error.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace data {

// A failure reported by Firebird; text() is Firebird's own status text.
class FbError : public support::Error {
public:
    // What a failure means for the user: another workstation holds or changed the same rows
    // (lock conflict, update conflict, lock time-out), or the server cannot be reached.
    enum class Kind { Other, Conflict, ConnectionLost };

    explicit FbError(const QString& text, std::vector<std::intptr_t> errorCodes = {},
                     Kind kind = Kind::Other, int osError = 0,
                     std::source_location where = std::source_location::current())
        : support::Error(text, where), m_errorCodes(std::move(errorCodes)), m_kind(kind),
          m_osError(osError) {}

    // The first ISC error code of the status vector (isc_xxx), 0 when the error is our own.
    std::intptr_t errorCode() const { return m_errorCodes.empty() ? 0 : m_errorCodes.front(); }
    // Whether the status vector holds this code anywhere ("I/O error during lock" is followed
    // by the reason, for example).
    bool hasCode(std::intptr_t code) const {
        return std::find(m_errorCodes.begin(), m_errorCodes.end(), code) != m_errorCodes.end();
    }
    Kind kind() const { return m_kind; }
    // The operating system's error number the status vector names (ENOSPC, EACCES, ...), 0
    // when it names none.
    int osError() const { return m_osError; }
    bool isConflict() const { return m_kind == Kind::Conflict; }
    bool isConnectionLost() const { return m_kind == Kind::ConnectionLost; }
    // Whether the database refused the values of one row (a constraint, a conversion, a
    // repeated key, a text too long), as opposed to a failure of the database itself (disk
    // full, read-only file, lost server, rows held by another workstation) that further
    // writes would meet as well.
    bool concernsOneRow() const;

private:
    std::vector<std::intptr_t> m_errorCodes;
    Kind m_kind;
    int m_osError;
};

class Statement;
struct FbField; // where one column or parameter sits in a message buffer

// Told when a connection has attached (also again after a lost connection) and before it
// detaches; the change listener queues and cancels its event there.
class AttachmentObserver {
public:
    virtual ~AttachmentObserver() = default;
    virtual void attached() = 0;
    virtual void detaching() = 0;
};

// One attachment with two transactions, both read committed (record versions), so every
// statement sees what other workstations have committed:
// - the reading transaction (read-only) runs queries while no operation writes; being
//   read-only it never holds back the server's garbage collection, however long it stays;
// - the writing transaction starts with the first statement that writes (or startTransaction)
//   and ends with commit()/rollback() at the end of the user's operation; while it is active
//   every statement runs in it, so an operation reads what it wrote. A lock held by another
//   workstation is waited for kLockTimeoutSeconds at most.
//
// A plain file path is opened by the embedded engine inside this process (no server); a
// server-qualified name ("host:/path/DATA.gdb", "host/port:path", "inet://...") is handed to
// the network client unchanged. When the server is lost, the failing call throws an FbError of
// kind ConnectionLost and the next statement attaches again.
class Connection {
public:
    static constexpr int kLockTimeoutSeconds = 3;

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

    // True after a call failed because the server could not be reached; the next statement
    // (or reattachIfLost) attaches again.
    bool isLost() const { return m_lost; }
    // Attaches again after a lost connection; throws FbError while the server is unreachable.
    void reattachIfLost();
    // Gives up the attachment without asking the server anything more: the next statement
    // attaches again. For a failure that leaves the network client's attachment unusable
    // although the server is there (a refused event channel).
    void dropAttachment() { m_lost = true; }

    void startTransaction();    // starts the writing transaction; nothing while one is active
    bool inTransaction() const; // the writing transaction is active
    // Counts the writing transactions begun: equal numbers mean the same transaction.
    std::uint64_t writingTransactionNumber() const { return m_writingTransactions; }
    // Whether a commit tells the other workstations: not for work they need not read again.
    enum class Notice { Others, Nobody };
    // Commits the writing transaction, posting the change event first (when one is set and the
    // notice is for others); does nothing without an active writing transaction.
    void commit(Notice notice = Notice::Others);
    // Rolls the writing transaction back. After a lost connection the server has already
    // undone it: the handle is dropped without an error.
    void rollback();

    // A Firebird event posted in every committed writing transaction, so that the other
    // attachments (workstations) learn of the change; empty: none.
    void setChangeEvent(const QByteArray& name);
    void setObserver(AttachmentObserver* observer) { m_observer = observer; }
    // The attachment, for the change listener; nullptr while closed.
    Firebird::IAttachment* attachment() const;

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
    // The transaction a statement runs in: the writing one while active (or when the statement
    // writes), the reading one otherwise. Attaches again first after a lost connection.
    Firebird::ITransaction* transactionFor(bool writes);
    void discardHandles(); // after a lost connection: nothing more is asked of the server
    // Runs Firebird calls, noting a lost connection on the way out.
    template <typename Work> auto watched(Work work) -> decltype(work()) {
        try {
            return work();
        } catch (const FbError& error) {
            if (error.isConnectionLost())
                m_lost = true;
            throw;
        }
    }

    std::unique_ptr<Handles> m_handles;
    QString m_databaseName;
    QString m_user;
    QString m_password;
    std::vector<Statement*> m_statements;
    unsigned m_generation = 0; // counts attachments, so statements know when to prepare again
    std::uint64_t m_writingTransactions = 0;
    bool m_lost = false;
    std::unique_ptr<Statement> m_postChange; // posts the change event; null: none
    AttachmentObserver* m_observer = nullptr;
};

// One user operation's writing transaction: commit() at its end makes the work permanent (and
// tells the other workstations); ending otherwise (a failure) rolls back only this operation.
// An operation begins by committing what an earlier one may have left pending.
class Operation {
public:
    explicit Operation(Connection& connection);
    ~Operation(); // rolls back unless committed; never throws
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

// A prepared statement with positional parameters ("?", numbered from 0) and typed access to
// its result columns. Prepared on first use and kept: executing it again reuses the prepared
// handle and its message buffers. A statement that writes (or selects with lock) runs in the
// connection's writing transaction, starting it when none is active; a query runs in it while
// it is active and in the reading transaction otherwise.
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
