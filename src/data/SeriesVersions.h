#pragma once

#include "data/Firebird.h"

#include <QHash>
#include <QList>

namespace data {

// The record version of every series row (RDB$RECORD_VERSION: the transaction that wrote the
// row last), to find what other workstations have added, changed or deleted since the last
// look without reading any value rows. An operation that changes the value rows of a series
// writes its series row too, so the series row's version covers them.
class SeriesVersions {
public:
    explicit SeriesVersions(Connection& connection);

    struct Changes {
        QList<int> added;   // not seen before
        QList<int> changed; // written since the last look
        QList<int> removed; // gone from the table
        bool isEmpty() const { return added.isEmpty() && changed.isEmpty() && removed.isEmpty(); }
    };

    void clear();
    // Takes the versions as they are now as the starting point.
    void read();
    // The differences from the versions seen last, which the current ones then replace.
    Changes scan();
    // The series counts as not seen: the next scan reports it again (as added).
    void forget(int measurementId) { m_versions.remove(measurementId); }

private:
    QHash<int, qint64> current();

    Statement m_select;
    QHash<int, qint64> m_versions;
};

} // namespace data
