#pragma once

#include "report/ReportTemplate.h"

#include <QObject>

class QWidget;

namespace data {
class DataModule;
}

namespace report {

// Printing a series through a report template and designing templates. One report object is
// shared by both: it keeps the template loaded last, so the designer opens on the template
// printed last (or on an empty report with the default page).
class ReportPrinting : public QObject {
    Q_OBJECT
public:
    explicit ReportPrinting(QWidget* window);

    // Asks for a template file, reads the series' data, loads the template and shows the
    // finished report in the preview until the user closes it. Cancelling the file choice does
    // nothing; a template that cannot be read or names unknown fields is reported. Without a
    // data module (no database) or a series (id 0) the datasets are empty.
    void printReport(data::DataModule* dataModule, int measurementId);
    // Opens the designer modally on the current report with the series' data on offer.
    void designReportLayout(data::DataModule* dataModule, int measurementId);

    const report::ReportTemplate& report() const { return m_report; }
    const QString& fileName() const { return m_fileName; }

    // Filter of the template file dialogs.
    static QString templateFilter();
    // The folder the template dialogs start in: the last template's, else (and after a shipped
    // template) the shipped templates of the interface language, templates/<suffix> ("ger", ...).
    static QString templateFolder(const QString& lastFile);

private:
    QWidget* m_window;
    report::ReportTemplate m_report;
    QString m_fileName;
};

} // namespace report
