#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace support {

// The program's event log: lines with a time stamp in monthly files, the latest of them kept in
// memory too. Safe to write from any thread.
class IEventLog {
public:
    virtual ~IEventLog() = default;
    virtual void addLine(const QString& text) = 0;
    // The line after the monotonic tick count and a time stamp: "<ticks> <date time>;<text>".
    virtual void addTimeLine(const QString& text) = 0;
    virtual int debugLevel() const = 0;
    virtual void setDebugLevel(int debuglevel) = 0;
    // Sets the level unless the command line chose one with "/D:", which stays in force.
    virtual void setConfiguredDebugLevel(int debuglevel) = 0;
    // A copy of the lines kept in memory: other threads go on writing.
    virtual QStringList currentEvents() const = 0;
    // How many lines are kept in memory (1024 by default).
    virtual void setLineMemory(int value) = 0;

    // While a thread holds the log, the lines it writes wait for the file (the line memory has
    // them at once) until flush() or the end of its hold, and then go out in one write: an
    // import writes its lines when it commits instead of one system call per line. Holds of one
    // thread nest; a line of a thread that does not hold the log is written at once, after the
    // waiting ones, so the file keeps the order the lines were written in.
    virtual void hold() = 0;
    virtual void release() = 0; // ends this thread's hold and writes what waits
    virtual void flush() = 0;   // writes what waits
};

class EventLog : public IEventLog {
public:
    // Reads "/D:", "-CONSOLEDEBUGOUT" and "-logpath" from the arguments (program name first).
    explicit EventLog(const QStringList& arguments);
    ~EventLog() override; // writes what waits

    void addLine(const QString& text) override;
    void addTimeLine(const QString& text) override;
    int debugLevel() const override { return m_debugLevel; }
    void setDebugLevel(int debuglevel) override { m_debugLevel = debuglevel; }
    void setConfiguredDebugLevel(int debuglevel) override;
    QStringList currentEvents() const override;
    void setLineMemory(int value) override { m_lineMemory = value; }
    void hold() override;
    void release() override;
    void flush() override;

    QString path() const { return m_path; }
    // The file the next line goes to.
    QString currentFilePath() const;
    // Replaces the clock (tests use it to cross a month end).
    void setClock(std::function<QDateTime()> clock);

    static bool maskPasses(int level, int mask) { return (level & mask) == mask; }

    // Monthly files kept: the first line of a new month removes the oldest beyond these.
    static constexpr int kKeptMonths = 12;

private:
    // The time stamp text and the monthly file of one second: a line formats the time at most
    // once a second.
    struct Stamp {
        qint64 second = 0;
        bool valid = false;
        QLocale locale;
        QString text;
        QString filePath;
    };
    // Lines waiting for one file; from this size on they are written without waiting further.
    static constexpr qsizetype kMaxWaitingBytes = 64 * 1024;
    struct Waiting {
        QString filePath;
        QByteArray bytes;
    };

    static std::uint32_t tickCount();
    const Stamp& stamp() const; // the current second's; under m_lock
    QString filePathOf(QDate day) const;
    void appendLine(const QString& text, const QString& filePath); // under m_lock
    bool holding() const;                                          // this thread; under m_lock
    void writeWaiting();                                           // under m_lock
    void writeToFile(const QString& filePath, const QByteArray& bytes);
    void removeOldMonths() const;
    // The file of that path, opened again when its name changed or it was deleted.
    QFile* openFile(const QString& filePath);

    QStringList m_currentEvents;
    std::atomic<int> m_debugLevel = 0;
    bool m_levelFromCommandLine = false;
    std::atomic<int> m_lineMemory = 1024;
    mutable QMutex m_lock; // guards the line memory and the file
    std::unique_ptr<QFile> m_file; // the file the last line went to, kept open for the next
    bool m_consoleOutput = false;
    QString m_path;
    std::function<QDateTime()> m_clock; // empty: the system's clock
    mutable Stamp m_stamp;
    std::vector<std::thread::id> m_holders; // once per hold
    QList<Waiting> m_waiting;
};

// The shared log, created on first use with the process's command line.
IEventLog& getEventLog();

// Holds the log for this thread from its construction to its end (IEventLog::hold).
class EventLogHold {
public:
    explicit EventLogHold(IEventLog& log = getEventLog()) : m_log(log) { m_log.hold(); }
    ~EventLogHold() { m_log.release(); }
    EventLogHold(const EventLogHold&) = delete;
    EventLogHold& operator=(const EventLogHold&) = delete;

    void flush() { m_log.flush(); }

private:
    IEventLog& m_log;
};

// Writes the text with a time stamp; with location the routine name and line of the exception
// being handled follow (empty and 0 outside exception handling).
void writeLog(const QString& text, bool withLocation = true);
// writeLog with location when (level AND mask) = mask.
void writeDebugLog(int mask, const QString& text);

} // namespace support
