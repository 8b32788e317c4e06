#include "app/CommandLine.h"
#include "app/DialogPrompts.h"
#include "app/MainWindow.h"
#include "app/SplashScreen.h"
#include "app/StartupSequence.h"
#include "data/DataModule.h"
#include "import/HeadlessImport.h"
#include "series/HeadlessCsvExport.h"
#include "support/EventLog.h"
#include "support/Folders.h"
#include "support/Language.h"
#include "support/Settings.h"
#include "support/ShutdownSignals.h"
#include "support/VersionInfo.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <cerrno>
#include <memory>

#include <signal.h>
#include <unistd.h>

namespace {

constexpr char kWaitForProcess[] = "QUILLBOX_WAIT_FOR_PROCESS";

// quillbox --import FILE... [--database PATH]: the import without any window.
int runHeadless(int argc, char* argv[], const app::CommandLine& commandLine) {
    QCoreApplication application(argc, argv);
    support::getEventLog();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return importer::runHeadlessImport(commandLine.files, commandLine.database, out, err,
                                       isatty(STDOUT_FILENO) == 1);
}

// quillbox --export-csv IDS|all FILE [--database PATH]: the CSV file without any window.
int runCsvExport(int argc, char* argv[], const app::CommandLine& commandLine) {
    QCoreApplication application(argc, argv);
    support::getEventLog();
    QTextStream err(stderr);
    return series::runHeadlessCsvExport(commandLine.exportIds, commandLine.files.first(),
                                        commandLine.database, err);
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The window and everything it uses live in this function, so that all of it, the database
// attachment above all, is released when it returns. `restart` tells whether the user chose to
// start again (with another database).
int runWindow(int argc, char* argv[], const app::CommandLine& commandLine, bool& restart) {
    QApplication application(argc, argv);
    support::getEventLog();              // the shared log exists from the start
    support::Settings::restrictAccess(); // the settings hold the database password
    support::initialiseLanguage(); // translations and the interface language, before any window
    app::DialogPrompts prompts;    // every message and question from here on is a dialog

    // The desktop entry that launched the program (its icon in task bars and docks).
    QGuiApplication::setDesktopFileName(QStringLiteral("example.verholt.quillbox"));
    const QString icon = support::Folders::programDir() + "/main.ico";
    QApplication::setWindowIcon(
        QIcon(QFile::exists(icon) ? icon : QStringLiteral(":/embedded/pictures/quillbox.svg")));

    data::DataModule dataModule; // owns the database connection for the life of the process

    // SIGTERM, SIGINT and SIGHUP close the program as closing the window does; one that comes
    // during the start waits for the event loop.
    support::ShutdownSignals shutdownSignals;
    app::MainWindow* window = nullptr;
    bool ended = false;
    QObject::connect(&shutdownSignals, &support::ShutdownSignals::received, &application,
                     [&window, &ended] {
                         ended = true;
                         if (window) { // closed also while the splash is still up
                             window->endFromOutside();
                             window->close();
                         }
                         QApplication::closeAllWindows(); // a start-up message among them
                         QApplication::exit(0);
                     });

    auto splash = std::make_unique<app::SplashScreen>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    QApplication::setApplicationDisplayName(QStringLiteral("Loading Program..."));

    app::MainWindow mainWindow;
    window = &mainWindow;
    mainWindow.setDataModule(&dataModule);
    if (QFile::exists(icon))
        QApplication::setWindowIcon(mainWindow.windowIcon());

    // The database opens and the list loads while the splash is up; the window shows with its
    // list painted before the splash goes. The engine installs its signal handlers with the
    // first attachment; ours go back over them at once.
    dataModule.setCurrentProfile(0); // until the newest series sets it
    mainWindow.startup().runBehind(*splash);
    splash.reset(); // its picture and window buffer are not needed again

    shutdownSignals.install();
    if (ended) // a signal during the start (under a start-up message or the splash)
        return 0;
    mainWindow.importFiles(commandLine.files); // quillbox FILE...: as if chosen in the window
    const int code = QApplication::exec();
    restart = mainWindow.restartRequested() && !ended;
    return code;
}

// Starts a new run of the program with the same switches (the files it was given to import are
// not imported a second time); that run waits until this process has ended, and with it every
// hold on the database.
void startAgain(QStringList arguments, const app::CommandLine& commandLine) {
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const QString program = self.isEmpty() ? arguments.first() : self;
    arguments.removeFirst();
    for (const QString& file : commandLine.files)
        arguments.removeAll(file);
    qputenv(kWaitForProcess, QByteArray::number(getpid()));
    if (!QProcess::startDetached(program, arguments))
        support::writeLog(QStringLiteral("starting again failed: ") + program);
}

// A run started by startAgain: the previous one ends within moments; at most 10 s are waited.
void waitForPreviousRun() {
    const pid_t previous = qEnvironmentVariableIntValue(kWaitForProcess);
    qunsetenv(kWaitForProcess);
    if (previous <= 0)
        return;
    for (int i = 0; i < 200 && (kill(previous, 0) == 0 || errno == EPERM); ++i)
        usleep(50 * 1000);
}

} // namespace

int main(int argc, char* argv[]) {
    // SIGTERM, SIGINT and SIGHUP wait until the program's own handlers are in place.
    support::ShutdownSignals::holdBack();
    // Help, version and a wrong switch need no display and touch no settings or database.
    const QStringList arguments = argumentsOf(argc, argv);
    const app::CommandLine commandLine = app::CommandLine::parse(arguments);
    switch (commandLine.mode) {
    case app::CommandLine::Mode::Import:
        return runHeadless(argc, argv, commandLine);
    case app::CommandLine::Mode::ExportCsv:
        return runCsvExport(argc, argv, commandLine);
    case app::CommandLine::Mode::Help:
    case app::CommandLine::Mode::Version:
    case app::CommandLine::Mode::Error: {
        QCoreApplication application(argc, argv);
        return app::printCommandLineAnswer(commandLine);
    }
    case app::CommandLine::Mode::Window:
        break;
    }
    waitForPreviousRun();
    bool restart = false;
    const int code = runWindow(argc, argv, commandLine, restart);
    if (restart)
        startAgain(arguments, commandLine);
    return code;
}
