#pragma once

#include "data/Firebird.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace data {

// What makes two series the same log. A series with the instrument's serial number is the log
// of that instrument from its start to its end; without one (the legacy format has none) the
// log kind and the header fields (captions, sort, sensor) must match as well, so that another
// log over the same period is not taken for it. Times are wall-clock milliseconds
// (Statement::toWallClockMsecs); texts are compared without trailing blanks, and a missing text
// equals an empty one.
struct SeriesIdentity {
    QString serialNumber;
    std::int64_t start = 0;
    std::int64_t end = 0;
    int kind = 0;
    QString captions[3];
    QString sort;
    QString sensor;

    static std::int64_t wallClockMsecs(const QDateTime& time);
    // A fixed-length digest of the identity, the key stored for it.
    QByteArray key() const;
};

// The identities of the stored logs, kept in the table SERIESKEYS (a unique key per log and the
// series holding it), so that "already stored" is one indexed look-up over every series,
// whatever the series list shows. The import claims the key in the transaction that stores the
// series: a second workstation storing the same log at the same moment waits for that commit
// (the lock time-out at most) and is then refused. Merged series (log kind 0) have no key, so
// nothing is refused against them and they are refused against nothing. Deleting a series
// frees its key (trigger SERIESKEYS_FORGET).
class SeriesKeys {
public:
    explicit SeriesKeys(Connection& connection);
    ~SeriesKeys();

    // Creates the table, its index, trigger and grant where missing, then fills it once from the
    // stored series (every start of a database that has none). A kill at any moment leaves a
    // state the next call completes; when two workstations start at once one fills it and the
    // other finds it filled. Failures are logged, never thrown: the look-up then reads
    // MEASUREMENT.
    void addToSchema();
    // Keys of the stored series were filled in (the table is complete).
    bool isFilled();

    // Whether a series with this identity is stored (committed, or earlier in this transaction).
    bool isStored(const SeriesIdentity& identity);

    enum class Claim { Claimed, Taken };
    // Records the key of a new series in the writing transaction; Taken when a series holds it
    // already, also one another workstation committed while this waited for it. Throws FbError
    // (a conflict after the lock time-out) otherwise.
    Claim claim(int measurementId, const SeriesIdentity& identity);

    // Fills in the keys of the stored series unless done; returns how many were written.
    int fill();

private:
    struct Statements;
    bool isStoredByTimes(const SeriesIdentity& identity);

    Connection& m_connection;
    std::unique_ptr<Statements> m_statements;
    std::optional<bool> m_filled;
};

} // namespace data
