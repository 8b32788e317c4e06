#pragma once

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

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
};

class EventLog : public IEventLog {
public:
    // Reads "/D:", "-CONSOLEDEBUGOUT" and "-logpath" from the arguments (program name first).
    explicit EventLog(const QStringList& arguments);

    void addLine(const QString& text) override;
    void addTimeLine(const QString& text) override;
    int debugLevel() const override { return m_debugLevel; }
    void setDebugLevel(int debuglevel) override { m_debugLevel = debuglevel; }
    void setConfiguredDebugLevel(int debuglevel) override;
    QStringList currentEvents() const override;
    void setLineMemory(int value) override { m_lineMemory = value; }

    QString path() const { return m_path; }
    // The file the next line goes to.
    QString currentFilePath() const;
    // Replaces the clock (tests use it to cross a month end).
    void setClock(std::function<QDateTime()> clock);

    static bool maskPasses(int level, int mask) { return (level & mask) == mask; }

    // Monthly files kept: the first line of a new month removes the oldest beyond these.
    static constexpr int kKeptMonths = 12;

private:
    static std::uint32_t tickCount();
    QString timeStamp() const;
    void removeOldMonths() const;
    QFile* openFile(); // the current file, opened again when its name changed or it was deleted

    QStringList m_currentEvents;
    std::atomic<int> m_debugLevel = 0;
    bool m_levelFromCommandLine = false;
    std::atomic<int> m_lineMemory = 1024;
    mutable QMutex m_lock; // guards the line memory and the file
    std::unique_ptr<QFile> m_file; // the file the last line went to, kept open for the next
    bool m_consoleOutput = false;
    QString m_path;
    std::function<QDateTime()> m_clock;
};

// The shared log, created on first use with the process's command line.
IEventLog& getEventLog();

// Writes the text with a time stamp; with location the routine name and line of the exception
// being handled follow (empty and 0 outside exception handling).
void writeLog(const QString& text, bool withLocation = true);
// writeLog with location when (level AND mask) = mask.
void writeDebugLog(int mask, const QString& text);

} // namespace support
