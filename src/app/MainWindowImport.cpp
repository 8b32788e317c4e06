// The main window's side of the import: the hand-over of received text, the refresh after it
// and the import of a saved log file.
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "data/DataModule.h"
#include "import/HeadlessImport.h"
#include "import/MeasurementImport.h"
#include "support/Error.h"
#include "support/EventLog.h"
#include "support/UserPrompts.h"

#include <QPlainTextEdit>

namespace app {
namespace {

// The raw text pane shows at most this much of a transfer; the import reads all of it.
constexpr qsizetype kMemoLimit = 1024 * 1024;

QString memoText(const QString& text) {
    if (text.size() <= kMemoLimit)
        return text;
    return text.left(kMemoLimit) + QStringLiteral("\n[…]");
}

} // namespace

void MainWindow::wireImport() {
    connect(action("acImportLogFile"), &QAction::triggered, this, &MainWindow::importLogFile);
}

importer::ImportReport MainWindow::importReceivedText(const QString& text) {
    // The browser stays laid out, also behind a message of the import (a duplicate series): it
    // changes only in the refresh after the import.
    memo()->setPlainText(memoText(text));
    importer::ImportReport report;
    if (m_import) {
        report = m_import->importText(text);
        try {
            setProfileFromSensor(m_import->refreshAfterImport());
        } catch (const std::exception& e) {
            support::writeLog(QString::fromUtf8(e.what()));
        }
    }
    return report;
}

void MainWindow::importLogFile() {
    const QString path = support::prompts().chooseOpenFile(
        tr("Log-Datei importieren"), QString(),
        tr("Log-Dateien (*.txt *.log *.json)") + QStringLiteral(";;") + tr("Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    QString text;
    try {
        text = importer::readLogFile(path);
    } catch (const support::Error& e) {
        support::writeLog(e.text());
        support::prompts().message(QString(),
                                   tr("Die Datei %1 kann nicht gelesen werden.").arg(path),
                                   support::UserPrompts::Icon::Error);
        return;
    }
    importReceivedText(text);
}

} // namespace app
