#pragma once

#include <QDateTime>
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

class TProfileHandle : public IProfileHandle {
public:
    explicit TProfileHandle(QString text = {});
    ~TProfileHandle() override;
    std::uint32_t getTime() const override;

private:
    std::uint32_t _time;
    QString _text;
};

// First-in, first-out list of profile handles; _maxsize > 0 bounds it by dropping the oldest.
class EStackEmpty : public std::runtime_error {
public:
    EStackEmpty() : std::runtime_error("TInterfaceStack.pop") {}
};

class TInterfaceStack {
public:
    explicit TInterfaceStack(int maxsize = -1) : _maxsize(maxsize) {}
    void push(ProfileHandlePtr item);
    ProfileHandlePtr pop();
    int count() const { return int(_list.size()); }

private:
    std::deque<ProfileHandlePtr> _list;
    int _maxsize;
};

class IEventLog {
public:
    virtual ~IEventLog() = default;
    virtual void addLine(const QString& text) = 0;
    virtual void addTimeLine(const QString& text) = 0;
    virtual void addLine(int debuglevel, const QString& text) = 0;
    virtual void addTimeLine(int debuglevel, const QString& text) = 0;
    virtual void startProfile(int debuglevel) = 0;
    virtual void endprofile(int debuglevel, const QString& text) = 0;
    virtual int getDebugLevel() const = 0;
    virtual void setDebuglevel(int debuglevel) = 0;
    virtual QString GetFileName() const = 0;
    virtual const QStringList& GetcurrentEvents() const = 0;
    virtual void SetFileName(const QString& value) = 0;
    virtual void logAssert(int debuglevel, bool expression, const QString& text) = 0;
    virtual int getLineMemory() const = 0;
    virtual void setLineMemory(int value) = 0;
    virtual ProfileHandlePtr profile(int debuglevel, const QString& text) = 0;
    virtual void deleteFile() = 0; // "delete" and "assert" are taken in C++
    virtual bool isSystemFailure() const = 0;
};

class TEventLog : public IEventLog {
public:
    // Reads "/D:", "-CONSOLEDEBUGOUT" and "-logpath" from the arguments (program name first).
    explicit TEventLog(const QStringList& arguments);

    void addLine(const QString& text) override;
    void addTimeLine(const QString& text) override;
    void addLine(int debuglevel, const QString& text) override;
    void addTimeLine(int debuglevel, const QString& text) override;
    void startProfile(int debuglevel) override;
    void endprofile(int debuglevel, const QString& text) override;
    int getDebugLevel() const override { return _debuglevel; }
    void setDebuglevel(int debuglevel) override { _debuglevel = debuglevel; }
    QString GetFileName() const override;
    const QStringList& GetcurrentEvents() const override { return _currentevents; }
    void SetFileName(const QString& value) override;
    void logAssert(int debuglevel, bool expression, const QString& text) override;
    int getLineMemory() const override { return _linememory; }
    void setLineMemory(int value) override { _linememory = value; }
    ProfileHandlePtr profile(int debuglevel, const QString& text) override;
    void deleteFile() override;
    bool isSystemFailure() const override { return _issystemfailure; }

    QString path() const { return _path; }
    bool consoleOutput() const { return _consolenoutput; }
    // The file the next line goes to.
    QString currentFilePath() const;
    // Replaces the clock (tests use it to cross a month end).
    void setClock(std::function<QDateTime()> clock);

    static bool maskPasses(int level, int mask) { return (level & mask) == mask; }
    static std::uint32_t tickCount();

private:
    QString timeStamp() const;

    QStringList _currentevents;
    std::atomic<int> _debuglevel = 0;
    QString _filename;
    TInterfaceStack _stack;
    int _linememory = 1024;
    mutable QMutex _lock;
    bool _consolenoutput = false;
    QString _path;
    std::atomic<bool> _issystemfailure = false;
    std::function<QDateTime()> _clock;
};

// The shared log, created on first use with the process's command line.
IEventLog& getEventLog();

// Writes the text with a time stamp; with location the routine name and line of the exception
// being handled follow (empty and 0 outside exception handling).
void writeLog(const QString& text, bool withLocation = true);
// writeLog with location when (level AND mask) = mask.
void writeDebugLog(int mask, const QString& text);

} // namespace support
