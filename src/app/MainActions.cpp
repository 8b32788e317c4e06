/*
 * Creates every named main-window action once, disabled, stored in a name-to-action hash and given
 * a standard style icon. It also builds the five checkable language actions in one group.
 * retranslate() sets captions and tooltips from the German source texts through translate() with
 * the MainActions context, and it checks the active language's action. The constructor calls
 * retranslate() after assigning shortcuts, so tooltips can include each key. The static name lists
 * give the order of actions on each panel and menu, and get() is how callers reach an action by
 * those names.
 */
#include "app/MainActions.h"

#include "support/Language.h"

#include <QActionGroup>
#include <QApplication>
#include <QStyle>

namespace app {
namespace {

// One row per action: its object name, the German caption and tooltip marked for translation, and
// its standard icon.
struct ActionText {
    const char* name;
    const char* caption;
    const char* hint;
    QStyle::StandardPixmap icon;
};

// German is the design language; tr() turns the texts into the active language.
const ActionText kActionTexts[] = {
    {"acShowGraph", QT_TRANSLATE_NOOP("MainActions", "Zeige Diagramm"),
     QT_TRANSLATE_NOOP("MainActions", "Zeigt ein Diagramm der ausgewählten Messung an."), QStyle::SP_FileDialogContentsView},
    {"acPrint", QT_TRANSLATE_NOOP("MainActions", "Drucken"),
     QT_TRANSLATE_NOOP("MainActions", "Druck"), QStyle::SP_FileIcon},
    {"acExport", QT_TRANSLATE_NOOP("MainActions", "Export"),
     QT_TRANSLATE_NOOP("MainActions", "Messreihe exportieren"), QStyle::SP_DialogSaveButton},
    {"acGenerateProtocol", QT_TRANSLATE_NOOP("MainActions", "Excel Protokoll"),
     QT_TRANSLATE_NOOP("MainActions", "Erzeugt ein Excel Protokoll"), QStyle::SP_FileDialogDetailedView},
    {"acEdit", QT_TRANSLATE_NOOP("MainActions", "Zusatzdaten ändern"),
     QT_TRANSLATE_NOOP("MainActions", "Zusatzdaten ändern"), QStyle::SP_FileDialogListView},
    {"acSave", QT_TRANSLATE_NOOP("MainActions", "Änderungen speichern"),
     QT_TRANSLATE_NOOP("MainActions", "Änderung speichern"), QStyle::SP_DialogSaveButton},
    {"acCancel", QT_TRANSLATE_NOOP("MainActions", "Änderungen verwerfen"),
     QT_TRANSLATE_NOOP("MainActions", "Änderung verwerfen"), QStyle::SP_DialogDiscardButton},
    {"acCopyMeasurementToClipboard", QT_TRANSLATE_NOOP("MainActions", "Messreihe kopieren"),
     QT_TRANSLATE_NOOP("MainActions", "Messreihe in die Zwischenablage kopieren"), QStyle::SP_FileLinkIcon},
    {"acExportCsv", QT_TRANSLATE_NOOP("MainActions", "CSV-Export"),
     QT_TRANSLATE_NOOP("MainActions", "Markierte Messreihen mit ihren Messwerten als CSV-Datei speichern"),
     QStyle::SP_DialogSaveButton},
    {"acMergeMeasurements", QT_TRANSLATE_NOOP("MainActions", "Messungen zusammenführen"),
     QT_TRANSLATE_NOOP("MainActions", "Markierte Messreihen zusammenführen"), QStyle::SP_ArrowDown},
    {"acDeleteMeasurement", QT_TRANSLATE_NOOP("MainActions", "Messreihe löschen"),
     QT_TRANSLATE_NOOP("MainActions", "Löscht die ausgewählte Messung"), QStyle::SP_TrashIcon},
    {"acRefresh", QT_TRANSLATE_NOOP("MainActions", "Aktualisieren"),
     QT_TRANSLATE_NOOP("MainActions", "Änderungen anderer Arbeitsplätze anzeigen"),
     QStyle::SP_BrowserReload},
    {"acDeleteMPoint", QT_TRANSLATE_NOOP("MainActions", "Messwert löschen"),
     QT_TRANSLATE_NOOP("MainActions", "Markierten Messwert löschen"), QStyle::SP_TrashIcon},
    {"acMesswertkopieren", QT_TRANSLATE_NOOP("MainActions", "Messwert kopieren"),
     QT_TRANSLATE_NOOP("MainActions", "Messwert in die Zwischenablage kopieren"), QStyle::SP_FileLinkIcon},
    {"acSendAllAutoLogs", QT_TRANSLATE_NOOP("MainActions", "Sende alle Auto Logs"),
     QT_TRANSLATE_NOOP("MainActions", "Send all auto logs"), QStyle::SP_ArrowDown},
    {"acSendLastAutoLog", QT_TRANSLATE_NOOP("MainActions", "Sende letzten Auto log"),
     QT_TRANSLATE_NOOP("MainActions", "Send last auto logs"), QStyle::SP_ArrowDown},
    {"acDeleteAllAutoLogs", QT_TRANSLATE_NOOP("MainActions", "Lösche alle Auto Logs"),
     QT_TRANSLATE_NOOP("MainActions", "Delete auto logs"), QStyle::SP_TrashIcon},
    {"acSendAllManuellLogs", QT_TRANSLATE_NOOP("MainActions", "Sende alle manuellen Logs"),
     QT_TRANSLATE_NOOP("MainActions", "Send all man logs"), QStyle::SP_ArrowDown},
    {"acSendlastmanuallog", QT_TRANSLATE_NOOP("MainActions", "Sende letzten manuellen Log"),
     QT_TRANSLATE_NOOP("MainActions", "Send last man log"), QStyle::SP_ArrowDown},
    {"acDeleteAllManuellLogs", QT_TRANSLATE_NOOP("MainActions", "Lösche alle manuellen Logs"),
     QT_TRANSLATE_NOOP("MainActions", "Delete Man Log"), QStyle::SP_TrashIcon},
    {"acImportLogFile", QT_TRANSLATE_NOOP("MainActions", "Log-Datei importieren…"),
     QT_TRANSLATE_NOOP("MainActions", "Gespeicherte Log-Datei des Messgeräts importieren"),
     QStyle::SP_DialogOpenButton},
    {"acSpeech", QT_TRANSLATE_NOOP("MainActions", "Sprache"),
     QT_TRANSLATE_NOOP("MainActions", "Sprache der Oberfläche wählen"), QStyle::SP_ComputerIcon},
    {"acSettings", QT_TRANSLATE_NOOP("MainActions", "Einstellungen"),
     QT_TRANSLATE_NOOP("MainActions", "Verbindung zum Messgerät einstellen"), QStyle::SP_DriveNetIcon},
    {"acCustomerEdit", QT_TRANSLATE_NOOP("MainActions", "Geschäftspartner"),
     QT_TRANSLATE_NOOP("MainActions", "Geschäftspartner Stammdaten"), QStyle::SP_DirHomeIcon},
    {"acPrintLayout", QT_TRANSLATE_NOOP("MainActions", "Drucklayout"),
     QT_TRANSLATE_NOOP("MainActions", "Drucklayout"), QStyle::SP_FileDialogInfoView},
    {"acSelectBranchen", QT_TRANSLATE_NOOP("MainActions", "Branche"),
     QT_TRANSLATE_NOOP("MainActions", "Branche wählen"), QStyle::SP_DirIcon},
    {"acHelp", QT_TRANSLATE_NOOP("MainActions", "Hilfe"),
     QT_TRANSLATE_NOOP("MainActions", "Hilfe"), QStyle::SP_DialogHelpButton},
    {"acInternetHelp", QT_TRANSLATE_NOOP("MainActions", "Aktuelle Hilfe im Internet"),
     QT_TRANSLATE_NOOP("MainActions", "Aktuelle Hilfe im Internet"), QStyle::SP_DialogHelpButton},
    {"acSupport", QT_TRANSLATE_NOOP("MainActions", "Support / FAQ"),
     QT_TRANSLATE_NOOP("MainActions", "Support / FAQ"), QStyle::SP_DialogHelpButton},
    {"acHomepage", QT_TRANSLATE_NOOP("MainActions", "Quillbox Website"),
     QT_TRANSLATE_NOOP("MainActions", "Quillbox Website"), QStyle::SP_DialogHelpButton},
    {"acAbout", QT_TRANSLATE_NOOP("MainActions", "Über"),
     QT_TRANSLATE_NOOP("MainActions", "Über"), QStyle::SP_MessageBoxInformation},
};

// Menu captions of the languages are the same in every language.
const struct {
    // These actions are not in kActionTexts, so retranslate() never changes their text. Their
    // order matches languageMenu().
    const char* name;
    const char* caption;
} kLanguageActions[] = {
    {"acSetLanguageToGerman", "Deutsch"}, {"acSetLanguageToEnglish", "English"},
    {"acSetToN3", "Français"},            {"acSetToN4", "Italiano"},
    {"acSetToN5", "Español"},
};

} // namespace

MainActions::MainActions(QObject* parent) : QObject(parent) {
    for (const ActionText& text : kActionTexts) {
        // declare() leaves the action disabled; the code that wires an action enables it, as
        // connectLanguageActions does for the languages.
        QAction* action = declare(QString::fromLatin1(text.name));
        action->setIcon(QApplication::style()->standardIcon(text.icon));
    }
    // A QActionGroup is exclusive by default, so checking one language unchecks the previous one.
    auto* languages = new QActionGroup(this);
    for (const auto& language : kLanguageActions) {
        QAction* action = declare(QString::fromLatin1(language.name));
        action->setText(QString::fromUtf8(language.caption));
        action->setCheckable(true);
        languages->addAction(action);
    }
    get("acHelp")->setShortcut(QKeySequence(Qt::Key_F1));
    get("acRefresh")->setShortcut(QKeySequence(Qt::Key_F5));
    get("acPrint")->setShortcut(QKeySequence::Print);
    get("acCopyMeasurementToClipboard")->setShortcut(QKeySequence::Copy);
    get("acExport")->setVisible(false);
    // Must follow the shortcut assignments, because retranslate() appends each action's key to its
    // tooltip. An action given a shortcut later would lack the key until the next retranslate().
    retranslate();
}

// Each name should be declared once. A second declare with the same name replaces the hash entry,
// while the earlier action remains a child of this object.
QAction* MainActions::declare(const QString& name) {
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setEnabled(false);
    m_byName.insert(name, action);
    return action;
}

// An unknown name triggers the assertion in debug builds and returns nullptr otherwise, so callers
// should pass names from the tables and lists in this file.
QAction* MainActions::get(const QString& name) const {
    QAction* action = m_byName.value(name);
    Q_ASSERT_X(action, "MainActions::get", qPrintable(name));
    return action;
}

// Also checks the active language's menu entry, using activeLanguage() as a 1-based index into
// languageMenu(); it must therefore be 1..5.
void MainActions::retranslate() {
    for (const ActionText& text : kActionTexts) {
        QAction* action = m_byName.value(QString::fromLatin1(text.name));
        // The context string matches the one given to QT_TRANSLATE_NOOP, so the texts are found in
        // the translation catalogue. Without a translation the German source is shown.
        action->setText(QCoreApplication::translate("MainActions", text.caption));
        // The hint names the action's key, as the desktop writes it ("Strg+P" in German).
        QString tip = QCoreApplication::translate("MainActions", text.hint);
        // Example: acRefresh gets "Änderungen anderer Arbeitsplätze anzeigen (F5)". Actions
        // without a shortcut keep only the translated hint.
        if (!action->shortcut().isEmpty())
            tip += QStringLiteral(" (%1)").arg(
                action->shortcut().toString(QKeySequence::NativeText));
        action->setToolTip(tip);
    }
    get(languageMenu().at(support::activeLanguage() - 1))->setChecked(true);
}

// Start tab names in button order. acExport is listed even though the constructor hides it.
const QStringList& MainActions::startPanel() {
    static const QStringList names{"acShowGraph", "acPrint", "acExport", "acGenerateProtocol",
                                   "acEdit", "acSave", "acCancel", "acCopyMeasurementToClipboard",
                                   "acExportCsv", "acMergeMeasurements", "acDeleteMeasurement", "acRefresh"};
    return names;
}

// Communication tab names in button order. Each must have a row in kActionTexts, or get() finds
// nothing.
const QStringList& MainActions::communicationPanel() {
    static const QStringList names{"acSendAllAutoLogs",    "acSendLastAutoLog",
                                   "acDeleteAllAutoLogs",  "acSendAllManuellLogs",
                                   "acSendlastmanuallog",  "acDeleteAllManuellLogs",
                                   "acImportLogFile"};
    return names;
}

// Extras tab names in button order. acHelp also appears in helpMenu(); both places use the same
// action object.
const QStringList& MainActions::extrasPanel() {
    static const QStringList names{"acSpeech",      "acSettings",       "acCustomerEdit",
                                   "acPrintLayout", "acSelectBranchen", "acHelp"};
    return names;
}

// Position i holds language i+1. connectLanguageActions and retranslate() both rely on this
// numbering.
const QStringList& MainActions::languageMenu() {
    static const QStringList names{"acSetLanguageToGerman", "acSetLanguageToEnglish", "acSetToN3",
                                   "acSetToN4", "acSetToN5"};
    return names;
}

// Help menu entries in order; these are the same action objects that the panels use.
const QStringList& MainActions::helpMenu() {
    static const QStringList names{"acHelp", "acInternetHelp", "acSupport", "acHomepage", "acAbout"};
    return names;
}

} // namespace app
