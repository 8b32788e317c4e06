#include "data/SeriesAggregates.h"

#include "data/SchemaChange.h"
#include "support/EventLog.h"

#include <QStringList>

namespace data {
namespace {

// The aggregates in Series order (AVGVAL ... AVGVOC, then AVGPOS) and how each is computed.
struct AggregateColumn {
    const char* name;
    const char* function;
    const char* column;
};

constexpr AggregateColumn kAggregates[] = {
    {"AVGVAL", "avg", "MVAL"},           {"MINVAL", "min", "MVAL"},
    {"MAXVAL", "max", "MVAL"},           {"AVGTEMP", "avg", "MTEMP"},
    {"AVGBULK", "avg", "BULK"},          {"AVGATRO", "avg", "ATRO"},
    {"AVGWEIGHT", "avg", "WEIGHT"},      {"AVGCO2", "avg", "CO2"},
    {"AVGHEKTOLITER", "avg", "HEKTOLITER"}, {"AVGTAUPUNKT", "avg", "TAUPUNKT"},
    {"AVGLUFTDRUCK", "avg", "LUFTDRUCK"}, {"AVGVOC", "avg", "VOC"},
    {"AVGPOS", "count", "POS"},
    {"SDVAL", "sd", "MVAL"},             {"RANGEVAL", "range", "MVAL"},
    {"SDTEMP", "sd", "MTEMP"},           {"RANGETEMP", "range", "MTEMP"},
};
constexpr int kCount = int(std::size(kAggregates));
static_assert(kCount == SeriesAggregates::kLast - SeriesAggregates::kFirst + 1);

QString names(const QString& suffix = {}) {
    QStringList list;
    for (const AggregateColumn& column : kAggregates)
        list << QLatin1String(column.name) + suffix;
    return list.join(", ");
}

// The number aggregates leave out values that are not finite or so large that a sum could
// overflow: an older version or another program may have stored such values, and the engine
// fails the whole statement ("Floating-point overflow") over them. The standard deviation
// leaves out values whose square could overflow as well.
QString finite(const QString& column, const char* limit = "1e290") {
    return QStringLiteral("case when %1 between -%2 and %2 then %1 end")
        .arg(column, QLatin1String(limit));
}

QString squarable(const QString& column) {
    return finite(column, "1e150");
}

// The sample standard deviation is computed in two passes, from the deviations from the mean
// (the derived table MEANS), which stays exact where the spread is small against the mean;
// it is null below two values.
QString aggregateSql(const AggregateColumn& aggregate) {
    const QString column = QStringLiteral("v.") + QLatin1String(aggregate.column);
    const QLatin1String function(aggregate.function);
    if (function == QLatin1String("count"))
        return QStringLiteral("count(%1)").arg(column);
    if (function == QLatin1String("range"))
        return QStringLiteral("max(%1) - min(%1)").arg(finite(column));
    if (function == QLatin1String("sd")) {
        const QString deviation =
            QStringLiteral("(%1 - MEANS.%2)").arg(squarable(column), QLatin1String(aggregate.column));
        return QStringLiteral("sqrt(sum(%1 * %1) / nullif(count(%2) - 1, 0))")
            .arg(deviation, squarable(column));
    }
    return function + u'(' + finite(column) + u')';
}

QString computeSql() {
    QStringList list;
    for (const AggregateColumn& aggregate : kAggregates)
        list << aggregateSql(aggregate);
    return QStringLiteral("select %1 from MEASUREMENTVALUE v cross join (select avg(%2) MVAL, "
                          "avg(%3) MTEMP from MEASUREMENTVALUE where MEASUREMENTID = ?) MEANS "
                          "where v.MEASUREMENTID = ?")
        .arg(list.join(", "), squarable(QStringLiteral("MVAL")),
             squarable(QStringLiteral("MTEMP")));
}

QString marks(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("?");
    return list.join(", ");
}

// Aggregates of AVG over FLOAT columns are double precision, and so are they kept. AVGPOS is
// the count; STALE is 0 for exact aggregates, above 0 once value rows changed without them.
const char* const kCreateTable =
    "create table SERIESAGGREGATES (\n"
    "MEASUREMENTID integer not null,\n"
    "AVGVAL double precision, MINVAL double precision, MAXVAL double precision,\n"
    "AVGTEMP double precision, AVGBULK double precision, AVGATRO double precision,\n"
    "AVGWEIGHT double precision, AVGCO2 double precision, AVGHEKTOLITER double precision,\n"
    "AVGTAUPUNKT double precision, AVGLUFTDRUCK double precision, AVGVOC double precision,\n"
    "AVGPOS integer,\n"
    "STALE integer default 0 not null,\n"
    "constraint PK_SERIESAGGREGATES primary key (MEASUREMENTID))";

// The spread columns, added to the table of earlier versions one by one in this order (SPREAD
// last, so its presence means all of them are there). SPREAD is 1 where the spread was stored
// together with the other aggregates; null where it was not (an earlier version stored them).
const char* const kAddSpread = "alter table SERIESAGGREGATES\n"
                               "add SDVAL double precision,\n"
                               "add RANGEVAL double precision,\n"
                               "add SDTEMP double precision,\n"
                               "add RANGETEMP double precision,\n"
                               "add SPREAD integer";

// Earlier versions store the other aggregates as exact without the spread: a write by a
// transaction that did not claim the spread marks it missing, and the series is rebuilt.
const char* const kCreateSpreadTrigger =
    "create or alter trigger SERIESAGGREGATES_SPREAD for SERIESAGGREGATES\n"
    "active before insert or update position 0 as\n"
    "begin\n"
    "  if (rdb$get_context('USER_TRANSACTION', 'SERIESAGGREGATES_SPREAD') is null) then\n"
    "    new.SPREAD = null;\n"
    "end";

// Value rows written by a transaction that has not claimed them mark their series stale (a
// series moved to another one marks both); a series without a row gets a stale one.
const char* const kCreateTrigger =
    "create or alter trigger SERIESAGGREGATES_STALE for MEASUREMENTVALUE\n"
    "active after insert or update or delete position 0 as\n"
    "  declare procedure markStale(id integer) as\n"
    "  begin\n"
    "    update SERIESAGGREGATES set STALE = STALE + 1 where MEASUREMENTID = :id;\n"
    "    if (row_count = 0) then\n"
    "      insert into SERIESAGGREGATES (MEASUREMENTID, STALE) values (:id, 1);\n"
    "  end\n"
    "begin\n"
    "  if (rdb$get_context('USER_TRANSACTION', 'SERIESAGGREGATES') is null) then\n"
    "  begin\n"
    "    if (not deleting) then\n"
    "      execute procedure markStale(new.MEASUREMENTID);\n"
    "    if (deleting or (updating and new.MEASUREMENTID <> old.MEASUREMENTID)) then\n"
    "      execute procedure markStale(old.MEASUREMENTID);\n"
    "  end\n"
    "end";

// Every user who may write value rows fires the trigger, so every user may write the table.
const char* const kGrant = "grant select, insert, update, delete on SERIESAGGREGATES to public";

} // namespace

struct SeriesAggregates::Statements {
    explicit Statements(Connection& c)
        : kept(c, "select (select count(*) from RDB$RELATIONS "
                  "where RDB$RELATION_NAME = 'SERIESAGGREGATES') + "
                  "(select count(*) from RDB$TRIGGERS "
                  "where RDB$TRIGGER_NAME = 'SERIESAGGREGATES_STALE' "
                  "and coalesce(RDB$TRIGGER_INACTIVE, 0) = 0) + "
                  "iif(exists(select 1 from RDB$USER_PRIVILEGES "
                  "where RDB$RELATION_NAME = 'SERIESAGGREGATES' and RDB$USER = 'PUBLIC'), 1, 0) + "
                  "(select count(*) from RDB$RELATION_FIELDS "
                  "where RDB$RELATION_NAME = 'SERIESAGGREGATES' and RDB$FIELD_NAME = 'SPREAD') + "
                  "(select count(*) from RDB$TRIGGERS "
                  "where RDB$TRIGGER_NAME = 'SERIESAGGREGATES_SPREAD' "
                  "and coalesce(RDB$TRIGGER_INACTIVE, 0) = 0) "
                  "from RDB$DATABASE"),
          claim(c, "execute block as begin "
                   "rdb$set_context('USER_TRANSACTION', 'SERIESAGGREGATES', 'KEPT'); "
                   "rdb$set_context('USER_TRANSACTION', 'SERIESAGGREGATES_SPREAD', 'KEPT'); end"),
          claimSpread(c, "execute block as begin "
                         "rdb$set_context('USER_TRANSACTION', 'SERIESAGGREGATES_SPREAD', 'KEPT'); "
                         "end"),
          compute(c, computeSql()),
          store(c, QStringLiteral("update or insert into SERIESAGGREGATES (%1, STALE, SPREAD, "
                                  "MEASUREMENTID) values (%2, 0, 1, ?) matching (MEASUREMENTID)")
                       .arg(names(), marks(kCount))),
          insert(c, QStringLiteral("insert into SERIESAGGREGATES (%1, STALE, SPREAD, "
                                   "MEASUREMENTID) values (%2, 0, 1, ?)")
                        .arg(names(), marks(kCount))),
          storeIfStale(c, QStringLiteral("update SERIESAGGREGATES set %1, STALE = 0, SPREAD = 1 "
                                         "where MEASUREMENTID = ? and STALE = ?")
                              .arg(names(" = ?"))),
          mark(c, "select STALE, SPREAD from SERIESAGGREGATES where MEASUREMENTID = ?"),
          forget(c, "delete from SERIESAGGREGATES where MEASUREMENTID = ?") {}

