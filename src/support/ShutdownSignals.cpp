/*
 * Routes termination signals through a pipe. The handler writes the signal number as one byte into
 * the non-blocking write end kept in g_writeEnd. The object's socket notifier then reads it inside
 * the event loop and emits received(). The constructor makes the pipe, saves the earlier
 * dispositions and blocks the signals; install() sets the handlers and unblocks them; the
 * destructor puts the saved dispositions back. g_active lets installActive() reach the current
 * object without a reference to it.
 */
#include "support/ShutdownSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace support {
namespace {

constexpr int kHandled[] = {SIGTERM, SIGINT, SIGHUP};

int g_writeEnd = -1;
ShutdownSignals* g_active = nullptr;

sigset_t handledSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : kHandled)
        sigaddset(&set, signalNumber);
    return set;
}

extern "C" void onSignal(int signalNumber) {
    // write() may change errno, and the interrupted code must see its own value afterwards.
    const int saved = errno;
    const char number = char(signalNumber);
    // The write end is non-blocking, so when the pipe is full the byte is lost instead of the
    // handler hanging.
    [[maybe_unused]] const ssize_t written = write(g_writeEnd, &number, 1);
    errno = saved;
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent) {
    // If the pipe fails, m_pipe stays -1, which makes install() and the destructor do nothing.
    if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_writeEnd = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::readPipe);

    for (int i = 0; i < 3; ++i)
        sigaction(kHandled[i], nullptr, &m_previous[i]);
    holdBack();
    g_active = this;
}

void ShutdownSignals::installActive() {
    if (g_active)
        g_active->install();
}

void ShutdownSignals::holdBack() {
    const sigset_t handled = handledSet();
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);
}

void ShutdownSignals::install() {
    if (m_pipe[0] < 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kHandled)
        sigaction(signalNumber, &action, nullptr);
    const sigset_t handled = handledSet();
    pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

ShutdownSignals::~ShutdownSignals() {
    if (g_active == this)
        g_active = nullptr;
    if (m_pipe[0] < 0)
        return;
    for (int i = 0; i < 3; ++i)
        sigaction(kHandled[i], &m_previous[i], nullptr);
    g_writeEnd = -1;
    delete m_notifier;
    close(m_pipe[0]);
    close(m_pipe[1]);
}

void ShutdownSignals::readPipe() {
    char number = 0;
    // Drains every pending byte per activation; the non-blocking read returns -1 once the pipe is
    // empty.
    while (read(m_pipe[0], &number, 1) == 1)
        emit received(number);
}

} // namespace support
