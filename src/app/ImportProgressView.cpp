/*
 * Shows a background import's progress in a status-bar label and in a non-modal progress dialog
 * made anew for each import. started opens the dialog, progressed updates both texts and the bar,
 * and finished closes the dialog. finished also sets the summary text and shows at most one end
 * message. Cancelling the dialog asks the import to stop. Because the label is the parent, this
 * object is destroyed with the label, and the import it references must live at least as long.
 */
#include "app/ImportProgressView.h"

#include "app/StatusTexts.h"
#include "import/BackgroundImport.h"
#include "import/ImportSummary.h"
#include "support/UserPrompts.h"

#include <QLabel>
#include <QProgressDialog>

#include <algorithm>
#include <climits>

namespace app {

ImportProgressView::ImportProgressView(importer::BackgroundImport& imports, QLabel* label,
                                       QWidget* dialogParent)
    : QObject(label), m_imports(imports), m_label(label), m_dialogParent(dialogParent) {
    connect(&imports, &importer::BackgroundImport::started, this, &ImportProgressView::onStarted);
    connect(&imports, &importer::BackgroundImport::progressed, this,
            &ImportProgressView::onProgressed);
    connect(&imports, &importer::BackgroundImport::finished, this,
            &ImportProgressView::onFinished);
}

ImportProgressView::~ImportProgressView() {
    closeDialog();
}

void ImportProgressView::onStarted() {
    // A dialog left over from an earlier import is removed before the new one is made.
    closeDialog();
    m_label->setText(StatusTexts::importRunning());
    // The bar counts in thousandths, so that a million readings fit its int range.
    m_dialog = new QProgressDialog(tr("Messreihen werden importiert…"), tr("Abbrechen"), 0, 1000,
                                   m_dialogParent);
    m_dialog->setObjectName(QStringLiteral("ImportProgress"));
    m_dialog->setWindowTitle(tr("Import"));
    m_dialog->setWindowModality(Qt::NonModal); // the browser stays usable meanwhile
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    // Only an import still running after the delay shows the dialog, so short imports show none.
    m_dialog->setMinimumDuration(kDialogDelayMs);
    m_dialog->setValue(0); // the delay counts from here
    connect(m_dialog, &QProgressDialog::canceled, this, [this] {
        m_imports.cancel();
        m_label->setText(StatusTexts::importCancelling());
    });
}

void ImportProgressView::onProgressed(const importer::ImportProgress& progress) {
    // After a cancel, later progress does not overwrite the "cancelling" text.
    if (!m_dialog || m_dialog->wasCanceled())
        return;
    const QString text = StatusTexts::importProgress(progress);
    m_label->setText(text);
    m_dialog->setLabelText(text);
    // The total is clamped to 1, so an unknown total of 0 cannot divide by zero.
    const qint64 total = std::max<qint64>(progress.readingsTotal, 1);
    // The product is formed in qint64 before dividing. For example, 3 of 7 readings gives 3000 / 7
    // = 428, and done beyond total is capped at 1000.
    m_dialog->setValue(int(std::min<qint64>(progress.readingsDone * 1000 / total, 1000)));
}

void ImportProgressView::onFinished(const importer::ImportReport& report,
                                    importer::BackgroundImport::Origin origin) {
    closeDialog();
    // A transfer's summary is the status bar's first panel; it is not told twice.
    if (origin == importer::BackgroundImport::Origin::Transfer)
        m_label->clear();
    else
        m_label->setText(StatusTexts::importSummary(report));
    // One message for the whole import, after it: the refused series and what ended it.
    if (const QString message = importer::endMessage(report); !message.isEmpty())
        support::prompts().message(QString(), message,
                                   report.failed() ? support::UserPrompts::Icon::Error
                                                   : support::UserPrompts::Icon::Warning);
}

void ImportProgressView::closeDialog() {
    // Deleting a null pointer does nothing, so this may run with no dialog open, as in the
    // destructor.
    delete m_dialog;
    m_dialog = nullptr;
}

} // namespace app
