#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace app {

class MainActions;

// The help entries of the main window: help document (F1), online help, support and FAQ,
// home page and the about window.
class HelpMenu {
public:
    // Wires and enables acHelp, acInternetHelp, acSupport, acHomepage and acAbout; the about
    // window is shown modally over `owner`.
    static void connectActions(MainActions& actions, QWidget* owner);

    // The help hook: command 0 with data 0 opens the help document of the active language
    // (<program>_<suffix>.pdf) with the desktop's default handler, or tells the user which
    // document is missing or could not be opened, or that no program for PDF documents is set
    // up, naming the document's path; other requests open
    // nothing. Returns false: the standard help system is never to be called.
    static bool openHelp(int command, int data);

    // The address of a web entry: the per-user setting GENERAL/<settingKey> when it holds an
    // http(s) address, else the named string (its default).
    static QUrl webAddress(const QString& settingKey, const QString& namedStringName);
};

} // namespace app
