#include "data/SeriesKeys.h"

#include "data/SchemaChange.h"
#include "support/EventLog.h"

#include <QCryptographicHash>
#include <QSet>

#include <charconv>
#include <iterator>

#include <ibase.h> // isc_unique_key_violation, isc_no_dup, isc_lock_timeout

namespace data {
namespace {

constexpr std::int64_t kMsecsPerDay = 86400000;
// The row that says the keys of the stored series were filled in; no series has id 0.
const QString kFilledMark = QStringLiteral("filled");

const char* const kCreateTable = "create table SERIESKEYS (\n"
                                 "SERIESKEY varchar(40) character set ASCII not null,\n"
                                 "MEASUREMENTID integer not null,\n"
                                 "constraint PK_SERIESKEYS primary key (SERIESKEY))";
const char* const kCreateIndex = "create index SERIESKEYS_SERIES on SERIESKEYS (MEASUREMENTID)";
const char* const kCreateTrigger =
    "create or alter trigger SERIESKEYS_FORGET for MEASUREMENT\n"
    "active after delete position 0 as\n"
    "begin\n"
    "  delete from SERIESKEYS where MEASUREMENTID = old.MEASUREMENTID;\n"
    "end";
// Every user who may store or delete series keeps the keys.
const char* const kGrant = "grant select, insert, delete on SERIESKEYS to public";

// The columns an identity is made of, in the order identityAt() reads them.
const char* const kIdentityColumns = "SERIENNUMMER, STARTTIME, ENDTIME, coalesce(MANLOG, -1), "
                                     "CAPTION1, CAPTION2, CAPTION3, SORTE, SENSOR";

SeriesIdentity identityAt(const Statement& s, int first) {
    SeriesIdentity identity;
    identity.serialNumber = s.toString(first);
    identity.start = s.toWallClockMsecs(first + 1);
    identity.end = s.toWallClockMsecs(first + 2);
    identity.kind = s.toInt(first + 3);
    for (int i = 0; i < 3; ++i)
        identity.captions[i] = s.toString(first + 4 + i);
    identity.sort = s.toString(first + 7);
    identity.sensor = s.toString(first + 8);
    return identity;
}

QString withoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

QDateTime fromWallClockMsecs(std::int64_t msecs) {
    return QDateTime(QDate::fromJulianDay(msecs / kMsecsPerDay),
                     QTime::fromMSecsSinceStartOfDay(int(msecs % kMsecsPerDay)), Qt::UTC);
}

// A key a committed series holds. A wait for another transaction's key that ran out reports the
// violation too, with the time-out: that key may yet be rolled back.
bool isTaken(const FbError& error) {
    return !error.isConflict() &&
           (error.hasCode(isc_unique_key_violation) || error.hasCode(isc_no_dup));
}

} // namespace

std::int64_t SeriesIdentity::wallClockMsecs(const QDateTime& time) {
    return time.date().toJulianDay() * kMsecsPerDay + time.time().msecsSinceStartOfDay();
}

QByteArray SeriesIdentity::key() const {
    // The UTF-8 of the parts joined by the unit separator, built straight as bytes.
    const QString serial = withoutTrailingBlanks(serialNumber);
    QByteArray text(serial.isEmpty() ? "log" : "serial");
    text.reserve(128);
    const auto add = [&text](QByteArrayView part) { text.append('\x1f').append(part); };
    const auto addNumber = [&add](std::int64_t number) {
        char digits[24];
        add(QByteArrayView(digits,
                           std::to_chars(std::begin(digits), std::end(digits), number).ptr));
    };
    if (!serial.isEmpty()) {
        add(serial.toUtf8());
        addNumber(start);
        addNumber(end);
    } else {
        addNumber(start);
        addNumber(end);
        addNumber(kind);
        for (const QString* field : {&captions[0], &captions[1], &captions[2], &sort, &sensor})
            add(withoutTrailingBlanks(*field).toUtf8());
    }
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex();
}

struct SeriesKeys::Statements {
    explicit Statements(Connection& c)
        : find(c, "select count(*) from SERIESKEYS where SERIESKEY = ?"),
          insert(c, "insert into SERIESKEYS (SERIESKEY, MEASUREMENTID) values (?, ?)"),
          byTimes(c, QStringLiteral("select %1 from MEASUREMENT where STARTTIME = ? and "
                                    "ENDTIME = ? and MANLOG is distinct from 0")
                         .arg(QLatin1String(kIdentityColumns))),
          stored(c, QStringLiteral("select MEASUREMENTID, %1 from MEASUREMENT "
                                   "where MANLOG is distinct from 0 order by MEASUREMENTID")
                        .arg(QLatin1String(kIdentityColumns))) {}

