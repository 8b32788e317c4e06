#pragma once

#include <QObject>

#include <signal.h>

class QSocketNotifier;

namespace support {

// Turns SIGTERM, SIGINT and SIGHUP into the Qt signal received() on the thread that made the
// object, so the program ends as its own event loop decides. The handler only writes the signal
// number into a pipe (all it may do safely); a socket notifier reads it.
//
// The embedded Firebird engine installs handlers of its own for SIGTERM and SIGINT with its
// first attachment and shuts itself down from them; whichever handler was installed last wins.
// So make this object before the database opens: it holds the three signals back on the
// calling thread (and the threads started from it meanwhile, the engine's among them); call
// install() once the database is open, which puts our handlers in place and lets a signal that
// came meanwhile through. One object at a time; it restores the handlers it replaced when it
// goes.
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

    // Holds the three signals back on the calling thread and the threads it starts from now
    // on: call it first in main(), before any thread exists. The constructor does it too.
    static void holdBack();
    // Puts the handlers in place, over whatever was installed meanwhile, and stops holding the
    // signals back.
    void install();
    // install() of the object in existence, if any: for the database layer right after an
    // attachment attempt, so that a signal ends the program also while a start-up message
    // (database in use, wrong password) waits for the user.
    static void installActive();

    // The exit code a shell reports for a program ended by the signal: 128 + its number.
    static int exitCodeOf(int signalNumber) { return 128 + signalNumber; }

signals:
    void received(int signalNumber);

private:
    void readPipe();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previous[3] = {};
};

} // namespace support
