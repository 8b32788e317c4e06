/*
 * Writes the program's event log into monthly files named from year and month, keeping the latest
 * lines in memory too. Every public entry takes m_lock; stamp() caches the time text and file path
 * for one second, appendLine records a line, and lines of a holding thread collect in m_waiting
 * until release(), flush(), the destructor, a later direct write or the size limit sends them out.
 * openFile keeps the last file open, opens another when the path changes or the file was deleted,
 * and a newly created file prunes months beyond kKeptMonths.
 */
#include "support/EventLog.h"

#include "support/Error.h"
#include "support/Folders.h"
#include "support/RegionalFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace support {

std::uint32_t EventLog::tickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint32_t(std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u);
}

EventLog::EventLog(const QStringList& arguments) {
    m_debugLevel = 0;
    const QStringList args = arguments.mid(1);
    for (const QString& arg : args) {
        if (arg.left(3).compare(QLatin1String("/D:"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            // At most eight characters after "/D:" are read: "/D:5" gives level 5, "/D:x" gives
            // -1.
            const int level = arg.mid(3, 8).toInt(&ok, 10);
            m_debugLevel = ok ? level : -1;
            m_levelFromCommandLine = true;
        } else if (arg.compare(QLatin1String("-CONSOLEDEBUGOUT"), Qt::CaseInsensitive) == 0) {
            struct stat console {};
            // Console copies are written only when standard output has an open descriptor.
            m_consoleOutput = fstat(STDOUT_FILENO, &console) == 0;
        }
    }

    // Unlike "/D:" and "-CONSOLEDEBUGOUT", "-logpath" is matched case-sensitively; the argument
    // after it is the folder, taken as it stands without creating it.
    const int logpathAt = args.indexOf(QStringLiteral("-logpath"));
    if (logpathAt >= 0) {
        m_path = logpathAt + 1 < args.size() ? args.at(logpathAt + 1) : QString();
    } else {
        // The default folder is the shared documents folder, then corvane, the program's base name
        // and log, each level created in turn.
        m_path = Folders::sharedDocumentsDir() + "/corvane/" + Folders::programBaseName() + '/';
        QDir().mkpath(m_path);
        m_path += QLatin1String("log/");
        QDir().mkpath(m_path);
        // The log holds what instruments sent and what went wrong: for this user only.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (!m_path.endsWith('/'))
        m_path += '/';
}

void EventLog::setConfiguredDebugLevel(int debuglevel) {
    if (!m_levelFromCommandLine)
        m_debugLevel = debuglevel;
}

EventLog::~EventLog() {
    QMutexLocker guard(&m_lock);
    writeWaiting();
}

QStringList EventLog::currentEvents() const {
    QMutexLocker guard(&m_lock);
    return m_currentEvents;
}

void EventLog::setClock(std::function<QDateTime()> clock) {
    QMutexLocker guard(&m_lock);
    m_clock = std::move(clock);
    // The cached stamp belongs to the old clock, so the next line formats again.
    m_stamp.valid = false;
}

QString EventLog::filePathOf(QDate day) const {
    // The month is zero-padded to two digits, giving the six digits removeOldMonths matches.
    return QString::asprintf("%sLog%4d%.2d.log", qUtf8Printable(m_path), day.year(), day.month());
}

QString EventLog::currentFilePath() const {
    QMutexLocker guard(&m_lock);
    return stamp().filePath;
}

const EventLog::Stamp& EventLog::stamp() const {
    QDateTime now;
    qint64 msecs = 0;
    if (m_clock) {
        now = m_clock();
        msecs = now.toMSecsSinceEpoch();
    } else {
        msecs = QDateTime::currentMSecsSinceEpoch(); // no local-time conversion
    }
    // Division rounded downwards for times before the epoch: -1 ms falls in second -1, not 0.
    const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
    const QLocale locale; // the regional format the text is in
    // Reused only within the same second and the same default locale; a changed locale formats
    // anew.
    if (m_stamp.valid && m_stamp.second == second && m_stamp.locale == locale)
        return m_stamp;
    if (!m_clock)
        now = QDateTime::fromMSecsSinceEpoch(msecs);
    m_stamp.second = second;
    m_stamp.locale = locale;
    m_stamp.text = formatDateTime(now);
    m_stamp.filePath = filePathOf(now.date());
    // The time is left out at midnight exactly: the first second of a day is formatted for
    // every line.
    m_stamp.valid = now.time() >= QTime(0, 0, 1);
    return m_stamp;
}

void EventLog::addLine(const QString& text) {
    QMutexLocker guard(&m_lock);
    appendLine(text, stamp().filePath);
}

void EventLog::addTimeLine(const QString& text) {
    QMutexLocker guard(&m_lock);
    const Stamp& now = stamp();
    appendLine(QString::number(tickCount()) + ' ' + now.text + ';' + text, now.filePath);
}

void EventLog::appendLine(const QString& received, const QString& filePath) {
    // A line break inside a text (received from an instrument, for one) never starts a line of
    // its own: it is written as \r or \n.
    QString text = received;
    text.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
    try {
        // At most one line is removed per call, so memory settles at m_lineMemory + 1 lines and a
        // lowered limit is reached one line at a time.
        if (m_currentEvents.size() > m_lineMemory && !m_currentEvents.isEmpty())
            m_currentEvents.removeFirst();
        m_currentEvents.append(text);

        QByteArray bytes = text.toLocal8Bit();
        if (m_consoleOutput) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
        bytes += "\r\n";
        if (holding()) {
            // A new group starts when the path changes (a month ends during a hold), so each part
            // reaches its own file.
            if (m_waiting.isEmpty() || m_waiting.last().filePath != filePath)
                m_waiting.append({filePath, {}});
            m_waiting.last().bytes += bytes;
            // A long run of lines without a commit (readings refused one by one) is written in
            // parts, so that the waiting lines stay small.
            if (m_waiting.last().bytes.size() >= kMaxWaitingBytes)
                writeWaiting();
            return;
        }
        // Waiting lines of other threads go out first, so the file keeps the order the lines were
        // written in.
        writeWaiting();
        writeToFile(filePath, bytes);
        // No system debugger channel on this platform.
    } catch (...) {
        // The log never raises.
    }
}

bool EventLog::holding() const {
    return !m_holders.empty() &&
           std::find(m_holders.begin(), m_holders.end(), std::this_thread::get_id()) !=
               m_holders.end();
}

void EventLog::hold() {
    QMutexLocker guard(&m_lock);
    m_holders.push_back(std::this_thread::get_id());
}

void EventLog::release() {
    QMutexLocker guard(&m_lock);
    const auto held = std::find(m_holders.begin(), m_holders.end(), std::this_thread::get_id());
    // A release without a hold removes nothing but still writes what waits.
    if (held != m_holders.end())
        m_holders.erase(held);
    writeWaiting();
}

void EventLog::flush() {
    QMutexLocker guard(&m_lock);
    writeWaiting();
}

void EventLog::writeWaiting() {
    // m_waiting is emptied before writing, so the loop works on its own copy.
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting& lines : waiting)
        writeToFile(lines.filePath, lines.bytes);
}

void EventLog::writeToFile(const QString& filePath, const QByteArray& bytes) {
    if (QFile* file = openFile(filePath))
        file->write(bytes);
}

QFile* EventLog::openFile(const QString& path) {
    if (m_file && m_file->fileName() == path) {
        struct stat status {};
        // A link count of zero means the open file was deleted; it is then opened again by name,
        // which creates it afresh.
        if (fstat(m_file->handle(), &status) == 0 && status.st_nlink > 0)
            return m_file.get();
    }
    m_file = std::make_unique<QFile>(path);
    // Checked before open, which creates the file.
    const bool newFile = !m_file->exists();
    // A new file is for this user only; an existing one keeps its mode. Unbuffered, so each
    // write is in the file when it returns.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                      QFile::ReadOwner | QFile::WriteOwner)) {
        m_file.reset();
        return nullptr;
    }
    if (newFile)
        removeOldMonths();
    return m_file.get();
}

void EventLog::removeOldMonths() const {
    // Names sort newest month first, as year and month follow "Log"; the regular expression drops
    // names the wildcard admits with non-digits. Index kKeptMonths onward, the thirteenth file and
    // older, is removed.
    QStringList months = QDir(m_path).entryList({QStringLiteral("Log??????.log")}, QDir::Files,
                                                QDir::Name | QDir::Reversed);
    static const QRegularExpression monthName(QStringLiteral("^Log\\d{6}\\.log$"));
    months = months.filter(monthName);
    for (qsizetype i = kKeptMonths; i < months.size(); ++i)
        QFile::remove(m_path + months[i]);
}

IEventLog& getEventLog() {
    // Built on the first call; without an application object it gets no arguments.
    static EventLog shared(QCoreApplication::instance() ? QCoreApplication::arguments()
                                                        : QStringList());
    return shared;
}

void writeLog(const QString& text, bool withLocation) {
    if (!withLocation) {
        getEventLog().addTimeLine(text);
        return;
    }
    QString routine;
    unsigned line = 0;
    // Only an Error being handled gives routine and line; another exception, or none, leaves them
    // empty and 0.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const Error& e) {
            routine = QString::fromUtf8(e.where().function_name());
            line = e.where().line();
        } catch (...) {
        }
    }
    getEventLog().addTimeLine(text + ' ' + routine + "  at line: " + QString::number(line));
}

void writeDebugLog(int mask, const QString& text) {
    // Every bit of the mask must be set in the level: level 5 passes mask 4 but not mask 2.
    if (EventLog::maskPasses(getEventLog().debugLevel(), mask))
        writeLog(text, true);
}

} // namespace support