    Statement find, insert, byTimes, stored;
};

SeriesKeys::SeriesKeys(Connection& connection)
    : m_connection(connection), m_statements(std::make_unique<Statements>(connection)) {}

SeriesKeys::~SeriesKeys() = default;

void SeriesKeys::addToSchema() {
    m_filled.reset();
    try {
        createTable(m_connection, QStringLiteral("SERIESKEYS"), QString::fromLatin1(kCreateTable));
        for (const auto& [present, sql] :
             {std::pair{schemaHas(m_connection,
                                  "select count(*) from RDB$INDICES where RDB$INDEX_NAME = ?",
                                  "SERIESKEYS_SERIES"),
                        kCreateIndex},
              std::pair{schemaHas(m_connection,
                                  "select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = ?",
                                  "SERIESKEYS_FORGET"),
                        kCreateTrigger},
              std::pair{schemaHas(m_connection,
                                  "select count(*) from RDB$USER_PRIVILEGES where "
                                  "RDB$RELATION_NAME = 'SERIESKEYS' and RDB$USER = ?",
                                  "PUBLIC"),
                        kGrant}}) {
            if (present)
                continue;
            m_connection.execute(QString::fromLatin1(sql));
            m_connection.commit(Connection::Notice::Nobody);
        }
    } catch (const FbError& error) {
        // A user without the right to change the schema, or another workstation doing the same:
        // the next start completes it.
        support::writeLog(QStringLiteral("SERIESKEYS: ") + error.text());
        m_connection.rollback();
    }
    fill();
}

bool SeriesKeys::isFilled() {
    if (m_filled.value_or(false))
        return true;
    try {
        Statement& s = m_statements->find;
        s.setString(0, kFilledMark);
        s.open();
        m_filled = s.next() && s.toInt(0) > 0;
        s.close();
    } catch (const FbError&) {
        m_filled = false; // no table
    }
    return *m_filled;
}

int SeriesKeys::fill() {
    if (isFilled())
        return 0;
    int written = 0;
    try {
        m_connection.commit(Connection::Notice::Nobody);
        // The mark first: a second workstation filling at the same moment waits for this
        // transaction and then finds the mark taken. A kill rolls back the mark with the keys.
        Statement& insert = m_statements->insert;
        insert.setString(0, kFilledMark);
        insert.setInt(1, 0);
        try {
            insert.execute();
        } catch (const FbError& error) {
            if (!isTaken(error) && !error.isConflict())
                throw;
            m_connection.rollback();
            return 0; // filled, or being filled, by another workstation
        }
        QList<std::pair<int, QByteArray>> keys;
        Statement& stored = m_statements->stored;
        stored.open();
        while (stored.next())
            keys.append({stored.toInt(0), identityAt(stored, 1).key()});
        stored.close();
        QSet<QByteArray> seen;
        for (const auto& [id, key] : keys) {
            // A log stored twice before keys were kept: the first series holds the key.
            if (seen.contains(key))
                continue;
            seen.insert(key);
            insert.setString(0, QString::fromLatin1(key));
            insert.setInt(1, id);
            try {
                insert.execute();
                ++written;
            } catch (const FbError& error) {
                if (!isTaken(error)) // a series an import has just stored
                    throw;
            }
        }
        m_connection.commit(Connection::Notice::Nobody);
        m_filled = true;
        support::writeLog(QStringLiteral("SERIESKEYS: keys of %1 stored series filled in")
                              .arg(written));
    } catch (const FbError& error) {
        support::writeLog(QStringLiteral("SERIESKEYS: ") + error.text());
        m_connection.rollback();
        m_filled.reset();
        return 0;
    }
    return written;
}

bool SeriesKeys::isStored(const SeriesIdentity& identity) {
    if (!isFilled())
        return isStoredByTimes(identity);
    Statement& s = m_statements->find;
    s.setString(0, QString::fromLatin1(identity.key()));
    s.open();
    const bool stored = s.next() && s.toInt(0) > 0;
    s.close();
    return stored;
}

bool SeriesKeys::isStoredByTimes(const SeriesIdentity& identity) {
    const QByteArray key = identity.key();
    Statement& s = m_statements->byTimes;
    s.setDateTime(0, fromWallClockMsecs(identity.start));
    s.setDateTime(1, fromWallClockMsecs(identity.end));
    s.open();
    bool stored = false;
    while (!stored && s.next())
        stored = identityAt(s, 0).key() == key;
    s.close();
    return stored;
}

SeriesKeys::Claim SeriesKeys::claim(int measurementId, const SeriesIdentity& identity) {
    if (!isFilled() && !tableExists(m_connection, QStringLiteral("SERIESKEYS")))
        return Claim::Claimed; // nothing to keep them in
    Statement& s = m_statements->insert;
    s.setString(0, QString::fromLatin1(identity.key()));
    s.setInt(1, measurementId);
    try {
        s.execute();
    } catch (const FbError& error) {
        if (!isTaken(error))
            throw;
        // After a wait for another transaction that ran out the engine may report the
        // violation alone: the key is taken only when this transaction sees it stored.
        if (isStored(identity))
            return Claim::Taken;
        throw FbError(error.text(), {isc_lock_timeout}, FbError::Kind::Conflict);
    }
    return Claim::Claimed;
}

} // namespace data
