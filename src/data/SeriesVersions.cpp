/*
 * Records the RDB$RECORD_VERSION of every MEASUREMENT row by MEASUREMENTID, so later calls can
 * tell which series were added, changed or deleted. read takes a snapshot; scan compares a fresh
 * one with it and then keeps the fresh one as the new snapshot.
 */
#include "data/SeriesVersions.h"

#include <algorithm>

namespace data {

SeriesVersions::SeriesVersions(Connection& connection)
    : m_select(connection, "select MEASUREMENTID, RDB$RECORD_VERSION from MEASUREMENT") {}

void SeriesVersions::clear() {
    m_versions.clear();
}

void SeriesVersions::read() {
    m_versions = current();
}

QHash<int, qint64> SeriesVersions::current() {
    QHash<int, qint64> versions;
    m_select.open();
    while (m_select.next())
        versions.insert(m_select.toInt(0), m_select.toBigInt(1));
    m_select.close();
    return versions;
}

SeriesVersions::Changes SeriesVersions::scan() {
    QHash<int, qint64> now = current();
    Changes changes;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto seen = m_versions.constFind(it.key());
        if (seen == m_versions.cend())
            changes.added.append(it.key());
        else if (seen.value() != it.value())
            changes.changed.append(it.key());
    }
    for (auto it = m_versions.cbegin(); it != m_versions.cend(); ++it)
        if (!now.contains(it.key()))
            changes.removed.append(it.key());
    // Hash order is arbitrary, so each list is sorted and callers get ids in ascending order.
    for (QList<int>* ids : {&changes.added, &changes.changed, &changes.removed})
        std::sort(ids->begin(), ids->end());
    m_versions = std::move(now);
    return changes;
}

} // namespace data
