/*
 * Wires the main window's help actions. F1 opens the active language's PDF guide with the desktop
 * handler. Three web entries open an address taken from the user's settings, or else from a named
 * string. About shows a modal dialog. A web address is opened only when it is http or https with a
 * host; otherwise the user gets a warning and the log gets an entry.
 */
#include "app/HelpMenu.h"

#include "app/AboutDialog.h"
#include "app/MainActions.h"
#include "support/DesktopOpener.h"
#include "support/EventLog.h"
#include "support/Language.h"
#include "support/Settings.h"
#include "support/UserPrompts.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace app {
namespace {

bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

} // namespace

bool HelpMenu::openHelp(int command, int data) {
    // The return value is always false, so the caller never falls back to the standard help
    // system.
    if (command != 0 || data != 0)
        return false;
    const QString guide = support::helpFileName(support::activeLanguage());
    // A guide that exists but has no PDF handler on the desktop produces a message instead of an
    // attempt to open it.
    if (QFileInfo::exists(guide) && !support::desktopOpensType(QStringLiteral("application/pdf"))) {
        support::writeLog(QStringLiteral("No program opens PDF documents: ") + guide, false);
        support::prompts().message(support::dialogText(QStringLiteral("Information")),
                                   support::namedString(QStringLiteral("strconopdfviewer"))
                                       .arg(QDir::toNativeSeparators(guide)),
                                   support::UserPrompts::Icon::Information);
        return false;
    }
    // A guide that does not exist also takes this path.
    support::openWithDesktop(QUrl::fromLocalFile(guide));
    return false;
}

QUrl HelpMenu::webAddress(const QString& settingKey, const QString& namedStringName) {
    // The value is trimmed so that surrounding blanks in the setting do not spoil the address.
    const QUrl configured(
        support::Settings::readString(QStringLiteral("GENERAL"), settingKey).trimmed());
    if (isWebAddress(configured))
        return configured;
    // The named string is returned unchecked; the action handler checks it again before opening.
    return QUrl(support::namedString(namedStringName).trimmed());
}

void HelpMenu::connectActions(MainActions& actions, QWidget* owner) {
    // The action is the connection's context, so each handler lives exactly as long as its action.
    auto wire = [&actions](const char* name, auto handler) {
        QAction* action = actions.get(QString::fromLatin1(name));
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, action, handler);
    };
    wire("acHelp", [] { openHelp(0, 0); });
    // Added to the window, the action's shortcut works even where no menu shows it.
    owner->addAction(actions.get(QStringLiteral("acHelp"))); // F1 from anywhere in the window
    const struct {
        const char* action;
        const char* setting;
        const char* namedString;
    } webEntries[] = {{"acInternetHelp", "internethelpurl", "strcoInternetHelp"},
                      {"acSupport", "supporturl", "strCoSupport"},
                      {"acHomepage", "homepageurl", "strcoHomePage"}};
    for (const auto& entry : webEntries) {
        const QString setting = QString::fromLatin1(entry.setting);
        const QString named = QString::fromLatin1(entry.namedString);
        // The address is read on every trigger, so a changed setting takes effect without wiring
        // the action again.
        wire(entry.action, [setting, named] {
            const QUrl address = webAddress(setting, named);
            if (isWebAddress(address)) {
                support::openWithDesktop(address);
            } else {
                support::writeLog(QStringLiteral("Not a web address: ") + address.toString(),
                                  false);
                support::prompts().message(
                    support::dialogText(QStringLiteral("Error")),
                    support::namedString(QStringLiteral("strconoopen")).arg(address.toString()),
                    support::UserPrompts::Icon::Warning);
            }
        });
    }
    wire("acAbout", [owner] {
        // The dialog lives on the stack; exec blocks until it is closed.
        AboutDialog about(owner);
        about.exec();
    });
}

} // namespace app
