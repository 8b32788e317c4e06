/*
 * Turns the program's arguments into a CommandLine. The event log's switches are stripped first,
 * then a QCommandLineParser set up by Options chooses help, version, import, CSV export, window or
 * an error. printCommandLineAnswer prints help, the version or an error and gives the exit code
 * for them. parse and helpText each build Options afresh, so the help lists the same options the
 * parser accepts. Only --export-csv needs further checks, done in withCsvExport and seriesIds.
 */
#include "app/CommandLine.h"

#include "support/VersionInfo.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <variant>

namespace app {
namespace {

// The exit code of a command line that cannot be carried out.
constexpr int kUsageExitCode = 2;

// A hidden option is still parsed, and so accepted, but it is left out of the help text.
QCommandLineOption hidden(QCommandLineOption option) {
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{QStringLiteral("version"),
                               QStringLiteral("Show the program's version and exit.")};
    // Its values are files: each --import FILE adds one, and parse appends the positional FILE
    // arguments after them.
    QCommandLineOption import{QStringLiteral("import"),
                              QStringLiteral("Import the saved instrument logs (log text or "
                                             "JSON) without opening a window; further FILE "
                                             "arguments are imported as well."),
                              QStringLiteral("FILE")};
    QCommandLineOption exportCsv{
        QStringLiteral("export-csv"),
        QStringLiteral("Write the series with these ids (comma-separated, or all) and their "
                       "readings to the CSV file FILE without opening a window."),
        QStringLiteral("IDS|all")};
    QCommandLineOption database{QStringLiteral("database"),
                                QStringLiteral("With --import or --export-csv: the database to "
                                               "use, a file or host:/path on a Firebird server "
                                               "(default: DATABASENAME of the settings)."),
                                QStringLiteral("PATH")};

    void addTo(QCommandLineParser& parser) const {
        // "-platform xcb" and the other options Qt's own application object takes stay
        // accepted, and "-h" is no cluster of letters.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                                 "style", "stylesheet", "session", "display", "geometry",
                                 "qwindowgeometry", "qwindowtitle", "qwindowicon", "name",
                                 "title"})
            parser.addOption(hidden(QCommandLineOption(QString::fromLatin1(name), QString(),
                                                       QStringLiteral("value"))));
        // These options take no value; registering them with a value would make them swallow the
        // next argument.
        for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
            parser.addOption(hidden(QCommandLineOption(QString::fromLatin1(name))));
        parser.setApplicationDescription(
            QStringLiteral("Quillbox receives, stores and shows the logs of vantor moisture "
                           "meters."));
        parser.addOptions({help, version, import, exportCsv, database});
        parser.addPositionalArgument(
            QStringLiteral("FILE"),
            QStringLiteral("Saved instrument logs to import in the window (or with --import)."),
            QStringLiteral("[FILE...]"));
    }
};

// True for the event log's switches, which the Windows program took in its own spelling.
bool isEventLogSwitch(const QString& argument) {
    // The /D: prefix matches in any case, so /d:7 counts, and -CONSOLEDEBUGOUT must match whole,
    // in any case.
    return argument.startsWith(QLatin1String("/D:"), Qt::CaseInsensitive) ||
           argument.compare(QLatin1String("-CONSOLEDEBUGOUT"), Qt::CaseInsensitive) == 0;
}

QStringList withoutEventLogSwitches(const QStringList& arguments) {
    QStringList kept;
    // Index 0, the program path, is always kept, even if it looks like a switch.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // -logpath must match exactly and also drops the word after it. As the last argument it
        // drops only itself, because the loop then ends.
        if (i > 0 && arguments[i] == u"-logpath") {
            ++i; // its folder
            continue;
        }
        if (i == 0 || !isEventLogSwitch(arguments[i]))
            kept << arguments[i];
    }
    return kept;
}

// "all" (nullopt) or ids separated by commas; an error text for anything else.
std::variant<std::optional<QList<int>>, QString> seriesIds(const QString& text) {
    // "ALL" and "All" also mean all; nullopt means no id filter.
    if (text.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return std::optional<QList<int>>();
    QList<int> ids;
    // Each part is trimmed, so "3, 5" gives 3 and 5. An empty part, as in "3,,5" or after a
    // trailing comma, fails toInt and returns the error text, and so do zero and negative ids.
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (!ok || id <= 0)
            return QStringLiteral("--export-csv takes series ids separated by commas, or all, "
                                  "not '%1'.")
                .arg(text);
        ids << id;
    }
    return std::optional(ids);
}

