#pragma once

#include "support/UserPrompts.h"

#include <QFileDialog>

namespace app {

// The prompts of the running program: message boxes over the active window (their buttons in
// the interface language) and the platform's file dialogs with their standard buttons, starting
// in the folder asked for, else the folder used last (kept in the settings, [GENERAL]
// LASTFOLDER), else the user's documents. A message without a caption is titled after its kind
// ("Fehler", "Information", ...). Installed for its lifetime.
class DialogPrompts : public support::UserPrompts {
public:
    DialogPrompts();
    ~DialogPrompts() override;

    void message(const QString& caption, const QString& text, Icon icon) override;
    Answer ask(const QString& caption, const QString& text, Icon icon,
               bool withCancel = false) override;
    Answer askToSave(const QString& caption, const QString& text) override;
    int choose(const QString& caption, const QString& text, const QStringList& choices) override;
    QString chooseOpenFile(const QString& caption, const QString& folder,
                           const QString& filter) override;
    QString chooseSaveFile(const QString& caption, const QString& folder,
                           const QString& filter) override;

private:
    QString chooseFile(QFileDialog::AcceptMode mode, const QString& caption, const QString& folder,
                       const QString& filter);
};

} // namespace app
