#include "support/EventLog.h"

#include "support/Error.h"
#include "support/Folders.h"
#include "support/RegionalFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <cstdio>
#include <ctime>
#include <exception>
#include <sys/stat.h>
#include <unistd.h>

namespace support {

std::uint32_t TEventLog::tickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint32_t(std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u);
}

TProfileHandle::TProfileHandle(QString text) : _time(TEventLog::tickCount()), _text(std::move(text)) {}

TProfileHandle::~TProfileHandle() {
    if (_text.isEmpty())
        return;
    getEventLog().addTimeLine(QStringLiteral("Profile: %1:%2 %3").arg(_time).arg(getTime()).arg(_text));
}

std::uint32_t TProfileHandle::getTime() const { return TEventLog::tickCount() - _time; }

void TInterfaceStack::push(ProfileHandlePtr item) {
    if (_maxsize > 0 && int(_list.size()) > _maxsize)
        _list.pop_front();
    _list.push_back(std::move(item));
}

ProfileHandlePtr TInterfaceStack::pop() {
    if (_list.empty())
        throw EStackEmpty();
    ProfileHandlePtr first = std::move(_list.front());
    _list.pop_front();
    return first;
}

TEventLog::TEventLog(const QStringList& arguments) : _clock([] { return QDateTime::currentDateTime(); }) {
    _debuglevel = 0;
    const QStringList args = arguments.mid(1);
    for (const QString& arg : args) {
        if (arg.left(3).compare(QLatin1String("/D:"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int level = arg.mid(3, 8).toInt(&ok, 10);
            _debuglevel = ok ? level : -1;
        } else if (arg.compare(QLatin1String("-CONSOLEDEBUGOUT"), Qt::CaseInsensitive) == 0) {
            struct stat console {};
            _consolenoutput = fstat(STDOUT_FILENO, &console) == 0;
        }
    }

    const int logpathAt = args.indexOf(QStringLiteral("-logpath"));
    if (logpathAt >= 0) {
        _path = logpathAt + 1 < args.size() ? args.at(logpathAt + 1) : QString();
    } else {
        _path = Folders::sharedDocumentsDir() + "/corvane/" + Folders::programBaseName() + '/';
        QDir().mkpath(_path);
        _path += QLatin1String("log/");
        QDir().mkpath(_path);
    }
    if (!_path.endsWith('/'))
        _path += '/';
}

void TEventLog::setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

QString TEventLog::currentFilePath() const {
    if (!_filename.isEmpty())
        return _path + _filename;
    const QDate today = _clock().date();
    return QString::asprintf("%sLog%4d%.2d.log", qUtf8Printable(_path), today.year(), today.month());
}

QString TEventLog::GetFileName() const {
    QMutexLocker guard(&_lock);
    return _filename;
}

void TEventLog::SetFileName(const QString& value) {
    QMutexLocker guard(&_lock);
    _filename = value;
}

void TEventLog::addLine(const QString& text) {
    QMutexLocker guard(&_lock);
    try {
        if (text.toUpper().contains(QLatin1String("OUT OF")))
            _issystemfailure = true;
        if (_currentevents.size() > _linememory && !_currentevents.isEmpty())
            _currentevents.removeFirst();
        _currentevents.append(text);

        QFile file(currentFilePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QByteArray bytes = text.toLocal8Bit();
        if (_consolenoutput) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
        if (file.write(bytes + "\r\n") < 0)
            return;
        // No system debugger channel on this platform.
    } catch (...) {
        // The log never raises.
    }
}

QString TEventLog::timeStamp() const { return formatDateTime(_clock()); }

void TEventLog::addTimeLine(const QString& text) {
    addLine(QString::number(tickCount()) + ' ' + timeStamp() + ';' + text);
}

void TEventLog::addLine(int debuglevel, const QString& text) {
    if (maskPasses(_debuglevel, debuglevel))
        addLine(text);
}

void TEventLog::addTimeLine(int debuglevel, const QString& text) {
    if (maskPasses(_debuglevel, debuglevel))
        addLine(timeStamp() + ';' + text);
}

void TEventLog::startProfile(int debuglevel) {
    if (!maskPasses(_debuglevel, debuglevel))
        return;
    QMutexLocker guard(&_lock);
    _stack.push(std::make_shared<TProfileHandle>());
}

void TEventLog::endprofile(int debuglevel, const QString& text) {
    if (!maskPasses(_debuglevel, debuglevel))
        return;
    QString line;
    try {
        QMutexLocker guard(&_lock);
        const ProfileHandlePtr handle = _stack.pop();
        line = text + "  : " + QString::number(handle->getTime());
    } catch (...) {
        line = text + "  : profiling failed";
    }
    addTimeLine(line);
}

void TEventLog::logAssert(int debuglevel, bool expression, const QString& text) {
    if (maskPasses(_debuglevel, debuglevel) && !expression)
        addTimeLine("ASSERTION FAILED: " + text);
}

ProfileHandlePtr TEventLog::profile(int debuglevel, const QString& text) {
    if (!maskPasses(_debuglevel, debuglevel))
        return nullptr;
    return std::make_shared<TProfileHandle>(text);
}

void TEventLog::deleteFile() {
    QMutexLocker guard(&_lock);
    QFile::remove(currentFilePath());
}

IEventLog& getEventLog() {
    static TEventLog shared(QCoreApplication::instance() ? QCoreApplication::arguments()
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
    if (TEventLog::maskPasses(getEventLog().getDebugLevel(), mask))
        writeLog(text, true);
}

} // namespace support
