#include "import/HeadlessImport.h"

#include "support/Windows1252.h"
#include "data/DataModule.h"
#include "import/MeasurementImport.h"
#include "support/Error.h"
#include "support/Language.h"
#include "support/UserPrompts.h"

#include <QFile>
#include <QTextStream>

namespace importer {
namespace {

constexpr qint64 kReadChunk = 1024 * 1024;

// Messages go to the error stream; questions are answered with No, file choices with nothing.
class StreamPrompts : public support::UserPrompts {
public:
    explicit StreamPrompts(QTextStream& err) : m_err(err) {}
    void message(const QString& caption, const QString& text, Icon) override {
        m_err << (caption.isEmpty() ? text : caption + ": " + text) << Qt::endl;
    }
    Answer ask(const QString& caption, const QString& text, Icon icon, bool) override {
        message(caption, text, icon);
        return Answer::No;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }

private:
    QTextStream& m_err;
};

// Restores the prompts in use when the headless import ends.
class PromptsScope {
public:
    explicit PromptsScope(support::UserPrompts* prompts) : m_previous(&support::prompts()) {
        support::setPrompts(prompts);
    }
    ~PromptsScope() { support::setPrompts(m_previous); }

private:
    support::UserPrompts* m_previous;
};

QString timeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

struct Job {
    QString file;
    QString database;
};

std::optional<Job> parseArguments(const QStringList& arguments) {
    Job job;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if ((argument == u"--import" || argument == u"--database") && i + 1 < arguments.size())
            (argument == u"--import" ? job.file : job.database) = arguments[++i];
    }
    if (job.file.isEmpty())
        return std::nullopt;
    return job;
}

} // namespace

QString readLogFile(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw support::Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // Pipes and devices report no size, so the limit is checked while reading.
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = file.read(qMin<qint64>(kReadChunk, limit + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        if (bytes.size() > limit)
            throw support::Error(
                QStringLiteral("%1 holds more than the %2 bytes accepted").arg(path).arg(limit));
    }
    if (file.error() != QFileDevice::NoError)
        throw support::Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return support::fromWindows1252(bytes);
}

int runHeadlessImport(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    StreamPrompts streamPrompts(err);
    PromptsScope scope(&streamPrompts);
    const std::optional<Job> job = parseArguments(arguments);
    if (!job) {
        err << "usage: quillbox --import FILE [--database PATH]" << Qt::endl;
        return 2;
    }
    QString text;
    try {
        text = readLogFile(job->file);
    } catch (const support::Error& e) {
        err << e.text() << Qt::endl;
        return 2;
    }

    support::initialiseLanguage();
    data::DataModule dm;
    if (!dm.openDatabase(job->database))
        return 2; // the message went to err
    MeasurementImport import(dm);
    ImportReport report;
    try {
        dm.reconnect(); // commits the upgrade steps, as the window's start-up does
        import.openSeriesForImport();
        report = import.importText(text);
    } catch (const std::exception& e) {
        err << QString::fromUtf8(e.what()) << Qt::endl;
        return 2;
    }

    for (const ImportReport::Series& series : report.series) {
        if (series.measurementId != 0)
            out << "stored " << series.measurementId << ' ' << timeText(series.start) << " - "
                << timeText(series.end) << ' ' << series.sensor << Qt::endl;
        else
            out << "refused " << timeText(series.start) << " - " << timeText(series.end)
                << " (already stored)" << Qt::endl;
    }
    out << report.storedCount() << " series stored, " << report.refusedCount() << " refused"
        << Qt::endl;
    if (report.failed()) {
        err << "The import ended with an error: " << report.error << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace importer
