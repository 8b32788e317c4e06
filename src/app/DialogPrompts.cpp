/*
 * Answers the program's user prompts with Qt message boxes and file dialogs placed over the active
 * window. The constructor installs the object through support::setPrompts and the destructor
 * passes nullptr there, so the installation lasts as long as the object. Message and question
 * boxes without a caption get one from captionFor. Both file choosers go through chooseFile, which
 * picks the start folder and writes the chosen file's folder to the settings under
 * GENERAL/LASTFOLDER, where the next call reads it.
 */
#include "app/DialogPrompts.h"

#include "support/Folders.h"
#include "support/Language.h"
#include "support/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace app {
namespace {

// The final NoIcon is reached only for a value outside the four listed icons.
QMessageBox::Icon boxIcon(support::UserPrompts::Icon icon) {
    switch (icon) {
    case support::UserPrompts::Icon::Information:
        return QMessageBox::Information;
    case support::UserPrompts::Icon::Warning:
        return QMessageBox::Warning;
    case support::UserPrompts::Icon::Error:
        return QMessageBox::Critical;
    case support::UserPrompts::Icon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Falls back to the home folder when the documents folder that support::Folders reports is not an
// existing directory.
QString documentsFolder() {
    const QString documents = support::Folders::documentsDir();
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// The folder of the file chosen last, kept in the settings across starts.
const QString kGeneral = QStringLiteral("GENERAL");
// Section and key of the settings entry that chooseFile reads before the dialog opens and writes
// after a file is chosen.
const QString kLastFolderKey = QStringLiteral("LASTFOLDER");

// A message box without a caption of its own is titled after its kind, in the interface
// language.
QString captionFor(const QString& caption, support::UserPrompts::Icon icon) {
    if (!caption.isEmpty())
        return caption;
    switch (icon) {
    case support::UserPrompts::Icon::Information:
        return support::dialogText(QStringLiteral("Information"));
    case support::UserPrompts::Icon::Warning:
        return support::dialogText(QStringLiteral("Warning"));
    case support::UserPrompts::Icon::Error:
        return support::dialogText(QStringLiteral("Error"));
    case support::UserPrompts::Icon::Question:
        return support::dialogText(QStringLiteral("Confirm"));
    }
    // Reached only for an icon value outside the enumeration.
    return QStringLiteral("Quillbox");
}

} // namespace

DialogPrompts::DialogPrompts() {
    support::setPrompts(this);
}

DialogPrompts::~DialogPrompts() {
    support::setPrompts(nullptr);
}

void DialogPrompts::message(const QString& caption, const QString& text, Icon icon) {
    QMessageBox box(boxIcon(icon), captionFor(caption, icon), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

support::UserPrompts::Answer DialogPrompts::ask(const QString& caption, const QString& text,
                                                Icon icon, bool withCancel) {
    // Yes and No are offered every time, and Cancel is added only when withCancel is set.
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(boxIcon(icon), captionFor(caption, icon), text, buttons,
                    QApplication::activeWindow());
    // Enter answers Yes, as the platform's own question boxes do (deleting is confirmed so).
    box.setDefaultButton(QMessageBox::Yes);
    // Any result other than Yes or Cancel counts as No.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::No;
    }
}

// Uses its own buttons with texts from support::dialogText rather than standard buttons. The
// caption is used as given, without the fallback from captionFor.
support::UserPrompts::Answer DialogPrompts::askToSave(const QString& caption,
                                                      const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* save = box.addButton(support::dialogText(QStringLiteral("Save")),
                                      QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(support::dialogText(QStringLiteral("Discard")),
                                         QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(support::dialogText(QStringLiteral("Cancel")),
                                        QMessageBox::RejectRole);
    // Enter saves and Escape counts as Cancel.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // Save maps to Yes and Discard to No. Anything else, including closing the box, maps to
    // Cancel.
    if (box.clickedButton() == save)
        return Answer::Yes;
    return box.clickedButton() == discard ? Answer::No : Answer::Cancel;
}

// Returns the index of the clicked choice within choices. If Close or anything that is not a
// choice ends the box, indexOf finds nothing and the result is -1. For example, with choices
// {"A","B"}, clicking B returns 1 and Close returns -1.
int DialogPrompts::choose(const QString& caption, const QString& text, const QStringList& choices) {
    QMessageBox box(QMessageBox::Information, captionFor(caption, Icon::Information), text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons << box.addButton(choice, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Close);
    // With no choices there is no default button, and Close is the only button.
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

// The platform's file dialog with its own button texts, starting in the given folder, else in
// the folder used last, else in the user's documents.
QString DialogPrompts::chooseFile(QFileDialog::AcceptMode mode, const QString& caption,
                                  const QString& folder, const QString& filter) {
    const QFileInfo asked(folder);
    // An existing directory counts as usable, and so does a path whose containing directory
    // exists. So "C:/data/x.csv" is usable when C:/data exists, even if the file does not.
    const bool usable = !folder.isEmpty() && (asked.isDir() || asked.dir().exists());
    const QString last = support::Settings::readString(kGeneral, kLastFolderKey);
    // The order is the folder asked for, then the stored last folder if it is set and still a
    // directory, then the documents folder.
    const QString start =
        usable ? folder : (last.isEmpty() || !QFileInfo(last).isDir() ? documentsFolder() : last);
    QFileDialog dialog(QApplication::activeWindow(), caption, start, filter);
    dialog.setAcceptMode(mode);
    // An open dialog accepts only an existing file, while a save dialog accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::Reject, support::qtOwnText("QPlatformTheme", "Cancel"));
    // Cancelling or an empty selection returns an empty string and leaves the stored folder
    // unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().first();
    support::Settings::writeString(kGeneral, kLastFolderKey, QFileInfo(chosen).absolutePath());
    return chosen;
}

// The open and save choosers differ only in the accept mode they pass to chooseFile.
QString DialogPrompts::chooseOpenFile(const QString& caption, const QString& folder,
                                      const QString& filter) {
    return chooseFile(QFileDialog::AcceptOpen, caption, folder, filter);
}

QString DialogPrompts::chooseSaveFile(const QString& caption, const QString& folder,
                                      const QString& filter) {
    return chooseFile(QFileDialog::AcceptSave, caption, folder, filter);
}

} // namespace app
