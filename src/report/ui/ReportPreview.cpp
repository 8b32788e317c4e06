/*
 * Shows a prepared report in Qt's print preview and adds export to PDF and PNG. The constructor
 * sets the printer to the report's own paper and orientation with no margins. It connects
 * paintPages to paintRequested, and Qt calls that again whenever the preview refreshes or the user
 * prints. The two export actions go into the preview's own tool bar. Each export asks for a file,
 * adds the extension when the user typed none, and shows any support::Error in a message box
 * instead of letting it escape the slot.
 */
#include "report/ui/ReportPreview.h"

#include "report/ReportPainter.h"
#include "support/Error.h"
#include "support/Folders.h"
#include "support/UserPrompts.h"

#include <QAction>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QToolBar>

namespace report {
namespace {

// The name with the extension added when the user typed none.
QString withSuffix(const QString& fileName, const QString& suffix) {
    // Any existing extension is kept as typed, so "report" becomes "report.pdf" while "q1.final"
    // stays unchanged.
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + '.' + suffix : fileName;
}

QString documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

ReportPreviewDialog::ReportPreviewDialog(report::PreparedReport prepared, QWidget* parent)
    : QPrintPreviewDialog(parent), m_prepared(std::move(prepared)) {
    setObjectName("ReportPreview");
    setWindowTitle(tr("Druckvorschau"));
    // Full-page mode with zero margins puts the painter's origin at the paper's corner, so report
    // coordinates are not shifted by printer margins.
    printer()->setFullPage(true);
    printer()->setPageLayout(QPageLayout(QPageSize(m_prepared.page.paper),
                                         m_prepared.page.orientation, QMarginsF(0, 0, 0, 0)));
    // Without this connection the preview stays blank and printing produces empty pages.
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreviewDialog::paintPages);

    // If the dialog has no tool bar child, the export actions are simply not offered.
    if (auto* toolbar = findChild<QToolBar*>()) {
        toolbar->addSeparator();
        QAction* pdf =
            toolbar->addAction(QStringLiteral("PDF"), this, &ReportPreviewDialog::exportToPdf);
        pdf->setObjectName("acExportPdf");
        pdf->setToolTip(tr("Als PDF-Datei exportieren"));
        QAction* png =
            toolbar->addAction(QStringLiteral("PNG"), this, &ReportPreviewDialog::exportToPng);
        png->setObjectName("acExportPng");
        png->setToolTip(tr("Jede Seite als PNG-Bild exportieren"));
    }
}

void ReportPreviewDialog::paintPages(QPrinter* printer) const {
    QPainter painter(printer);
    // The size comes in device pixels, so the target rectangle matches the painter's coordinates
    // for both the screen preview and a real printer.
    const QRectF available = printer->paperRect(QPrinter::DevicePixel);
    const QSizeF paper = m_prepared.page.paperSize();
    // Keep the report's proportions on whatever paper the printer has now.
    const QSizeF fitted = paper.scaled(available.size(), Qt::KeepAspectRatio);
    // Anchored at the top-left corner rather than centred, so any leftover space falls to the
    // right or bottom.
    const QRectF target(QPointF(0, 0), fitted);
    for (int page = 0; page < m_prepared.pages.size(); ++page) {
        // A new page is started only between pages. A report with no pages paints nothing and adds
        // no page.
        if (page > 0)
            printer->newPage();
        report::paintPage(painter, m_prepared, page, target);
    }
}

void ReportPreviewDialog::exportToPdf() {
    const QString chosen = support::prompts().chooseSaveFile(
        tr("Als PDF exportieren"), documentsFolder(), QStringLiteral("PDF (*.pdf)"));
    // An empty name means the user cancelled the file dialog.
    if (chosen.isEmpty())
        return;
    try {
        report::exportPdf(m_prepared, withSuffix(chosen, "pdf"));
    } catch (const support::Error& error) {
        support::prompts().message(windowTitle(), error.text(), support::UserPrompts::Icon::Error);
    }
}

void ReportPreviewDialog::exportToPng() {
    const QString chosen = support::prompts().chooseSaveFile(
        tr("Seiten als PNG exportieren"), documentsFolder(), tr("PNG-Bilder (*.png)"));
    if (chosen.isEmpty())
        return;
    try {
        report::exportPng(m_prepared, withSuffix(chosen, "png"), 200);
    } catch (const support::Error& error) {
        support::prompts().message(windowTitle(), error.text(), support::UserPrompts::Icon::Error);
    }
}

} // namespace report
