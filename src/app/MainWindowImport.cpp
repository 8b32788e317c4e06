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

QString memoText(const QString& asl) {
    if (asl.size() <= kMemoLimit)
        return asl;
    return asl.left(kMemoLimit) + QStringLiteral("\n[…]");
}

} // namespace

void TForm1::wireImport() {
    connect(action("acImportLogFile"), &QAction::triggered, this, &TForm1::acImportLogFileExecute);
}

importer::ImportReport TForm1::importReceivedText(const QString& asl) {
    // The browser stays hidden while the import appends rows.
    gridArea()->hide();
    memo()->setPlainText(memoText(asl));
    importer::ImportReport report;
    if (m_import) {
        report = m_import->importText(asl);
        try {
            setBrancheFromSensor(m_import->refreshAfterImport());
        } catch (const std::exception& e) {
            support::writeLog(QString::fromUtf8(e.what()));
        }
    }
    gridArea()->show();
    gridArea()->repaint();
    return report;
}

void TForm1::acImportLogFileExecute() {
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
