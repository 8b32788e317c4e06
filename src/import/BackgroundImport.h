#pragma once

#include "import/ImportControl.h"
#include "import/ImportReport.h"

#include <QObject>
#include <QQueue>
#include <QThread>

#include <memory>
#include <utility>

namespace data {
class DataModule;
}

namespace importer {

// Runs imports on a thread of its own, with its own attachment to the owner's database, so
// the owner's thread stays free for its event loop. One import at a time: texts handed over
// meanwhile wait in order. Each import commits its complete series at most every 250 ms and
// at its end, and can be cancelled at a series boundary. Signals arrive on the owner's thread.
//
// Right before each import starts, the owner's data module commits (what the user changed
// becomes durable and visible to the import) and lends its database and industry profile: the
// duplicate test searches the series list of that profile, as the window shows it.
class BackgroundImport : public QObject {
    Q_OBJECT
public:
    explicit BackgroundImport(data::DataModule& owner, QObject* parent = nullptr);
    ~BackgroundImport() override; // stop(), waiting as long as it takes

    // Where a text comes from: a transfer just received from the instrument, or a saved file.
    enum class Origin { File, Transfer };

    void enqueue(const QString& text, Origin origin = Origin::File);
    // The running import ends at its next series boundary; waiting texts still follow.
    void cancel();
    bool isBusy() const { return m_busy; }
    int waiting() const { return int(m_queue.size()); }
    // Cancels the running import, drops the waiting texts (logged) and waits up to timeoutMs
    // (-1: as long as it takes) for the thread to end. True when it ended.
    bool stop(int timeoutMs = -1);

signals:
    void started();
    void progressed(const importer::ImportProgress& progress);
    void seriesCommitted(int measurementId);
    // After the import's last commit; the next waiting text starts after the handlers ran.
    void finished(const importer::ImportReport& report, importer::BackgroundImport::Origin origin);

private:
    struct Job;
    class Worker;
    void startNext();
    void onFinished(const ImportReport& report, Origin origin);

    data::DataModule& m_owner;
    QThread m_thread;
    QObject* m_threadContext = nullptr; // lives on m_thread; runs the jobs
    std::unique_ptr<Worker> m_worker;   // used on m_thread only
    ImportControl m_control;
    QQueue<std::pair<QString, Origin>> m_queue;
    bool m_busy = false;
};

} // namespace importer