    Statement kept, claim, claimSpread, compute, store, insert, storeIfStale, mark, forget;
};

SeriesAggregates::SeriesAggregates(Connection& connection)
    : m_connection(connection), m_statements(std::make_unique<Statements>(connection)) {}

SeriesAggregates::~SeriesAggregates() = default;

void SeriesAggregates::addToSchema() {
    m_kept.reset();
    if (isKept())
        return;
    // Each statement is committed at once (the trigger needs the committed table), the upgrade
    // steps before them first. Each is skipped where done, so a start after a kill at any
    // moment completes what an earlier one began.
    m_connection.commit();
    try {
        createTable(m_connection, QStringLiteral("SERIESAGGREGATES"),
                    QString::fromLatin1(kCreateTable));
    } catch (const FbError& error) {
        support::writeLog(QStringLiteral("SERIESAGGREGATES: ") + error.text());
    }
    try {
        completeAddedColumns(m_connection, QString::fromLatin1(kAddSpread));
    } catch (const FbError& error) {
        support::writeLog(QStringLiteral("SERIESAGGREGATES: ") + error.text());
    }
    for (const char* sql : {kCreateTrigger, kCreateSpreadTrigger, kGrant}) {
        try {
            m_connection.execute(QString::fromLatin1(sql));
            m_connection.commit();
        } catch (const FbError& error) {
            support::writeLog(QStringLiteral("SERIESAGGREGATES: ") + error.text());
            m_connection.rollback();
        }
    }
    m_kept.reset();
}

bool SeriesAggregates::isKept() {
    if (!m_kept) {
        Statement& s = m_statements->kept;
        s.open();
        // table, both triggers, grant and the spread columns
        m_kept = s.next() && s.toInt(0) == 5;
        s.close();
    }
    return *m_kept;
}

void SeriesAggregates::claimWrites() {
    if (!isKept())
        return;
    // The claim is a context variable of the transaction: it holds until its end.
    m_connection.startTransaction();
    if (m_claimedTransaction == m_connection.writingTransactionNumber())
        return;
    m_statements->claim.execute();
    m_claimedTransaction = m_connection.writingTransactionNumber();
}

void SeriesAggregates::compute(int measurementId, SeriesRow& row) {
    Statement& s = m_statements->compute;
    s.setInt(0, measurementId);
    s.setInt(1, measurementId);
    s.open();
    s.next(); // an aggregate without grouping gives one row, also for no value rows
    for (int i = 0; i < kCount; ++i)
        row.setValue(kFirst + i, s.value(i));
    s.close();
}

void SeriesAggregates::bindAggregates(Statement& statement, const SeriesRow& row) {
    for (int i = 0; i < kCount; ++i)
        statement.setValue(i, row.value(kFirst + i));
}

void SeriesAggregates::refresh(const QList<int>& measurementIds) {
    if (!isKept())
        return;
    SeriesRow row;
    for (const int id : measurementIds) {
        compute(id, row);
        store(id, row);
    }
}

void SeriesAggregates::store(int measurementId, const SeriesRow& aggregates) {
    if (!isKept())
        return;
    Statement& s = m_statements->store;
    bindAggregates(s, aggregates);
    s.setInt(kCount, measurementId);
    s.execute();
}

void SeriesAggregates::forget(int measurementId) {
    if (!isKept())
        return;
    Statement& s = m_statements->forget;
    s.setInt(0, measurementId);
    s.execute();
}

bool SeriesAggregates::rebuild(int measurementId, SeriesRow& row) {
    if (!isKept()) {
        compute(measurementId, row);
        return false;
    }
    // STALE, and whether the spread was stored with the other aggregates.
    struct Mark {
        int stale;
        bool spread;
    };
    const auto markOf = [this](int id) -> std::optional<Mark> {
        Statement& s = m_statements->mark;
        s.setInt(0, id);
        s.open();
        std::optional<Mark> mark;
        if (s.next())
            mark = Mark{s.toInt(0), !s.isNull(1) && s.toInt(1) == 1};
        s.close();
        return mark;
    };
    // Outside an operation the result is committed at once; it concerns no other workstation.
    const bool ownTransaction = !m_connection.inTransaction();
    // The mark is read before the value rows: a change committed in between raises it, and the
    // conditional write below then leaves the series stale.
    const std::optional<Mark> seen = markOf(measurementId);
    compute(measurementId, row);
    try {
        m_statements->claimSpread.execute();
        if (!seen) {
            Statement& s = m_statements->insert;
            bindAggregates(s, row);
            s.setInt(kCount, measurementId);
            s.execute();
        } else if (seen->stale != 0 || !seen->spread) {
            Statement& s = m_statements->storeIfStale;
            bindAggregates(s, row);
            s.setInt(kCount, measurementId);
            s.setInt(kCount + 1, seen->stale);
            s.execute();
        }
        const std::optional<Mark> now = markOf(measurementId);
        const bool stored = now && now->stale == 0 && now->spread;
        if (ownTransaction)
            m_connection.commit(Connection::Notice::Nobody);
        return stored;
    } catch (const FbError& error) {
        // Another transaction holds or changed the row: the series stays stale.
        support::writeLog(QStringLiteral("SERIESAGGREGATES %1: ").arg(measurementId) +
                          error.text());
        if (ownTransaction)
            m_connection.rollback();
        return false;
    }
}

} // namespace data
