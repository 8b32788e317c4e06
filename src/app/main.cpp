#include "app/CommandLine.h"
#include "app/DialogPrompts.h"
#include "app/MainWindow.h"
#include "app/SplashScreen.h"
#include "app/StartupSequence.h"
#include "data/DataModule.h"
#include "import/HeadlessImport.h"
#include "support/EventLog.h"
#include "support/Folders.h"
#include "support/Language.h"
#include "support/Settings.h"
#include "support/ShutdownSignals.h"
#include "support/VersionInfo.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <unistd.h>

namespace {

// quillbox --import FILE... [--database PATH]: the import without any window.
int runHeadless(int argc, char* argv[], const app::CommandLine& commandLine) {
    QCoreApplication application(argc, argv);
    support::getEventLog();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return importer::runHeadlessImport(commandLine.files, commandLine.database, out, err,
                                       isatty(STDOUT_FILENO) == 1);
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[]) {
    // SIGTERM, SIGINT and SIGHUP wait until the program's own handlers are in place.
    support::ShutdownSignals::holdBack();
    // Help, version and a wrong switch need no display and touch no settings or database.
    const app::CommandLine commandLine = app::CommandLine::parse(argumentsOf(argc, argv));
    switch (commandLine.mode) {
    case app::CommandLine::Mode::Import:
        return runHeadless(argc, argv, commandLine);
    case app::CommandLine::Mode::Help:
    case app::CommandLine::Mode::Version:
    case app::CommandLine::Mode::Error: {
        QCoreApplication application(argc, argv);
        return app::printCommandLineAnswer(commandLine);
    }
    case app::CommandLine::Mode::Window:
        break;
    }

    QApplication application(argc, argv);
    support::getEventLog(); // the shared log exists from the start
    support::Settings::restrictAccess(); // the settings hold the database password
    support::initialiseLanguage(); // translations and the interface language, before any window
    app::DialogPrompts prompts; // every message and question from here on is a dialog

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

    app::SplashScreen splash;
    splash.show();
    splash.repaint();
    QApplication::processEvents();
    QApplication::setApplicationDisplayName(QStringLiteral("Loading Program..."));

    app::MainWindow mainWindow;
    window = &mainWindow;
    mainWindow.setDataModule(&dataModule);
    if (QFile::exists(icon))
        QApplication::setWindowIcon(mainWindow.windowIcon());

    // The database opens and the list loads while the splash is up: the window shows filled.
    // The engine installs its signal handlers with the first attachment; ours go back over
    // them at once.
    dataModule.setCurrentProfile(0); // until the newest series sets it
    mainWindow.startup().runBehind(splash);

    shutdownSignals.install();
    if (ended) // a signal during the start (under a start-up message or the splash)
        return 0;
    mainWindow.show();
    mainWindow.importFiles(commandLine.files); // quillbox FILE...: as if chosen in the window
    return QApplication::exec();
}
