#pragma once

#include "SampleLogs.h"

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace sim {

enum class Checksum { None, Good, BadOnce };

struct SerialOptions {
    LogFormat format = LogFormat::Marked;
    Checksum checksum = Checksum::None;
    int pushAfterMs = -1; // start one transfer of all automatic logs by itself
};

// The instrument's side of the serial dialogue on a terminal file descriptor (raw mode).
// Commands: "&l"/"&L" send the last manual/automatic log, "&s"/"&S" all of them, "&c"/"&C"
// delete them; each is answered with two bytes before the logs follow. With checksums every
// line goes as a block ended by "&T" and four hexadecimal digits, and waits for "&=" (next
// block) or "&#" (the same block again).
class SerialInstrument : public QObject {
    Q_OBJECT
public:
    SerialInstrument(int fd, const SerialOptions& options, QObject* parent = nullptr);

private:
    void onReadable();
    void onWritable();
    void write(const QByteArray& bytes);
    void takeCommands();
    void command(char letter);
    void startTransfer(const QList<Log>& logs);
    void sendBlock();
    void takeAnswer();
    QByteArray block(const QByteArray& content, bool correct) const;

    int m_fd;
    SerialOptions m_options;
    QSocketNotifier* m_reading;
    QSocketNotifier* m_writing;
    QByteArray m_in;
    QByteArray m_out;
    QList<Log> m_manual;
    QList<Log> m_auto;
    QList<QByteArray> m_blocks; // contents of the transfer still to be confirmed
    int m_attempt = 0;
    QTimer m_answerTimeout;
};

} // namespace sim
