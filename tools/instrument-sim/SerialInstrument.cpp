/*
 * Plays the instrument side of a serial line. onReadable reads incoming bytes into m_in and hands
 * them to takeAnswer while blocks are pending, otherwise to takeCommands. Output goes through
 * write, which tries to send at once and leaves the rest in m_out for the write notifier. A
 * transfer either writes all lines straight away or fills m_blocks and sends them one at a time
 * with a checksum. Each block waits for a two-byte answer or the timeout before the next.
 */
#include "SerialInstrument.h"

#include "Console.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

namespace sim {
namespace {

constexpr int kAnswerTimeoutMs = 3000;
constexpr int kMaxAttempts = 3;
const QByteArray kCommandAnswer = "OK";

} // namespace

SerialInstrument::SerialInstrument(int fd, const SerialOptions& options, QObject* parent)
    : QObject(parent), m_fd(fd), m_options(options),
      m_reading(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
      m_writing(new QSocketNotifier(fd, QSocketNotifier::Write, this)),
      m_manual(sampleManualLogs(options.format)), m_auto(sampleAutoLogs(options.format)) {
    // Enabled only while m_out holds unsent bytes, since a write notifier on a ready descriptor
    // would fire continuously.
    m_writing->setEnabled(false);
    connect(m_reading, &QSocketNotifier::activated, this, &SerialInstrument::onReadable);
    connect(m_writing, &QSocketNotifier::activated, this, &SerialInstrument::onWritable);
    // One timer for the whole transfer: each sendBlock restarts it and each answer stops it, so it
    // fires only after three seconds of silence after a block.
    m_answerTimeout.setSingleShot(true);
    m_answerTimeout.setInterval(kAnswerTimeoutMs);
    connect(&m_answerTimeout, &QTimer::timeout, this, [this] {
        console() << "no answer to a block, transfer abandoned" << Qt::endl;
        m_blocks.clear();
    });
    // The default of -1 schedules nothing; zero pushes as soon as the event loop runs.
    if (options.pushAfterMs >= 0)
        QTimer::singleShot(options.pushAfterMs, this, [this] {
            console() << "sending all automatic logs (key pressed)" << Qt::endl;
            startTransfer(m_auto);
        });
}

void SerialInstrument::onReadable() {
    char buffer[4096];
    const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
    if (count <= 0) {
        // EIO while nobody has the other end open: look again a little later.
        m_reading->setEnabled(false);
        QTimer::singleShot(100, this, [this] { m_reading->setEnabled(true); });
        return;
    }
    m_in.append(buffer, count);
    // Pending blocks mean the bytes are answers to the last block; otherwise they are scanned for
    // commands.
    if (m_blocks.isEmpty())
        takeCommands();
    else
        takeAnswer();
}

void SerialInstrument::write(const QByteArray& bytes) {
    // Appended first so output already waiting keeps its order; the immediate attempt often leaves
    // nothing for the notifier.
    m_out += bytes;
    onWritable();
}

void SerialInstrument::onWritable() {
    while (!m_out.isEmpty()) {
        const ssize_t written = ::write(m_fd, m_out.constData(), size_t(m_out.size()));
        if (written < 0) {
            if (errno != EAGAIN && errno != EINTR)
                m_out.clear(); // nobody listens; a real instrument's bytes would be lost too
            break;
        }
        // A partial write leaves the remainder at the front of m_out, and EAGAIN or EINTR leaves
        // the bytes for the notifier to retry.
        m_out.remove(0, written);
    }
    m_writing->setEnabled(!m_out.isEmpty());
}

void SerialInstrument::takeCommands() {
    qsizetype at;
    // A command is '&' plus the next byte, and any bytes before the '&' are dropped with it.
    // Example: "x&s&" runs 's' and keeps the trailing "&".
    while ((at = m_in.indexOf('&')) >= 0 && at + 1 < m_in.size()) {
        const char letter = m_in[at + 1];
        m_in.remove(0, at + 2);
        // A transfer started here clears m_in, so later commands from the same read are dropped.
        command(letter);
    }
    m_in = at < 0 ? QByteArray() : m_in.mid(at); // keep a lone "&" for its letter
}

void SerialInstrument::command(char letter) {
    // Lower-case letters act on the manual logs, upper-case ones on the automatic logs.
    QList<Log>& logs = QChar(letter).isLower() ? m_manual : m_auto;
    switch (QChar(letter).toLower().unicode()) {
    case 'l':
    case 's':
        console() << "command &" << letter << Qt::endl;
        // The two-byte answer is queued before any log bytes, so it reaches the other end first.
        write(kCommandAnswer);
        startTransfer(letter == 'l' || letter == 'L' ? logs.mid(logs.size() - 1) : logs);
        break;
    case 'c':
        console() << "command &" << letter << ", logs deleted" << Qt::endl;
        write(kCommandAnswer);
        // The lists are filled only in the constructor, so later sends of that kind carry nothing
        // until the simulator restarts.
        logs.clear();
        break;
    default:
        break; // an answer to a block or noise: not a command
    }
}

void SerialInstrument::startTransfer(const QList<Log>& logs) {
    // The column format puts the line into block mode, where only the checksum ends a line.
    const bool blocks =
        m_options.checksum != Checksum::None || m_options.format == LogFormat::Column;
    // In block mode Legacy and Marked lines get no line end, because the checksum ends them, while
    // Column keeps CRLF inside each block.
    const QByteArray lineEnd = m_options.format == LogFormat::Column || !blocks ? "\r\n" : "";
    m_blocks.clear();
    for (const Log& log : logs)
        for (const QByteArray& line : log) {
            if (blocks)
                m_blocks.append(line + lineEnd);
            else
                write(line + lineEnd);
        }
    m_attempt = 0;
    // Bytes still buffered belong to the earlier exchange and must not be read as the first
    // answer.
    m_in.clear();
    if (!m_blocks.isEmpty())
        sendBlock();
}

QByteArray SerialInstrument::block(const QByteArray& content, bool correct) const {
    int sum = 0;
    for (const char c : content)
        sum += static_cast<unsigned char>(c);
    // Sums the bytes as unsigned values and subtracts the sum from 0xFFFF, one more for a wrong
    // block. "AB" sums to 131, giving "&TFF7C"; a sum of 61440 gives FFF, padded to "0FFF".
    const int check = 0xFFFF - sum + (correct ? 0 : 1);
    return content + "&T" + QByteArray::number(check, 16).toUpper().rightJustified(4, '0');
}

void SerialInstrument::sendBlock() {
    ++m_attempt;
    // With BadOnce the first attempt at each block is wrong and the resend, attempt 2, is right.
    const bool correct = m_options.checksum != Checksum::BadOnce || m_attempt > 1;
    write(block(m_blocks.first(), correct));
    m_answerTimeout.start();
}

void SerialInstrument::takeAnswer() {
    // Every two bytes count as one answer, and anything but "&=" asks for a repeat. A block is
    // sent at most three times, and a third refusal ends the transfer.
    while (m_in.size() >= 2 && !m_blocks.isEmpty()) {
        const QByteArray answer = m_in.left(2);
        m_in.remove(0, 2);
        m_answerTimeout.stop();
        if (answer == "&=") {
            m_blocks.removeFirst();
            m_attempt = 0;
        } else if (m_attempt >= kMaxAttempts) {
            console() << "block refused " << m_attempt << " times, transfer abandoned" << Qt::endl;
            m_blocks.clear();
        }
        if (!m_blocks.isEmpty())
            sendBlock();
    }
}

} // namespace sim
