#pragma once

#include "support/UserPrompts.h"

namespace app {

// The prompts of the running program: message boxes over the active window (their buttons in
// the interface language) and the platform's file dialogs. Installed for its lifetime.
class DialogPrompts : public support::UserPrompts {
public:
    DialogPrompts();
    ~DialogPrompts() override;

    void message(const QString& caption, const QString& text, Icon icon) override;
    Answer ask(const QString& caption, const QString& text, Icon icon,
               bool withCancel = false) override;
    QString chooseOpenFile(const QString& caption, const QString& folder,
                           const QString& filter) override;
    QString chooseSaveFile(const QString& caption, const QString& folder,
                           const QString& filter) override;
};

} // namespace app
