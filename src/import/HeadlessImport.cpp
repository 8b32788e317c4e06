#include "import/HeadlessImport.h"

#include "support/Windows1252.h"
#include "data/DataModule.h"
#include "import/BackgroundImport.h"
#include "import/ImportSummary.h"
#include "support/Error.h"
#include "support/Language.h"
#include "support/ShutdownSignals.h"
#include "support/UserPrompts.h"

#include <QEventLoop>
#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace importer {
namespace {

constexpr qint64 kReadChunk = 1024 * 1024;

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

// The progress of the import on one line that is rewritten in place (a terminal's output).
class ProgressLine {
public:
    ProgressLine(QTextStream& out, bool enabled) : m_out(out), m_enabled(enabled) {}
    void show(const ImportProgress& p) {
        if (!m_enabled)
            return;
        const QString line = QStringLiteral("%1 of %2 series, %3 of %4 readings")
                                 .arg(p.seriesDone)
                                 .arg(p.seriesTotal)
                                 .arg(p.readingsDone)
                                 .arg(p.readingsTotal);
        m_out << '\r' << line.leftJustified(m_width) << Qt::flush;
        m_width = std::max(m_width, int(line.size()));
    }
    void clear() {
        if (m_enabled && m_width > 0)
            m_out << '\r' << QString(m_width, u' ') << '\r' << Qt::flush;
    }

private:
    QTextStream& m_out;
    bool m_enabled;
    int m_width = 0;
};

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
    // A JSON document is UTF-8; an instrument's log text is Windows-1252.
    return bytes.contains("\"measurements\"") ? support::fromUtf8OrWindows1252(bytes)
                                               : support::fromWindows1252(bytes);
}

QString commandLineHelp() {
    return QStringLiteral(
        "usage: quillbox [/D:level] [-CONSOLEDEBUGOUT] [-logpath folder]\n"
        "       quillbox --import FILE [--database PATH]\n"
        "       quillbox --version | --help\n"
        "\n"
        "  --import FILE     import a saved instrument log (log text or JSON) without a window\n"
        "  --database PATH   with --import: the database to import into\n"
        "  --version         print the version\n"
        "  /D:level          debug level of the event log\n"
        "  -CONSOLEDEBUGOUT  also print the event log on standard output\n"
        "  -logpath folder   folder of the event log files\n"
        "\n"
        "Exit codes of --import:\n"
        "  0            every series of the file stored or refused as already stored\n"
        "  1            a series refused for a reading or for having none, an error ended the\n"
        "               import, or no instrument log found in the file\n"
        "  2            the import could not start (no file, unreadable file, no database)\n"
        "  129/130/143  stopped by SIGHUP/SIGINT/SIGTERM at the next series boundary\n");
}

int runHeadlessImport(const QStringList& arguments, QTextStream& out, QTextStream& err,
                      bool showProgress) {
    // Messages go to the error stream; questions are answered with No, file choices with nothing.
    support::UnattendedPrompts streamPrompts([&err](const QString& caption, const QString& text,
                                                    auto) {
        err << (caption.isEmpty() ? text : caption + ": " + text) << Qt::endl;
    });
    PromptsScope scope(&streamPrompts);
    const std::optional<Job> job = parseArguments(arguments);
    if (!job) {
        err << commandLineHelp() << Qt::flush;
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
    // A signal during the start waits in the pipe until the import's event loop runs.
    support::ShutdownSignals shutdownSignals;
    data::DataModule dm;
    if (!dm.openDatabase(job->database))
        return 2; // the message went to err
    try {
        dm.reconnect(); // commits the upgrade steps, as the window's start-up does
        // The duplicate test searches the series of the newest series' profile.
        dm.setCurrentProfile(
            data::DataModule::profileOfSensor(dm.newestSensor().value_or(QString())));
    } catch (const std::exception& e) {
        err << QString::fromUtf8(e.what()) << Qt::endl;
        return 2;
    }

    // The import runs on a thread of its own, so that this one hears the signals that end it.
    shutdownSignals.install(); // over the engine's own handlers
    BackgroundImport background(dm);
    int endedBy = 0;
    QObject::connect(&shutdownSignals, &support::ShutdownSignals::received, &background,
                     [&](int signalNumber) {
                         if (endedBy == 0)
                             endedBy = signalNumber;
                         background.cancel();
                     });
    ProgressLine progressLine(out, showProgress);
    QObject::connect(&background, &BackgroundImport::progressed, &background,
                     [&progressLine](const ImportProgress& p) { progressLine.show(p); });
    ImportReport report;
    QEventLoop loop;
    QObject::connect(&background, &BackgroundImport::finished, &loop,
                     [&](const ImportReport& finished) {
                         report = finished;
                         loop.quit();
                     });
    background.enqueue(text);
    loop.exec();
    progressLine.clear();

    for (const ImportReport::Series& series : report.series) {
        out << ImportReport::describe(series) << Qt::endl;
        for (const QString& reading : series.refusedReadings)
            out << "  reading refused (" << reading.simplified() << ')' << Qt::endl;
    }
    out << report.summary() << Qt::endl;
    // A JSON document is the instrument's even when it lists no measurement.
    const bool noLog = report.series.isEmpty() && !report.json && !report.failed();
    if (noLog)
        err << "no instrument log found" << Qt::endl;
    if (report.refusedCount() > 0)
        err << refusedSeriesText(report) << Qt::endl;
    if (endedBy != 0) {
        err << "The import was stopped by signal " << endedBy << Qt::endl;
        return support::ShutdownSignals::exitCodeOf(endedBy);
    }
    if (report.failed()) {
        err << "The import ended with an error: " << report.error << Qt::endl;
        return 1;
    }
    const bool emptyDocument = report.json && report.series.isEmpty();
    return !noLog && (report.complete() || emptyDocument) ? 0 : 1;
}

} // namespace importer
