/*
 * Enables each language action and connects it so that triggering it activates language i+1 (its
 * list position plus one), checks the action and stores the choice.
 */
#include "app/LanguageMenu.h"

#include "app/MainActions.h"
#include "support/Language.h"

namespace app {

void connectLanguageActions(MainActions& actions) {
    const QStringList& names = MainActions::languageMenu();
    for (int i = 0; i < names.size(); ++i) {
        QAction* action = actions.get(names.at(i));
        action->setEnabled(true);
        const int language = i + 1;
        QObject::connect(action, &QAction::triggered, action, [action, language] {
            support::setActiveLanguage(language);
            action->setChecked(true);
            support::storeActiveLanguage();
        });
    }
}

} // namespace app
