/*
 * Runs socat to join two pseudo-terminals, reached through links in the folder, and drives the
 * instrument end through a raw, non-blocking descriptor. start() returns once both links exist.
 * InstrumentLine keeps every byte it reads in m_received until receive() or receiveFor() hands it
 * back.
 */
#include "PtyPair.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair(const QString& folder) : m_folder(folder) {}

PtyPair::~PtyPair() {
    stop();
}

bool PtyPair::start() {
    const QString options = QStringLiteral("pty,raw,echo=0,link=");
    m_socat.start("socat", {"-d", "-d", options + programEnd(), options + instrumentEnd()});
    if (!m_socat.waitForStarted(5000))
        return false;
    // socat makes the links some time after it starts, so this checks every 20 ms, for up to 10 s,
    // that both exist.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (QFileInfo::exists(programEnd()) && QFileInfo::exists(instrumentEnd()))
            return true;
        QTest::qWait(20);
    }
    return false;
}

void PtyPair::stop() {
    if (m_socat.state() == QProcess::NotRunning)
        return;
    m_socat.terminate();
    // If socat ignores terminate for 5 s it is killed; the last wait reaps it either way.
    if (!m_socat.waitForFinished(5000))
        m_socat.kill();
    m_socat.waitForFinished(5000);
}

InstrumentLine::~InstrumentLine() {
    close();
}

bool InstrumentLine::open(const QString& path) {
    // O_NONBLOCK lets write and poll return at once instead of stalling the test's thread.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return false;
    termios settings{};
    tcgetattr(m_fd, &settings);
    cfmakeraw(&settings);
    tcsetattr(m_fd, TCSANOW, &settings);
    return true;
}

void InstrumentLine::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void InstrumentLine::write(const QByteArray& bytes) {
    qsizetype done = 0;
    const QDeadlineTimer deadline(30000);
    while (done < bytes.size() && !deadline.hasExpired()) {
        const ssize_t written =
            ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written > 0)
            done += written;
        else
            QTest::qWait(2); // the terminal is full until the reader takes its bytes
        // Reading between writes drains the other direction, so a program that answers while
        // receiving does not block.
        poll();
    }
}

void InstrumentLine::poll() {
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(m_fd, buffer, sizeof buffer)) > 0)
        m_received.append(buffer, count);
}

QByteArray InstrumentLine::receive(qsizetype count, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (poll(); m_received.size() < count && !deadline.hasExpired(); poll())
        QTest::qWait(5);
    // This may return more than count bytes, and it leaves the buffer empty.
    return std::exchange(m_received, {});
}

QByteArray InstrumentLine::receiveFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        poll();
        QTest::qWait(5);
    }
    poll();
    return std::exchange(m_received, {});
}
