/*
 * Wraps the Firebird object interface in a Connection, its Statements and a scoped Operation. A
 * Connection holds one attachment with at most one reading and one writing transaction; a
 * statement runs in the writing one whenever that is active, and in the reading one otherwise. A
 * Statement prepares itself lazily and prepares again when the connection's generation changes or
 * the connection is marked lost, keeping its bound parameter values where the message layout is
 * unchanged. Parameters are written into an input message buffer and results are read out of an
 * output buffer by offsets from the metadata. Every engine error is turned into FbError,
 * classified as a conflict, a lost connection or another failure.
 */
#include "data/Firebird.h"

#include "support/EventLog.h"
#include "support/Folders.h"

#include <firebird/Interface.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <unistd.h>

using namespace Firebird;

namespace data {

// One parameter or result column of a message: its type and the places of its value and null flag
// in the message buffer.
struct FbField {
    unsigned type = 0; // SQL_xxx without the nullable bit
    // Decimal exponent of a scaled integer: -2 means the stored 1234 stands for 12.34.
    int scale = 0;
    // Byte length of the value; for text, the most UTF-8 bytes it takes.
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    // The column's alias or, without one, its field name, in upper case.
    QString name;
};

namespace {

using Field = FbField;

// SQL dialect for the attachment, every execute and every prepare.
constexpr unsigned kDialect = 3;
// The embedded engine's settings for a database opened in this process. Its page cache is
// kept at 512 pages (4 MB of 8 KB pages) instead of the engine's 2,048, which stay in the
// process once a large database has been read through (building the series aggregates, a long
// series opened); the file's pages stay in the system's file cache besides.
constexpr char kEmbeddedConfig[] = "Providers=Engine12\nDefaultDbCachePages=512";
// ISC dates count days from 1858-11-17, Julian day 2400001.
constexpr qint64 kIscDateEpoch = 2400001;
// ISC_TIME counts tenths of a millisecond: 12:00 is 43,200,000 ms, or 432,000,000 units.
constexpr int kIscTimeUnitsPerMs = 10;

// Created once. prepareEnvironment runs before the client library is first asked for its master
// interface, so FIREBIRD_LOCK is set in time.
IMaster* master() {
    static IMaster* instance = [] {
        Connection::prepareEnvironment();
        return fb_get_master_interface();
    }();
    return instance;
}

// Trailing line breaks and spaces of the formatted text are trimmed.
QString statusText(IStatus* status) {
    char buffer[2048];
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, status);
    return QString::fromUtf8(buffer).trimmed();
}

// The isc_xxx codes of a status vector, in order. Its entries are (kind, value) pairs up to
// isc_arg_end; a counted string (isc_arg_cstring) takes a third slot.
std::vector<intptr_t> errorCodes(const intptr_t* vector) {
    std::vector<intptr_t> codes;
    while (vector[0] != isc_arg_end) {
        if (vector[0] == isc_arg_gds)
            codes.push_back(vector[1]);
        vector += vector[0] == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

// The first operating system error number of a status vector (isc_arg_unix), 0 when none.
int osErrorOf(const intptr_t* vector) {
    // Steps through the vector the same way errorCodes does.
    for (; vector[0] != isc_arg_end; vector += vector[0] == isc_arg_cstring ? 3 : 2) {
        if (vector[0] == isc_arg_unix)
            return static_cast<int>(vector[1]);
    }
    return 0;
}

// The first code that belongs to one of the two groups decides, so the order of the vector
// matters.
FbError::Kind kindOf(const std::vector<intptr_t>& codes) {
    for (const intptr_t code : codes) {
        switch (code) {
        case isc_lock_conflict:
        case isc_update_conflict:
        case isc_deadlock:
        case isc_lock_timeout:
            return FbError::Kind::Conflict;
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_conn_lost:
        case isc_att_shutdown:
        case isc_shutdown:
        case isc_bad_db_handle:
            return FbError::Kind::ConnectionLost;
        default:
            break;
        }
    }
    return FbError::Kind::Other;
}

} // namespace

bool FbError::concernsOneRow() const {
    // A lost connection never counts as a failure of one row, even when its codes include a value
    // error.
    if (m_kind == Kind::ConnectionLost)
        return false;
    if (m_errorCodes.empty())
        return true; // our own check of a value before it went to the database
    for (const intptr_t code : m_errorCodes) {
        switch (code) {
        case isc_arith_except:
        case isc_convert_error:
        case isc_not_valid:
        case isc_not_valid_for:
        case isc_no_dup:
        case isc_unique_key_violation:
        case isc_foreign_key:
        case isc_check_constraint:
        case isc_string_truncation:
        case isc_numeric_out_of_range:
        case isc_date_range_exceeded:
        case isc_expression_eval_err:
            return true;
        default:
            break;
        }
    }
    return false;
}

namespace {

// A status wrapper that turns Firebird's errors into FbError.
class Status : public CheckStatusWrapper {
public:
    // Each Status owns one engine status object and disposes of it; copying is disabled, because
    // two copies would dispose of it twice.
    Status() : CheckStatusWrapper(master()->getStatus()) {}
    ~Status() { status->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    // The text, codes and OS error are read before init() clears the vector, so the same Status
    // can serve the next call with a clean state.
    void check() {
        if (getState() & IStatus::STATE_ERRORS) {
            const QString text = statusText(this);
            std::vector<intptr_t> codes = errorCodes(getErrors());
            const int osError = osErrorOf(getErrors());
            init();
            const FbError::Kind kind = kindOf(codes);
            throw FbError(text, std::move(codes), kind, osError);
        }
    }
};

// Both transactions read committed with record versions: a query sees every committed change
// and never waits for a writer. The writing one waits for a lock a limited time.
ITransaction* beginTransaction(Status& st, IAttachment* attachment, bool writes) {
    // Errors of the builder calls collect in st. The transaction is started only when none
    // occurred, and the builder is disposed before check() throws, so it is freed on both paths.
    IXpbBuilder* tpb =
        master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    st.check();
    tpb->insertTag(&st, writes ? isc_tpb_write : isc_tpb_read);
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    if (writes) {
        tpb->insertTag(&st, isc_tpb_wait);
        tpb->insertInt(&st, isc_tpb_lock_timeout, Connection::kLockTimeoutSeconds);
    } else {
        tpb->insertTag(&st, isc_tpb_nowait);
    }
    ITransaction* transaction = nullptr;
    if (!(st.getState() & IStatus::STATE_ERRORS))
        transaction =
            attachment->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    st.check();
    return transaction;
}

// An FbError built from text alone carries no engine codes, so concernsOneRow() is true for it.
[[noreturn]] void fail(const QString& text) {
    throw FbError(text);
}

std::vector<Field> describe(Status& st, IMessageMetadata* meta) {
    std::vector<Field> fields(meta->getCount(&st));
    st.check();
    for (unsigned i = 0; i < fields.size(); ++i) {
        Field& f = fields[i];
        // Bit 1 of the type is the nullable flag; it is cleared so that types compare with SQL_xxx
        // directly.
        f.type = meta->getType(&st, i) & ~1u;
        f.scale = meta->getScale(&st, i);
        f.length = meta->getLength(&st, i);
        f.offset = meta->getOffset(&st, i);
        f.nullOffset = meta->getNullOffset(&st, i);
        const char* alias = meta->getAlias(&st, i);
        f.name = QString::fromUtf8(alias && *alias ? alias : meta->getField(&st, i)).toUpper();
        st.check();
    }
    return fields;
}

// memcpy reads a value at any offset without alignment or aliasing trouble.
template <typename T> T load(const unsigned char* buffer, unsigned offset) {
    T value;
    std::memcpy(&value, buffer + offset, sizeof value);
    return value;
}

template <typename T> void put(unsigned char* buffer, unsigned offset, T value) {
    std::memcpy(buffer + offset, &value, sizeof value);
}

// Example: 1234 with scale -2 gives 12.34.
double scaled(std::int64_t value, int scale) {
    return scale == 0 ? double(value) : double(value) * std::pow(10.0, scale);
}

bool isInteger(unsigned type) {
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

bool isNumber(unsigned type) {
    return isInteger(type) || type == SQL_FLOAT || type == SQL_DOUBLE || type == SQL_D_FLOAT;
}

// The unscaled value of an integer field.
std::int64_t rawInteger(const unsigned char* at, unsigned type) {
    if (type == SQL_SHORT)
        return load<ISC_SHORT>(at, 0);
    if (type == SQL_LONG)
        return load<ISC_LONG>(at, 0);
    return load<ISC_INT64>(at, 0);
}

// The UTF-8 size of a text whose characters all lie below U+0800 (one or two bytes each, as
// every Latin-1 character); -1 for a text with any other character.
qsizetype twoByteUtf8Size(QStringView text) {
    // Starts from the count of UTF-16 units and adds one byte for each unit at or above 0x80: "25
    // °C" has 5 units and takes 6 bytes. Surrogates lie above 0x800, so any text with them takes
    // the QString route.
    qsizetype size = text.size();
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x800)
            return -1;
        size += unit >= 0x80;
    }
    return size;
}

// Writes such a text's UTF-8 bytes, the same QString::toUtf8 gives.
void encodeTwoByteUtf8(QStringView text, unsigned char* out) {
    // Two-byte form: 110xxxxx holding the top five bits, then 10xxxxxx holding the low six; U+00B0
    // becomes C2 B0.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80) {
            *out++ = static_cast<unsigned char>(unit);
        } else {
            *out++ = static_cast<unsigned char>(0xC0 | (unit >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        }
    }
}

// ISC date 0 is Julian day 2400001, 1858-11-17.
QDate iscDate(ISC_DATE value) {
    return QDate::fromJulianDay(qint64(value) + kIscDateEpoch);
}
// The integer division drops the remaining tenths of a millisecond.
QTime iscTime(ISC_TIME value) {
    return QTime::fromMSecsSinceStartOfDay(int(value / kIscTimeUnitsPerMs));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Connection

struct Connection::Handles {
    // Status shared by the connection's own calls; each statement has one of its own.
    Status status;
    IProvider* provider = master()->getDispatcher();
    IAttachment* attachment = nullptr;
    ITransaction* reading = nullptr;
    ITransaction* writing = nullptr;

    // Releases the dispatcher taken from master() when the handles were built.
    ~Handles() { provider->release(); }
};

Connection::Connection() : m_handles(std::make_unique<Handles>()) {}

// close() commits the writing transaction first. The statements still registered then lose their
// handles, even when no attachment was open.
Connection::~Connection() {
    try {
        close();
    } catch (const FbError&) {
        // Nothing sensible is left to do with a connection that fails to close.
    }
    for (Statement* statement : m_statements)
        statement->releaseHandles();
}

Connection::Handles& Connection::handles() const {
    return *m_handles;
}

// Examples: "/home/u/DATA.gdb" and "DATA.gdb" are files, and so is "C:\data\DATA.gdb", whose colon
// sits at index 1; "server:/db/DATA.gdb" names a server, its colon sitting at index 6.
bool Connection::isServerName(const QString& databaseName) {
    if (databaseName.contains(QLatin1String("://")))
        return true;
    if (databaseName.startsWith('/') || databaseName.startsWith('.'))
        return false;
    // "C:\..." is a drive letter, "host:/path" and "host/port:path" name a server.
    return databaseName.indexOf(':') > 1;
}

void Connection::prepareEnvironment() {
    // A FIREBIRD_LOCK already set by the user is kept.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    // The engine's default lock folder /tmp/firebird belongs to whichever user created it
    // first and locks every other user out; a private folder of our own avoids that, and
    // keeps other users from reading or planting lock files.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QStringList wanted;
    if (!runtime.isEmpty())
        wanted << runtime + "/quillbox-firebird";
    wanted << support::Folders::tempDir() + QStringLiteral("/quillbox-firebird-%1").arg(geteuid());
    // The candidates are tried in order, and the first for which privateFolder gives a folder is
    // used; when none does, FIREBIRD_LOCK stays unset.
    for (const QString& candidate : std::as_const(wanted)) {
        const QString folder = support::Folders::privateFolder(candidate);
        if (folder.isEmpty())
            continue;
        if (folder != candidate)
            support::writeLog(QStringLiteral("%1 is not a private folder of this user; the "
                                             "database engine keeps its lock files in %2")
                                  .arg(candidate, folder));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
        return;
    }
}

void Connection::open(const QString& databaseName, const QString& user, const QString& password) {
    // Closing first commits the previous attachment's writing transaction.
    close();
    Handles& h = handles();
    Status& st = h.status;
    IXpbBuilder* dpb =
        master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    try {
        dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_password, password.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&st, isc_dpb_sql_dialect, kDialect);
        if (!isServerName(databaseName)) // a file path: the engine inside this process
            dpb->insertString(&st, isc_dpb_config, kEmbeddedConfig);
        st.check();
        h.attachment = h.provider->attachDatabase(&st, QFile::encodeName(databaseName).constData(),
                                                  dpb->getBufferLength(&st), dpb->getBuffer(&st));
        st.check();
    } catch (...) {
        dpb->dispose();
        throw;
    }
    dpb->dispose();
    // The login is stored only after a successful attach, so reattachIfLost always uses the last
    // one that worked.
    m_databaseName = databaseName;
    m_user = user;
    m_password = password;
    m_lost = false;
    // A new generation makes every statement prepare itself again against this attachment.
    ++m_generation;
    if (m_observer)
        m_observer->attached();
}

void Connection::reattachIfLost() {
    // Twice at most: the observer may drop the new attachment at once (its event registration
    // failed), and leaves the next one alone.
    for (int attempt = 0; attempt < 2 && m_lost; ++attempt) {
        discardHandles();
        watched([&] { open(m_databaseName, m_user, m_password); });
    }
}

// Drops every handle without committing or detaching, for a connection whose server calls can no
// longer succeed. The observer hears of it only when there was an attachment. Cursors and
// statement handles go before the transactions, and those before the attachment.
void Connection::discardHandles() {
    Handles& h = handles();
    if (m_observer && h.attachment)
        m_observer->detaching();
    closeCursors();
    for (Statement* statement : m_statements)
        statement->releaseHandles();
    for (ITransaction** transaction : {&h.reading, &h.writing}) {
        if (*transaction)
            (*transaction)->release();
        *transaction = nullptr;
    }
    if (h.attachment)
        h.attachment->release();
    h.attachment = nullptr;
}

IAttachment* Connection::attachment() const {
    return handles().attachment;
}

// An empty name turns event posting off. The Statement is registered at once and prepared on its
// first execute.
void Connection::setChangeEvent(const QByteArray& name) {
    m_postChange.reset();
    if (!name.isEmpty())
        m_postChange = std::make_unique<Statement>(
            *this, QStringLiteral("EXECUTE BLOCK AS BEGIN POST_EVENT '%1'; END")
                       .arg(QString::fromLatin1(name)));
}

void Connection::close() {
    Handles& h = handles();
    if (!h.attachment)
        return;
    // A lost connection is only discarded; committing it is not possible.
    if (m_lost) {
        discardHandles();
        return;
    }
    if (m_observer)
        m_observer->detaching();
    closeCursors();
    for (Statement* statement : m_statements)
        statement->releaseHandles();
    QString failure;
    // A successful commit, rollback or detach releases the interface itself; release() is called
    // only after a failed one. When the commit fails, the transaction is rolled back and the
    // commit's text is kept as the failure.
    if (h.writing) {
        h.writing->commit(&h.status);
        if (h.status.getState() & IStatus::STATE_ERRORS) {
            failure = statusText(&h.status);
            h.writing->rollback(&h.status);
            if (h.status.getState() & IStatus::STATE_ERRORS)
                h.writing->release();
        }
        h.writing = nullptr;
    }
    if (h.reading) {
        h.reading->commit(&h.status);
        if (h.status.getState() & IStatus::STATE_ERRORS)
            h.reading->release();
        h.reading = nullptr;
    }
    h.attachment->detach(&h.status);
    if (h.status.getState() & IStatus::STATE_ERRORS) {
        if (failure.isEmpty())
            failure = statusText(&h.status);
        h.attachment->release();
    }
    // The attachment is cleared before the failure is thrown, so the connection counts as closed
    // even when close() throws.
    h.attachment = nullptr;
    if (!failure.isEmpty())
        fail(failure);
}

bool Connection::isOpen() const {
    return handles().attachment != nullptr;
}

void Connection::startTransaction() {
    transactionFor(true);
}

// Reattaches first when the connection was lost. While a writing transaction is active, every
// statement, a query included, runs in it and sees its uncommitted changes; otherwise queries use
// the reading transaction, which stays open from call to call.
ITransaction* Connection::transactionFor(bool writes) {
    reattachIfLost();
    Handles& h = handles();
    if (!h.attachment)
        fail(QStringLiteral("The database is not open."));
    if (h.writing)
        return h.writing;
    ITransaction*& transaction = writes ? h.writing : h.reading;
    if (!transaction) {
        transaction = watched([&] { return beginTransaction(h.status, h.attachment, writes); });
        // Counts every writing transaction started on this connection.
        if (writes)
            ++m_writingTransactions;
    }
    return transaction;
}

bool Connection::inTransaction() const {
    return handles().writing != nullptr;
}

void Connection::commit(Notice notice) {
    Handles& h = handles();
    if (!h.writing)
        return;
    // Open cursors are closed before the commit ends their transaction.
    closeCursors();
    // The event is posted inside the transaction being committed, so other attachments hear of it
    // only with the committed data.
    if (m_postChange && notice == Notice::Others)
        m_postChange->execute();
    watched([&] {
        h.writing->commit(&h.status);
        h.status.check();
    });
    h.writing = nullptr;
}

void Connection::rollback() {
    Handles& h = handles();
    if (!h.writing)
        return;
    closeCursors();
    // When the rollback fails with a lost connection, the connection is marked lost and the handle
    // released; any other failure is thrown, and the writing handle then stays set.
    if (!m_lost) {
        h.writing->rollback(&h.status);
        if (!(h.status.getState() & IStatus::STATE_ERRORS)) {
            h.writing = nullptr;
            return;
        }
        const intptr_t* errors = h.status.getErrors();
        if (kindOf(errorCodes(errors)) != FbError::Kind::ConnectionLost)
            h.status.check();
        h.status.init();
        m_lost = true;
    }
    h.writing->release(); // the server undid the transaction when the connection broke
    h.writing = nullptr;
}

void Connection::execute(const QString& sql) {
    // SQL run this way always gets the writing transaction.
    ITransaction* transaction = transactionFor(true);
    Handles& h = handles();
    watched([&] {
        h.attachment->execute(&h.status, transaction, 0, sql.toUtf8().constData(), kDialect,
                              nullptr, nullptr, nullptr, nullptr);
        h.status.check();
    });
}

void Connection::registerStatement(Statement* statement) {
    m_statements.push_back(statement);
}

void Connection::unregisterStatement(Statement* statement) {
    std::erase(m_statements, statement);
}

// Closes every open cursor of the registered statements.
void Connection::closeCursors() {
    for (Statement* statement : m_statements)
        statement->close();
}

// ---------------------------------------------------------------------------------------------
// Operation

Operation::Operation(Connection& connection) : m_connection(connection) {
    // Commits whatever the shared transaction already holds, so this operation's transaction holds
    // only its own changes.
    m_connection.commit();
    m_connection.startTransaction();
}

// Unless commit() returned, the destructor rolls back. m_done is set only after the commit
// returns, so a commit that throws is rolled back too.
Operation::~Operation() {
    if (m_done)
        return;
    try {
        m_connection.rollback();
    } catch (const FbError&) {
        // The failure that ended the operation is the one to report.
    }
}

void Operation::commit() {
    m_connection.commit();
    m_done = true;
}

// ---------------------------------------------------------------------------------------------
// Statement

struct Statement::Prepared {
    Status status;
    // The connection generation the statement was prepared for.
    unsigned generation = 0;
    IStatement* statement = nullptr;
    IMessageMetadata* inMeta = nullptr;
    IMessageMetadata* outMeta = nullptr;
    IResultSet* cursor = nullptr;
    bool writes = false; // not a plain query: runs in the writing transaction
    std::vector<Field> in, out;
    std::vector<unsigned char> inBuffer, outBuffer;

    ~Prepared() { release(); }

    // Only the engine handles are freed; the fields and buffers stay, so bound values survive a
    // prepare again.
    void release() {
        if (cursor)
            cursor->release();
        if (statement)
            statement->release();
        if (inMeta)
            inMeta->release();
        if (outMeta)
            outMeta->release();
        cursor = nullptr;
        statement = nullptr;
        inMeta = outMeta = nullptr;
    }

    const Field& param(int index) const {
        if (index < 0 || index >= int(in.size()))
            fail(QStringLiteral("Parameter %1 out of range").arg(index));
        return in[index];
    }
    unsigned char* at(const Field& f) { return inBuffer.data() + f.offset; }
    // -1 marks NULL, 0 a value.
    void setNullFlag(const Field& f, bool null) {
        put<short>(inBuffer.data(), f.nullOffset, null ? -1 : 0);
    }
};

Statement::Statement(Connection& connection, QString sql)
    : m_connection(connection), m_sql(std::move(sql)), m_prepared(std::make_unique<Prepared>()) {
    // Registered so the connection can close its cursor and drop its handles.
    m_connection.registerStatement(this);
}

Statement::~Statement() {
    close();
    m_connection.unregisterStatement(this);
}

void Statement::releaseHandles() {
    m_cursorOpen = false;
    m_prepared->release();
}

// Prepares on first use, after a new attachment, and while the connection is marked lost. The
// statement is prepared in the transaction transactionFor(false) gives, the writing one when it is
// active.
Statement::Prepared& Statement::prepared() {
    Prepared& p = *m_prepared;
    if (p.statement && p.generation == m_connection.m_generation && !m_connection.m_lost)
        return p;
    p.release();
    ITransaction* transaction = m_connection.transactionFor(false);
    Connection::Handles& h = m_connection.handles();
    Status& st = p.status;
    m_connection.watched([&] {
        p.statement = h.attachment->prepare(&st, transaction, 0, m_sql.toUtf8().constData(),
                                            kDialect, IStatement::PREPARE_PREFETCH_METADATA);
        st.check();
    });
    p.generation = m_connection.m_generation;
    // Anything but a plain query runs in the writing transaction.
    p.writes = p.statement->getType(&st) != isc_info_sql_stmt_select;
    p.inMeta = p.statement->getInputMetadata(&st);
    st.check();
    p.outMeta = p.statement->getOutputMetadata(&st);
    st.check();
    const std::vector<unsigned char> oldInBuffer = std::move(p.inBuffer);
    p.in = describe(st, p.inMeta);
    p.out = describe(st, p.outMeta);
    p.inBuffer.assign(p.inMeta->getMessageLength(&st), 0);
    p.outBuffer.assign(p.outMeta->getMessageLength(&st), 0);
    st.check();
    // A buffer of the same length is taken to hold the same layout. A new statement, or one whose
    // layout changed, starts with every parameter NULL.
    if (oldInBuffer.size() == p.inBuffer.size()) {
        p.inBuffer = oldInBuffer; // prepared again after a reconnect: keep the bound values
    } else {
        for (const Field& f : p.in)
            p.setNullFlag(f, true);
    }
    return p;
}

int Statement::parameterCount() {
    return int(prepared().in.size());
}

void Statement::setNull(int index) {
    Prepared& p = prepared();
    p.setNullFlag(p.param(index), true);
}

// Scaled integer fields go through setDouble: 5 bound to a LONG of scale -2 is stored as 500. The
// range checks repeat the engine's overflow text; an unscaled INT64 needs no check. A text field
// gets the decimal digits; a boolean is true for any value other than 0.
void Statement::setBigInt(int index, std::int64_t value) {
    Prepared& p = prepared();
    const Field& f = p.param(index);
    auto checked = [&](std::int64_t low, std::int64_t high) {
        if (value < low || value > high)
            fail(QStringLiteral("arithmetic exception, numeric overflow, or string truncation "
                                "(parameter %1: %2)")
                     .arg(index)
                     .arg(value));
        return value;
    };
    switch (f.type) {
    case SQL_SHORT:
        if (f.scale != 0)
            return setDouble(index, double(value));
        put<ISC_SHORT>(p.inBuffer.data(), f.offset, ISC_SHORT(checked(SHRT_MIN, SHRT_MAX)));
        break;
    case SQL_LONG:
        if (f.scale != 0)
            return setDouble(index, double(value));
        put<ISC_LONG>(p.inBuffer.data(), f.offset, ISC_LONG(checked(INT_MIN, INT_MAX)));
        break;
    case SQL_INT64:
        if (f.scale != 0)
            return setDouble(index, double(value));
        put<ISC_INT64>(p.inBuffer.data(), f.offset, value);
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return setDouble(index, double(value));
    case SQL_TEXT:
    case SQL_VARYING:
        return setString(index, QString::number(value));
    case SQL_BOOLEAN:
        put<FB_BOOLEAN>(p.inBuffer.data(), f.offset, value ? FB_TRUE : FB_FALSE);
        break;
    default:
        fail(QStringLiteral("Parameter %1 does not take a number").arg(index));
    }
    p.setNullFlag(f, false);
}

void Statement::setInt(int index, int value) {
    setBigInt(index, value);
}
void Statement::setSmallInt(int index, short value) {
    setBigInt(index, value);
}
void Statement::setFloat(int index, float value) {
    setDouble(index, value);
}

// Example: 3.14159 bound to a LONG of scale -2 gives round(314.159), stored as 314.
void Statement::setDouble(int index, double value) {
    Prepared& p = prepared();
    const Field& f = p.param(index);
    switch (f.type) {
    case SQL_FLOAT:
        put<float>(p.inBuffer.data(), f.offset, float(value));
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        put<double>(p.inBuffer.data(), f.offset, value);
        break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const double raw = std::round(value * std::pow(10.0, -f.scale));
        // The bound lies just below the INT64 limit; NaN fails the comparison too and is refused.
        if (!(std::fabs(raw) < 9.2e18))
            fail(QStringLiteral("arithmetic exception, numeric overflow, or string truncation "
                                "(parameter %1)")
                     .arg(index));
        if (f.scale == 0)
            return setBigInt(index, std::int64_t(raw));
        const auto v = std::int64_t(raw);
        if (f.type == SQL_SHORT)
            put<ISC_SHORT>(p.inBuffer.data(), f.offset, ISC_SHORT(v));
        else if (f.type == SQL_LONG)
            put<ISC_LONG>(p.inBuffer.data(), f.offset, ISC_LONG(v));
        else
            put<ISC_INT64>(p.inBuffer.data(), f.offset, v);
        break;
    }
    case SQL_TEXT:
    case SQL_VARYING:
        // 17 significant digits keep a double exact when the text is read back.
        return setString(index, QString::number(value, 'g', 17));
    default:
        fail(QStringLiteral("Parameter %1 does not take a number").arg(index));
    }
    p.setNullFlag(f, false);
}

void Statement::setString(int index, const QString& value) {
    // A null QString binds NULL; an empty but non-null one binds empty text.
    if (value.isNull())
        return setNull(index);
    Prepared& p = prepared();
    const Field& f = p.param(index);
    if (f.type != SQL_TEXT && f.type != SQL_VARYING)
        fail(QStringLiteral("Parameter %1 does not take text").arg(index));
    // The text goes as UTF-8, the connection's character set. Most texts (Latin-1 letters,
    // units, numbers) are encoded straight into the message; others through QString.
    const qsizetype directSize = twoByteUtf8Size(value);
    const QByteArray encoded = directSize < 0 ? value.toUtf8() : QByteArray();
    const qsizetype size = directSize < 0 ? encoded.size() : directSize;
    // The length is counted in UTF-8 bytes, as the message holds them: "°C" takes 3 bytes.
    if (size > qsizetype(f.length))
        fail(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                            "-string right truncation\n"
                            "-expected length %1, actual %2 (parameter %3)")
                 .arg(f.length)
                 .arg(size)
                 .arg(index));
    unsigned char* at = p.at(f);
    unsigned char* text = f.type == SQL_VARYING ? at + sizeof(ISC_USHORT) : at;
    if (directSize < 0)
        std::memcpy(text, encoded.constData(), size_t(size));
    else
        encodeTwoByteUtf8(value, text);
    // VARYING holds a two-byte length followed by the bytes; TEXT is padded with spaces to its
    // full length.
    if (f.type == SQL_VARYING)
        put<ISC_USHORT>(at, 0, ISC_USHORT(size));
    else
        std::memset(at + size, ' ', f.length - size_t(size));
    p.setNullFlag(f, false);
}

void Statement::setDateTime(int index, const QDateTime& value) {
    // The wall-clock date and time are stored as they are, also one that local time skips
    // (the gap of a daylight-saving change), for which QDateTime reports itself invalid.
    if (!value.date().isValid())
        return setNull(index);
    Prepared& p = prepared();
    const Field& f = p.param(index);
    const QDate date = value.date();
    const QTime time = value.time();
    // Example: 2000-01-01 is Julian day 2451545, so ISC date 51544.
    const auto iscDateValue = ISC_DATE(date.toJulianDay() - kIscDateEpoch);
    const auto iscTimeValue = ISC_TIME(time.msecsSinceStartOfDay()) * kIscTimeUnitsPerMs;
    switch (f.type) {
    case SQL_TIMESTAMP:
        put<ISC_DATE>(p.inBuffer.data(), f.offset, iscDateValue);
        put<ISC_TIME>(p.inBuffer.data(), f.offset + sizeof(ISC_DATE), iscTimeValue);
        break;
    case SQL_TYPE_DATE:
        put<ISC_DATE>(p.inBuffer.data(), f.offset, iscDateValue);
        break;
    case SQL_TYPE_TIME:
        put<ISC_TIME>(p.inBuffer.data(), f.offset, iscTimeValue);
        break;
    default:
        fail(QStringLiteral("Parameter %1 does not take a date and time").arg(index));
    }
    p.setNullFlag(f, false);
}

void Statement::setValue(int index, const QVariant& value) {
    if (value.isNull())
        return setNull(index);
    // A bool binds 0 or 1; a QDate binds midnight of its day; any other type binds its text.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return setInt(index, value.toInt());
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
        return setBigInt(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return setDouble(index, value.toDouble());
    case QMetaType::QDateTime:
        return setDateTime(index, value.toDateTime());
    case QMetaType::QDate:
        return setDateTime(index, value.toDate().startOfDay());
    default:
        return setString(index, value.toString());
    }
}

void Statement::execute() {
    // Closes any open cursor first. The output buffer is passed only when the statement returns a
    // row.
    close();
    Prepared& p = prepared();
    ITransaction* transaction = m_connection.transactionFor(p.writes);
    const bool hasOutput = !p.out.empty();
    m_connection.watched([&] {
        p.statement->execute(&p.status, transaction, p.inMeta, p.inBuffer.data(),
                             hasOutput ? p.outMeta : nullptr,
                             hasOutput ? p.outBuffer.data() : nullptr);
        p.status.check();
    });
}

void Statement::open() {
    close();
    Prepared& p = prepared();
    ITransaction* transaction = m_connection.transactionFor(p.writes);
    m_connection.watched([&] {
        p.cursor = p.statement->openCursor(&p.status, transaction, p.inMeta, p.inBuffer.data(),
                                           p.outMeta, 0);
        p.status.check();
    });
    // The cursor stays open after its last row until close() or the next open().
    m_cursorOpen = true;
}

bool Statement::next() {
    if (!m_cursorOpen)
        return false;
    Prepared& p = *m_prepared;
    return m_connection.watched([&] {
        // RESULT_OK means a row arrived; the end of the rows gives false.
        const int result = p.cursor->fetchNext(&p.status, p.outBuffer.data());
        p.status.check();
        return result == IStatus::RESULT_OK;
    });
}

void Statement::close() {
    if (!m_cursorOpen)
        return;
    m_cursorOpen = false;
    Prepared& p = *m_prepared;
    p.cursor->close(&p.status);
    if (p.status.getState() & IStatus::STATE_ERRORS)
        p.cursor->release(); // close() releases only on success
    p.cursor = nullptr;
}

int Statement::columnCount() {
    return int(prepared().out.size());
}

QString Statement::columnName(int column) {
    return prepared().out.at(column).name;
}

// Compared case-insensitively; -1 when no column has the name. Prepares the statement if needed.
int Statement::columnIndex(const QString& name) {
    const std::vector<Field>& out = prepared().out;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// nullptr stands for NULL and for a non-finite number; field is set in either case.
const unsigned char* Statement::cell(int column, const FbField*& field) const {
    const Prepared& p = *m_prepared;
    field = &p.out.at(column);
    const unsigned char* buffer = p.outBuffer.data();
    if (load<short>(buffer, field->nullOffset) != 0)
        return nullptr;
    const unsigned char* at = buffer + field->offset;
    // A number that is not finite (an older version or another program may have stored one)
    // reads as empty: nothing the program shows, sums or draws is infinite or undefined.
    if ((field->type == SQL_DOUBLE || field->type == SQL_D_FLOAT) &&
        !std::isfinite(load<double>(at, 0)))
        return nullptr;
    if (field->type == SQL_FLOAT && !std::isfinite(load<float>(at, 0)))
        return nullptr;
    return at;
}

bool Statement::isNull(int column) const {
    const Field* f;
    return cell(column, f) == nullptr;
}

// NULL gives 0. A scaled or floating number is rounded half away from zero, so 12.50 gives 13.
// Text that is not a number gives 0.
std::int64_t Statement::toBigInt(int column) const {
    const Field* f;
    const unsigned char* at = cell(column, f);
    if (!at)
        return 0;
    if (isInteger(f->type) && f->scale == 0)
        return rawInteger(at, f->type);
    if (isNumber(f->type))
        return std::llround(toDouble(column));
    return toString(column).toLongLong();
}

int Statement::toInt(int column) const {
    return int(toBigInt(column));
}

double Statement::toDouble(int column) const {
    const Field* f;
    const unsigned char* at = cell(column, f);
    if (!at)
        return 0;
    switch (f->type) {
    case SQL_FLOAT:
        return load<float>(at, 0);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(at, 0);
    case SQL_BOOLEAN:
        return load<FB_BOOLEAN>(at, 0) ? 1 : 0;
    default:
        return isInteger(f->type) ? scaled(rawInteger(at, f->type), f->scale)
                                  : toString(column).toDouble();
    }
}

// Trailing spaces of a TEXT field are cut off, those stored by the user included. Other types come
// through value().
QString Statement::toString(int column) const {
    const Field* f;
    const unsigned char* at = cell(column, f);
    if (!at)
        return {};
    if (f->type == SQL_VARYING)
        return QString::fromUtf8(reinterpret_cast<const char*>(at + sizeof(ISC_USHORT)),
                                 load<ISC_USHORT>(at, 0));
    if (f->type == SQL_TEXT) {
        const char* text = reinterpret_cast<const char*>(at);
        qsizetype length = f->length;
        while (length > 0 && text[length - 1] == ' ')
            --length;
        return QString::fromUtf8(text, length);
    }
    return value(column).toString();
}

// A TIME column, or any type other than TIMESTAMP or DATE, gives an invalid QDateTime.
QDateTime Statement::toDateTime(int column) const {
    const Field* f;
    const unsigned char* at = cell(column, f);
    if (!at)
        return {};
    if (f->type == SQL_TIMESTAMP)
        return QDateTime(iscDate(load<ISC_DATE>(at, 0)),
                         iscTime(load<ISC_TIME>(at, sizeof(ISC_DATE))));
    if (f->type == SQL_TYPE_DATE)
        return QDateTime(iscDate(load<ISC_DATE>(at, 0)), QTime(0, 0));
    return {};
}

// Wall-clock milliseconds counted from Julian day 0, without any time zone. For example,
// 2000-01-01 12:00 is 2451545 × 86,400,000 + 43,200,000 = 211,813,531,200,000.
std::int64_t Statement::toWallClockMsecs(int column) const {
    constexpr std::int64_t kMsecsPerDay = 86400000;
    const Field* f;
    const unsigned char* at = cell(column, f);
    if (!at || (f->type != SQL_TIMESTAMP && f->type != SQL_TYPE_DATE))
        return 0;
    const std::int64_t day = std::int64_t(load<ISC_DATE>(at, 0)) + kIscDateEpoch;
    const std::int64_t msecs =
        f->type == SQL_TIMESTAMP ? load<ISC_TIME>(at, sizeof(ISC_DATE)) / kIscTimeUnitsPerMs : 0;
    return day * kMsecsPerDay + msecs;
}

QVariant Statement::value(int column) const {
    const Field* f;
    const unsigned char* at = cell(column, f);
    if (!at)
        return {};
    if (isInteger(f->type) && f->scale == 0) {
        const std::int64_t v = rawInteger(at, f->type);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
        return qint64(v);
    }
    if (isNumber(f->type))
        return toDouble(column);
    switch (f->type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return toString(column);
    case SQL_TIMESTAMP:
        return toDateTime(column);
    case SQL_TYPE_DATE:
        return iscDate(load<ISC_DATE>(at, 0));
    case SQL_TYPE_TIME:
        return iscTime(load<ISC_TIME>(at, 0));
    case SQL_BOOLEAN:
        return bool(load<FB_BOOLEAN>(at, 0));
    default:
        return {}; // blobs and arrays: not used by the program
    }
}

} // namespace data
