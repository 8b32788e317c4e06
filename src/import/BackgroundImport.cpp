#include "import/BackgroundImport.h"

#include "data/DataModule.h"
#include "import/MeasurementImport.h"
#include "support/EventLog.h"
#include "support/UserPrompts.h"

#include <tuple>

namespace importer {

struct BackgroundImport::Job {
    QString text;
    data::DatabaseLogin login;
};

// Everything the import needs on the worker thread: its own data module (an attachment; no
// series list, the window's data module keeps that) and the import state kept between imports.
class BackgroundImport::Worker {
public:
    // Messages of the import (none are expected) are shown by the owner's thread, without
    // holding up the import; questions are answered with No, as in any unattended import.
    explicit Worker(QObject* owner)
        : m_prompts([owner](const QString& caption, const QString& text, auto icon) {
              QMetaObject::invokeMethod(
                  owner, [=] { support::prompts().message(caption, text, icon); },
                  Qt::QueuedConnection);
          }) {
        support::setThreadPrompts(&m_prompts);
        m_dm.aggregateBuilder().stopFollowing(); // the window's data module builds them
    }
    ~Worker() { support::setThreadPrompts(nullptr); }

    ImportReport run(const Job& job, ImportControl& control) {
        try {
            if (!m_dm.connection().isOpen() || m_dm.login() != job.login)
                m_dm.open(job.login);
            m_dm.commit(); // reads from here on see what others committed
        } catch (const std::exception& e) {
            ImportReport report;
            report.error = QString::fromUtf8(e.what());
            support::writeLog(report.error);
            return report;
        }
        ImportReport report = m_import.importText(job.text, &control);
        try {
            m_dm.commit(); // no read snapshot stays open between imports
        } catch (const std::exception& e) {
            support::writeLog(QString::fromUtf8(e.what()));
        }
        return report;
    }

private:
    support::UnattendedPrompts m_prompts;
    data::DataModule m_dm;
    MeasurementImport m_import{m_dm};
};

BackgroundImport::BackgroundImport(data::DataModule& owner, QObject* parent)
    : QObject(parent), m_owner(owner) {
    m_threadContext = new QObject;
    m_threadContext->moveToThread(&m_thread);
    // The worker ends on its own thread, which still runs when finished() is emitted.
    connect(&m_thread, &QThread::finished, m_threadContext, [this] { m_worker.reset(); },
            Qt::DirectConnection);
    m_control.progressed = [this](const ImportProgress& progress) {
        QMetaObject::invokeMethod(this, [this, progress] { emit progressed(progress); },
                                  Qt::QueuedConnection);
    };
    m_control.seriesCommitted = [this](int measurementId) {
        QMetaObject::invokeMethod(this, [this, measurementId] { emit seriesCommitted(measurementId); },
                                  Qt::QueuedConnection);
    };
}

BackgroundImport::~BackgroundImport() {
    stop();
    delete m_threadContext;
}

void BackgroundImport::enqueue(const QString& text, Origin origin) {
    m_queue.enqueue({text, origin});
    startNext();
}

void BackgroundImport::cancel() {
    if (m_busy)
        m_control.cancel();
}

bool BackgroundImport::stop(int timeoutMs) {
    if (!m_queue.isEmpty()) {
        support::writeLog(QStringLiteral("%1 received texts waiting for the import were not imported")
                              .arg(m_queue.size()));
        m_queue.clear();
    }
    m_control.cancel();
    m_thread.quit();
    const bool ended =
        m_thread.wait(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
    if (ended)
        m_busy = false;
    return ended;
}

void BackgroundImport::startNext() {
    if (m_busy || m_queue.isEmpty())
        return;
    Job job;
    Origin origin;
    std::tie(job.text, origin) = m_queue.dequeue();
    try {
        m_owner.commit();
    } catch (const std::exception& e) {
        support::writeLog(QString::fromUtf8(e.what()));
    }
    job.login = m_owner.login();
    m_control.reset();
    m_busy = true;
    if (!m_thread.isRunning())
        m_thread.start();
    emit started();
    QMetaObject::invokeMethod(
        m_threadContext,
        [this, job, origin] {
            if (!m_worker)
                m_worker = std::make_unique<Worker>(this);
            const ImportReport report = m_worker->run(job, m_control);
            QMetaObject::invokeMethod(this, [this, report, origin] { onFinished(report, origin); },
                                      Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void BackgroundImport::onFinished(const ImportReport& report, Origin origin) {
    m_busy = false;
    emit finished(report, origin);
    startNext();
}

} // namespace importer
