#pragma once

#include "data/Firebird.h"

#include <QByteArray>
#include <QObject>

namespace Firebird {
class IEvents;
}

namespace data {

// Listens for one Firebird event on a connection's attachment and reports every delivery as
// changed() on the thread the listener lives in (the GUI thread): Firebird calls back on a
// thread of its own, which only hands the new event counts over with a queued call. The event
// is queued again after each delivery and after the connection attaches again, so posts that
// arrive in the meantime come as one further delivery.
class ChangeListener : public QObject, private AttachmentObserver {
    Q_OBJECT
public:
    ChangeListener(Connection& connection, QByteArray eventName, QObject* parent = nullptr);
    ~ChangeListener() override;

    // Listens from now on (the connection may be closed yet); a failure to queue the event is
    // logged, and listening resumes with the next attachment.
    void start();
    void stop();
    bool isListening() const { return m_events != nullptr; }

signals:
    void changed();

private:
    struct Callback;
    void attached() override;
    void detaching() override;
    void queue();
    void cancel();
    void delivered(const QByteArray& counts);

    Connection& m_connection;
    Callback* m_callback; // counted; the listener holds one reference
    QByteArray m_eventName;
    QByteArray m_eventBlock; // the event parameter block with the counts last seen
    Firebird::IEvents* m_events = nullptr;
    bool m_started = false;
};

} // namespace data
