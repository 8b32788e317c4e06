#pragma once

#include <QMetaType>

#include <atomic>
#include <functional>

namespace importer {

// How far an import has come: series ended (stored or refused) and readings stored, against
// the counts the text announces (estimated from its header lines before reading).
struct ImportProgress {
    int seriesDone = 0;
    int seriesTotal = 0;
    qint64 readingsDone = 0;
    qint64 readingsTotal = 0;
};

// What an import's owner sees of it while it runs, and how it stops it: cancel() may be called
// from any thread; the import ends at the next series boundary, rolling back the series in
// progress. The callbacks run on the import's thread.
class ImportControl {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    void reset() { m_cancelled.store(false, std::memory_order_relaxed); }

    // After each series that ended, and now and then inside a long one.
    std::function<void(const ImportProgress&)> progressed;
    // After the commit of each stored series.
    std::function<void(int measurementId)> seriesCommitted;

private:
    std::atomic<bool> m_cancelled{false};
};

} // namespace importer

Q_DECLARE_METATYPE(importer::ImportProgress)
