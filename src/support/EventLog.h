#pragma once

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace support {

// A running time measurement. A labelled handle writes a "Profile:" line to the shared log
// when its last reference is dropped.
class IProfileHandle {
public:
    virtual ~IProfileHandle() = default;
    virtual std::uint32_t getTime() const = 0;
};
using ProfileHandlePtr = std::shared_ptr<IProfileHandle>;

class ProfileHandle : public IProfileHandle {
public:
    explicit ProfileHandle(QString text = {});
    ~ProfileHandle() override;
    std::uint32_t getTime() const override;

private:
    std::uint32_t m_startTicks;
    QString m_text;
};

// First-in, first-out list of profile handles; m_maxSize > 0 bounds it by dropping the oldest.
class ProfileQueueEmpty : public std::runtime_error {
public:
    ProfileQueueEmpty() : std::runtime_error("ProfileQueue.pop") {}
};

class ProfileQueue {
public:
    explicit ProfileQueue(int maxsize = -1) : m_maxSize(maxsize) {}
    void push(ProfileHandlePtr item);
    ProfileHandlePtr pop();
    int count() const { return int(m_items.size()); }

private:
    std::deque<ProfileHandlePtr> m_items;
    int m_maxSize;
};

class IEventLog {
public:
    virtual ~IEventLog() = default;
    virtual void addLine(const QString& text) = 0;
    virtual void addTimeLine(const QString& text) = 0;
    virtual void addLine(int debuglevel, const QString& text) = 0;
    virtual void addTimeLine(int debuglevel, const QString& text) = 0;
    virtual void startProfile(int debuglevel) = 0;
    virtual void endProfile(int debuglevel, const QString& text) = 0;
    virtual int debugLevel() const = 0;
    virtual void setDebugLevel(int debuglevel) = 0;
    // Sets the level unless the command line chose one with "/D:", which stays in force.
    virtual void setConfiguredDebugLevel(int debuglevel) = 0;
    virtual QString fileName() const = 0;
    // A copy of the line memory: other threads go on writing.
    virtual QStringList currentEvents() const = 0;
    virtual void setFileName(const QString& value) = 0;
    virtual void logAssert(int debuglevel, bool expression, const QString& text) = 0;
    virtual int lineMemory() const = 0;
    virtual void setLineMemory(int value) = 0;
    virtual ProfileHandlePtr profile(int debuglevel, const QString& text) = 0;
    virtual void deleteFile() = 0; // "delete" and "assert" are taken in C++
    virtual bool isSystemFailure() const = 0;
};

class EventLog : public IEventLog {
public:
    // Reads "/D:", "-CONSOLEDEBUGOUT" and "-logpath" from the arguments (program name first).
    explicit EventLog(const QStringList& arguments);

    void addLine(const QString& text) override;
    void addTimeLine(const QString& text) override;
    void addLine(int debuglevel, const QString& text) override;
    void addTimeLine(int debuglevel, const QString& text) override;
    void startProfile(int debuglevel) override;
    void endProfile(int debuglevel, const QString& text) override;
    int debugLevel() const override { return m_debugLevel; }
    void setDebugLevel(int debuglevel) override { m_debugLevel = debuglevel; }
    void setConfiguredDebugLevel(int debuglevel) override;
    QString fileName() const override;
    QStringList currentEvents() const override;
    void setFileName(const QString& value) override;
    void logAssert(int debuglevel, bool expression, const QString& text) override;
    int lineMemory() const override { return m_lineMemory; }
    void setLineMemory(int value) override { m_lineMemory = value; }
    ProfileHandlePtr profile(int debuglevel, const QString& text) override;
    void deleteFile() override;
    bool isSystemFailure() const override { return m_systemFailure; }

    QString path() const { return m_path; }
    bool consoleOutput() const { return m_consoleOutput; }
    // The file the next line goes to.
    QString currentFilePath() const;
    // Replaces the clock (tests use it to cross a month end).
    void setClock(std::function<QDateTime()> clock);

    static bool maskPasses(int level, int mask) { return (level & mask) == mask; }
    static std::uint32_t tickCount();

    // Monthly files kept: the first line of a new month removes the oldest beyond these.
    static constexpr int kKeptMonths = 12;

private:
    QString timeStamp() const;
    void removeOldMonths() const;
    QFile* openFile(); // the current file, opened again when its name changed or it was deleted

    QStringList m_currentEvents;
    std::atomic<int> m_debugLevel = 0;
    bool m_levelFromCommandLine = false;
    QString m_fileName;
    ProfileQueue m_profiles;
    std::atomic<int> m_lineMemory = 1024;
    mutable QMutex m_lock; // guards the line memory, the file name, the file and the profiles
    std::unique_ptr<QFile> m_file; // the file the last line went to, kept open for the next
    bool m_consoleOutput = false;
    QString m_path;
    std::atomic<bool> m_systemFailure = false;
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
