#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// What the command line asks for. The event log's own switches ("/D:<n>", "-CONSOLEDEBUGOUT",
// "-logpath <folder>") are read by the event log from the raw arguments; here they are only
// passed over. Parsing needs no application object, so --help, --version and a wrong switch
// are answered without a display.
struct CommandLine {
    enum class Mode {
        Window,  // the main window; files: to import in it
        Import,  // --import: files imported without a window
        ExportCsv, // --export-csv: series written to a CSV file without a window
        Help,    // --help, -h
        Version, // --version
        Error,   // error: the message that names the problem
    };
    Mode mode = Mode::Window;
    QStringList files;
    QString database; // --database (with --import or --export-csv only)
    // --export-csv: the series ids named (nullopt for "all"); the file is files' only entry.
    std::optional<QList<int>> exportIds;
    QString error;

    // arguments: the program name first, as QCoreApplication::arguments() gives them.
    static CommandLine parse(const QStringList& arguments);
    // The text of --help.
    static QString helpText();
};

// Runs the help, version and error modes: prints to standard output (help, version) or to the
// error output (error) and returns the exit code: 0, or 2 for a wrong command line.
int printCommandLineAnswer(const CommandLine& commandLine);

} // namespace app
