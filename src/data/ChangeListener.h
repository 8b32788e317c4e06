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

    // Listens from now on (the connection may be closed yet). A failure to queue the event (a
    // firewall in front of the server's event port, say) is logged and makes live updates
    // unavailable; it is no lost connection. The network client's attachment is unusable after
    // such a failure, so the connection is told to attach once more, without the event; the
    // attachment after that (a reconnect) tries again.
    void start();
    void stop();
    bool isListening() const { return m_events != nullptr; }
    // Whether the last attempt to queue the event failed.
    bool liveUpdatesUnavailable() const { return m_unavailable; }

signals:
    void changed();
    // Told when queuing the event fails after it worked (or at the first failure), and when it
    // works again after a failure.
    void liveUpdatesChanged(bool available);

private:
    struct Callback;
    void attached() override;
    void detaching() override;
    void queue();
    void setUnavailable(bool unavailable);
    void cancel();
    void delivered(const QByteArray& counts);

    Connection& m_connection;
    Callback* m_callback; // counted; the listener holds one reference
    QByteArray m_eventName;
    QByteArray m_eventBlock; // the event parameter block with the counts last seen
    Firebird::IEvents* m_events = nullptr;
    bool m_started = false;
    bool m_unavailable = false;
    bool m_skipNextAttachment = false; // the one that replaces an attachment the failure broke
};

} // namespace data
