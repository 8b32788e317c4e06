#include "import/HeadlessImport.h"

#include "data/DataModule.h"
#include "import/BackgroundImport.h"
#include "import/ImportSummary.h"
#include "support/Error.h"
#include "support/Language.h"
#include "support/Settings.h"
#include "support/ShutdownSignals.h"
#include "support/UserPrompts.h"
#include "support/Windows1252.h"

#include <QEventLoop>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <optional>

namespace importer {
namespace {

constexpr qint64 kReadChunk = 1024 * 1024;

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

const QByteArray kJsonMark = QByteArrayLiteral("\"measurements\"");

support::Error tooLong(const QString& path, qint64 limit) {
    return support::Error(
        QStringLiteral("%1 holds more than the %2 bytes accepted").arg(path).arg(limit));
}

// A file of log text decoded chunk by chunk, so that its bytes are never held whole beside the
// text; nullopt for a JSON document (the mark found), which is read whole instead.
std::optional<QString> readWindows1252File(QFile& file, qint64 limit) {
    if (file.size() > limit)
        throw tooLong(file.fileName(), limit);
    QString text;
    text.reserve(file.size());
    QByteArray carried; // the end of the last chunk, for a mark across two chunks
    for (;;) {
        const QByteArray chunk = file.read(kReadChunk);
        if (chunk.isEmpty())
            break;
        if ((carried + chunk.left(kJsonMark.size())).contains(kJsonMark) ||
            chunk.contains(kJsonMark))
            return std::nullopt;
        carried = chunk.right(kJsonMark.size() - 1);
        text += support::fromWindows1252(chunk);
        if (text.size() > limit) // the file grew while it was read
            throw tooLong(file.fileName(), limit);
    }
    if (file.error() != QFileDevice::NoError)
        throw support::Error(QStringLiteral("Cannot read %1: %2").arg(file.fileName(),
                                                                       file.errorString()));
    return text;
}

} // namespace

QString readLogFile(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw support::Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    if (!file.isSequential()) {
        if (std::optional<QString> text = readWindows1252File(file, limit))
            return *std::move(text);
        file.seek(0); // a JSON document: read whole, as its encoding is told by all of it
    }
    // Pipes and devices report no size, so the limit is checked while reading.
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = file.read(qMin<qint64>(kReadChunk, limit + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        if (bytes.size() > limit)
            throw tooLong(path, limit);
    }
    if (file.error() != QFileDevice::NoError)
        throw support::Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    // A JSON document is UTF-8; an instrument's log text is Windows-1252.
    return bytes.contains(kJsonMark) ? support::fromUtf8OrWindows1252(bytes)
                                               : support::fromWindows1252(bytes);
}

int runHeadlessImport(const QStringList& files, const QString& database, QTextStream& out,
                      QTextStream& err, bool showProgress) {
    // Messages go to the error stream; questions are answered with No, file choices with nothing.
    support::UnattendedPrompts streamPrompts = support::UnattendedPrompts::writingTo(err);
    support::PromptsScope scope(&streamPrompts);
    if (files.isEmpty()) {
        err << "usage: quillbox --import FILE... [--database PATH]" << Qt::endl;
        return 2;
    }
    // Every file is read before the database opens: a wrong name imports nothing.
    QStringList texts;
    try {
        for (const QString& file : files)
            texts << readLogFile(file);
    } catch (const support::Error& e) {
        err << e.text() << Qt::endl;
        return 2;
    }

    support::Settings::restrictAccess(); // the settings hold the database password
    support::initialiseLanguage();
    // A signal during the start waits in the pipe until the import's event loop runs.
    support::ShutdownSignals shutdownSignals;
    data::DataModule dm;
    if (!dm.openDatabase(database))
        return 2; // the message went to err
    try {
        dm.reconnect(); // commits the upgrade steps, as the window's start-up does
        // The profile of the newest series' sensor, as the window's start-up sets it.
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
    // The files one after the other; a signal or an error ends the run after its file. The
    // summary and the exit code go by the series of every file imported.
    ImportReport total;
    bool noLog = false;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        background.enqueue(texts[i]);
        loop.exec();
        progressLine.clear();
        for (const ImportReport::Series& series : report.series) {
            out << ImportReport::describe(series) << Qt::endl;
            for (const QString& reading : series.refusedReadings)
                out << "  reading refused (" << reading.simplified() << ')' << Qt::endl;
        }
        // A JSON document is the instrument's even when it lists no measurement.
        if (report.series.isEmpty() && !report.json && !report.failed()) {
            noLog = true;
            err << "no instrument log found" << (files.size() > 1 ? QStringLiteral(" in ") + files[i] : QString())
                << Qt::endl;
        }
        total.series += report.series;
        total.seriesInText += report.seriesInText;
        total.cancelled = report.cancelled;
        total.error = report.error;
        if (endedBy != 0 || report.failed())
            break;
    }
    out << total.summary() << Qt::endl;
    if (const QString refused = refusedSeriesText(total); !refused.isEmpty())
        err << refused << Qt::endl;
    if (endedBy != 0) {
        err << "The import was stopped by signal " << endedBy << Qt::endl;
        return support::ShutdownSignals::exitCodeOf(endedBy);
    }
    if (total.failed()) {
        err << "The import ended with an error: " << total.error << Qt::endl;
        return 1;
    }
    // Empty JSON documents alone hold no series and are no failure.
    return !noLog && (total.complete() || total.series.isEmpty()) ? 0 : 1;
}

} // namespace importer
