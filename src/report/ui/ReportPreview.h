#pragma once

#include "report/ReportLayout.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace report {

// The print preview of a prepared report: page navigation, zoom, page setup and printing from
// Qt's preview, plus export to PDF and to one PNG per page. The printer starts on the report's
// paper; pages are scaled to fit when the user picks another paper.
class ReportPreviewDialog : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(report::PreparedReport prepared, QWidget* parent = nullptr);

    const report::PreparedReport& prepared() const { return m_prepared; }

    // Ask for a file name and write the report there; failures are shown to the user.
    void exportToPdf();
    void exportToPng();

private:
    void paintPages(QPrinter* printer) const;

    report::PreparedReport m_prepared;
};

} // namespace report
