#pragma once

#include "comm/SerialDialogue.h"

#include <QByteArray>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class QSerialPort;

namespace comm {

class ReaderClient;
struct ReaderState;
class SerialChannel;

// Waits of the serial dialogue in milliseconds. Tests shorten them; the program uses these.
struct SerialTiming {
    int byteMs = 2000;          // each byte of a line, each answer byte, one idle wait
    int ampersandByteMs = 1000; // the byte after "&"
    int trailerByteMs = 500;    // each of the four checksum digits after "&T"
    int settleMs = 5000;        // after the transfer has ended, before the hand-over
};

// Serves one transfer from a serial instrument. While idle it sends the first queued remote
// command; once the instrument sends, it collects the lines, answers checksum blocks with
// "&=" or "&#", shows each collected line in the status bar and, after 2 s of silence, closes
// the port and hands the lines, joined by CR LF, to the client. Then it ends; the client starts
// the next reader. The client is reached only through blocking calls on its own thread.
class SerialReader : public QThread {
    Q_OBJECT
public:
    // Takes over the open, configured port. Create it on the client's thread; start() runs it.
    // A transfer keeps at most transferLimit bytes of lines; the rest is dropped and logged.
    SerialReader(std::unique_ptr<QSerialPort> port, ReaderClient& client,
                 const SerialTiming& timing = {},
                 qsizetype transferLimit = TransferLines::kMaxTransferSize);
    ~SerialReader() override;

    // Queues a remote command. Commands are sent one per transfer, in the order given: the
    // reader sends the first while idle and leaves the others for the reader after it.
    void addCommand(const QString& command);
    // Removes and returns the commands not sent yet.
    QStringList takeCommands();

    // For closing the program: cuts every wait short, calls the client no more and returns when
    // the thread has ended. Call it on the client's thread.
    void shutdown();
    // For closing the program: ends the reader as shutdown() does and returns the lines it had
    // collected but not yet handed over, joined as the hand-over joins them (empty when there
    // are none, or when the hand-over is already running).
    QString takeUndelivered();

protected:
    explicit SerialReader(ReaderClient& client);
    void run() override;

    // Runs call on the client's thread and waits for it to return; skipped after shutdown().
    void callClient(const std::function<void(ReaderClient&)>& call);
    // Sleeps ms unless shutdown() begins, or with untilTerminated also a termination request.
    void pause(int ms, bool untilTerminated);
    // Shows the connection state on the client's thread without waiting for it.
    void showState(const ReaderState& state);

    QStringList m_commands;
    QMutex m_lock; // guards m_commands
    std::atomic<bool> m_abort = false;

private:
    void idle();
    void reportDeletion(const QString& command, bool answered);
    void readTransfer();
    ReceivedLine receiveLine();
    void handleLine(const ReceivedLine& line);
    void settle();
    void handOver();
    QString joinedLines() const;

    ReaderClient& m_client;
    QString m_portName;
    bool m_delivered = false; // the hand-over has reached the client (client's thread only)
    std::unique_ptr<SerialChannel> m_channel;
    LineAssembler m_assembler;
    TransferLines m_lines;
    SerialTiming m_timing;
};

} // namespace comm
