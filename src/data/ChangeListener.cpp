#include "data/ChangeListener.h"

#include "support/EventLog.h"

#include <firebird/Interface.h>

#include <QMetaObject>
#include <QMutex>

#include <atomic>

using namespace Firebird;

namespace data {
namespace {

constexpr unsigned char kEventBlockVersion = 1; // EPB_version1

// Version byte, then per event: name length, name, its count (four bytes, little endian).
QByteArray eventBlock(const QByteArray& name) {
    QByteArray block;
    block.append(char(kEventBlockVersion));
    block.append(char(name.size()));
    block.append(name);
    block.append(4, '\0');
    return block;
}

} // namespace

// Called by Firebird on its own thread. Counted: Firebird holds it while an event is queued and
// may release it only when the attachment goes, after the listener; the last release deletes it.
// The listener detaches it (under the lock) before it goes, so no delivery reaches a destroyed
// listener.
struct ChangeListener::Callback : IEventCallbackImpl<Callback, CheckStatusWrapper> {
    QMutex mutex;
    ChangeListener* listener;
    std::atomic<int> references{1}; // the listener's

    explicit Callback(ChangeListener* owner) : listener(owner) {}

    void addRef() override { ++references; }
    int release() override {
        if (--references > 0)
            return 1;
        delete this;
        return 0;
    }

    void eventCallbackFunction(unsigned length, const unsigned char* events) override {
        QMutexLocker lock(&mutex);
        if (!listener || length == 0 || !events) // a cancelled wait delivers nothing
            return;
        const QByteArray counts(reinterpret_cast<const char*>(events), int(length));
        ChangeListener* target = listener;
        QMetaObject::invokeMethod(
            target, [target, counts] { target->delivered(counts); }, Qt::QueuedConnection);
    }
};

ChangeListener::ChangeListener(Connection& connection, QByteArray eventName, QObject* parent)
    : QObject(parent), m_connection(connection), m_callback(new Callback(this)),
      m_eventName(std::move(eventName)), m_eventBlock(eventBlock(m_eventName)) {
    m_connection.setObserver(this);
}

ChangeListener::~ChangeListener() {
    stop();
    m_connection.setObserver(nullptr);
    {
        QMutexLocker lock(&m_callback->mutex);
        m_callback->listener = nullptr;
    }
    m_callback->release();
}

void ChangeListener::start() {
    m_started = true;
    queue();
}

void ChangeListener::stop() {
    m_started = false;
    cancel();
}

void ChangeListener::attached() {
    if (!m_started)
        return;
    if (m_skipNextAttachment) {
        m_skipNextAttachment = false;
        return;
    }
    // A restarted server counts the event from zero again: so does the wait.
    m_eventBlock = eventBlock(m_eventName);
    queue();
    // What changed while the connection was gone is looked for at once.
    QMetaObject::invokeMethod(this, &ChangeListener::changed, Qt::QueuedConnection);
}

void ChangeListener::detaching() {
    cancel();
}

void ChangeListener::queue() {
    IAttachment* attachment = m_connection.attachment();
    if (!m_started || m_events || !attachment)
        return;
    CheckStatusWrapper status(fb_get_master_interface()->getStatus());
    m_events = attachment->queEvents(&status, m_callback, unsigned(m_eventBlock.size()),
                                     reinterpret_cast<const unsigned char*>(m_eventBlock.data()));
    if (status.getState() & IStatus::STATE_ERRORS) {
        char text[1024];
        fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, &status);
        support::writeLog(QStringLiteral("Listening for changes failed, live updates from other "
                                         "workstations are off until the next connection: ") +
                          QString::fromUtf8(text));
        m_events = nullptr;
        m_skipNextAttachment = true;
        m_connection.dropAttachment();
    }
    status.dispose();
    setUnavailable(m_events == nullptr);
}

void ChangeListener::setUnavailable(bool unavailable) {
    if (unavailable == m_unavailable)
        return;
    m_unavailable = unavailable;
    emit liveUpdatesChanged(!unavailable);
}

void ChangeListener::cancel() {
    if (!m_events)
        return;
    CheckStatusWrapper status(fb_get_master_interface()->getStatus());
    m_events->cancel(&status); // releases the wait on success
    if (status.getState() & IStatus::STATE_ERRORS)
        m_events->release(); // the attachment is gone already
    status.dispose();
    m_events = nullptr;
}

void ChangeListener::delivered(const QByteArray& counts) {
    if (m_events) {
        m_events->release(); // a delivered wait is over: nothing left to cancel
        m_events = nullptr;
    }
    if (counts.size() == m_eventBlock.size())
        m_eventBlock = counts; // waiting again from these counts reports only later posts
    queue();
    emit changed();
}

} // namespace data
