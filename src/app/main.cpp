#include "app/MainWindow.h"
#include "app/SplashScreen.h"
#include "import/HeadlessImport.h"
#include "support/EventLog.h"
#include "support/Folders.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

namespace {

// quillbox --import FILE [--database PATH]: the import without any window.
int runHeadless(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    support::getEventLog();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return importer::runHeadlessImport(QCoreApplication::arguments(), out, err);
}

} // namespace

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--import") == 0)
            return runHeadless(argc, argv);

    QApplication application(argc, argv);
    support::getEventLog(); // the shared log exists from the start

    const QString icon = support::Folders::programDir() + "/main.ico";
    if (QFile::exists(icon))
        QApplication::setWindowIcon(QIcon(icon));

    app::SplashScreen splash;
    splash.show();
    splash.repaint();
    QApplication::processEvents();
    QApplication::setApplicationDisplayName(QStringLiteral("Loading Program..."));

    app::TForm1 mainWindow;
    if (QFile::exists(icon))
        QApplication::setWindowIcon(mainWindow.windowIcon());

    splash.hide();
    splash.showModalUntilDue();
    QApplication::setApplicationDisplayName(QString());

    mainWindow.show();
    return QApplication::exec();
}