// --export-csv among the arguments: the mode ExportCsv with its ids, or Error.
CommandLine withCsvExport(CommandLine result, bool import, const QStringList& idLists) {
    // Error is set first and replaced only when every check passes, so each failing branch only
    // needs to set the text.
    result.mode = CommandLine::Mode::Error;
    // The checks run in this order, so with both --import and two --export-csv options the
    // conflict with --import is the error reported.
    if (import)
        result.error = QStringLiteral("--export-csv and --import cannot be used together.");
    else if (idLists.size() > 1)
        result.error = QStringLiteral("--export-csv is given once.");
    else if (result.files.size() != 1)
        result.error = QStringLiteral("--export-csv writes one FILE.");
    else {
        auto ids = seriesIds(idLists.first());
        if (auto* error = std::get_if<QString>(&ids))
            result.error = *error;
        else {
            result.mode = CommandLine::Mode::ExportCsv;
            result.exportIds = std::get<std::optional<QList<int>>>(ids);
        }
    }
    return result;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    const Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    CommandLine result;
    // A parse failure, such as an unknown option or a missing value, gives Qt's error text and
    // Mode::Error.
    if (!parser.parse(withoutEventLogSwitches(arguments))) {
        result.mode = Mode::Error;
        result.error = parser.errorText();
        return result;
    }
    // Help wins over version and over every other option, and neither help nor version checks
    // files or --database.
    if (parser.isSet(options.help)) {
        result.mode = Mode::Help;
        return result;
    }
    if (parser.isSet(options.version)) {
        result.mode = Mode::Version;
        return result;
    }
    // --import values come before positional arguments, so "quillbox --import a.txt b.txt" gives
    // a.txt, then b.txt.
    result.files = parser.values(options.import) + parser.positionalArguments();
    result.database = parser.value(options.database);
    // --export-csv is handled before --import, so combining the two reaches withCsvExport's error
    // instead of Import.
    if (parser.isSet(options.exportCsv))
        return withCsvExport(std::move(result), parser.isSet(options.import),
                             parser.values(options.exportCsv));
    // Without --import, FILE arguments leave the mode as CommandLine initialises it, but
    // --database on its own is an error.
    if (parser.isSet(options.import))
        result.mode = Mode::Import;
    else if (parser.isSet(options.database)) {
        result.mode = Mode::Error;
        result.error = QStringLiteral("--database is used with --import or --export-csv.");
    }
    return result;
}

QString CommandLine::helpText() {
    const Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    // Qt's text names the running executable in its first line; ours names both forms.
    QString text = parser.helpText();
    // Removes Qt's first line up to and including its newline; if there were no newline, indexOf
    // gives -1 and nothing is removed.
    text.remove(0, text.indexOf(u'\n') + 1);
    // The event log switches are not Qt options, so they are described here by hand.
    return QStringLiteral("Usage: quillbox [options] [FILE...]\n"
                          "       quillbox --import FILE... [--database PATH]\n"
                          "       quillbox --export-csv IDS|all FILE [--database PATH]\n") +
           text +
           QStringLiteral(
               "\nEvent log:\n"
               "  /D:<n>               Debug level of the event log (a bit mask; not a number:\n"
               "                       log everything).\n"
               "  -CONSOLEDEBUGOUT     Also print every log line on standard output.\n"
               "  -logpath <folder>    Write the monthly log files into this folder.\n"
               "\nExit status:\n"
               "  0    the window was closed; with --import: every series of the files stored\n"
               "       or refused as already stored (readings left out of a stored series are\n"
               "       listed and counted); with --export-csv: the file was written\n"
               "  1    with --import: a series refused for a reading or for having none, or\n"
               "       not stored; an error ended the import (what was stored before it is\n"
               "       kept); or a file holds no instrument log; with --export-csv: the file\n"
               "       was not written (an id the database does not hold, a file that cannot\n"
               "       be written, no database)\n"
               "  2    wrong command line, or the import could not start (no file, a file\n"
               "       that cannot be read, no database)\n"
               "  129/130/143\n"
               "       SIGHUP, SIGINT (Ctrl+C) or SIGTERM ended the import at a series boundary\n");
}

int printCommandLineAnswer(const CommandLine& commandLine) {
    // Window, Import and ExportCsv print nothing and return 0, as help and version do, so only the
    // mode tells them apart.
    switch (commandLine.mode) {
    case CommandLine::Mode::Help:
        QTextStream(stdout) << CommandLine::helpText() << Qt::flush;
        return 0;
    case CommandLine::Mode::Version:
        QTextStream(stdout) << "Quillbox " << support::VersionInfo::buildVersion() << Qt::endl;
        return 0;
    case CommandLine::Mode::Error:
        QTextStream(stderr) << "quillbox: " << commandLine.error << Qt::endl
                            << "Try 'quillbox --help' for more information." << Qt::endl;
        // 2 is the exit status the help text gives for a wrong command line.
        return kUsageExitCode;
    case CommandLine::Mode::Window:
    case CommandLine::Mode::Import:
    case CommandLine::Mode::ExportCsv:
        break;
    }
    return 0;
}

} // namespace app
