/*
 * Connects the template file dialogs, the print preview and the designer around one shared
 * template and its file name. printReport loads the chosen template into this shared state, and
 * designReportLayout opens the designer on a copy and then takes the designer's result back. Both
 * read the series' datasets fresh on every call, so each run sees the current database.
 */
#include "report/ui/ReportPrinting.h"

#include "report/SeriesDatasets.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreview.h"
#include "support/Error.h"
#include "support/Folders.h"
#include "support/Language.h"
#include "support/UserPrompts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

namespace report {

// Parented to the window, so it is destroyed together with it.
ReportPrinting::ReportPrinting(QWidget* window) : QObject(window), m_window(window) {}

QString ReportPrinting::templateFilter() {
    // Lists three capitalisations because file name matching can be case-sensitive on some
    // systems.
    return QCoreApplication::translate("report::ReportPrinting", "Druckvorlagen") +
           QStringLiteral(" (*.FR3 *.fr3 *.Fr3)");
}

QString ReportPrinting::templateFolder(const QString& lastFile) {
    const QString shipped = support::Folders::programDir() + QStringLiteral("/templates");
    const QString lastFolder = QFileInfo(lastFile).absolutePath();
    // The shipped templates of the interface language, also after a shipped template of another.
    if (lastFile.isEmpty() || QFileInfo(lastFolder).path() == QFileInfo(shipped).absoluteFilePath())
        return shipped + '/' + support::languageSuffix(support::activeLanguage()).mid(1);
    return lastFolder;
}

void ReportPrinting::printReport(data::DataModule* dataModule, int measurementId) {
    const QString file = support::prompts().chooseOpenFile(
        tr("Druckvorlage öffnen"), templateFolder(m_fileName), templateFilter());
    if (file.isEmpty())
        return;
    try {
        report::SeriesDatasets datasets;
        if (dataModule)
            datasets.load(*dataModule, measurementId);
        // The shared template is replaced only once loading succeeds. A read failure leaves the
        // previous template and file name in place.
        m_report = report::ReportTemplate::load(file);
        m_fileName = file;
        // exec() blocks until the preview closes, so the prepared report only has to live in this
        // scope.
        ReportPreviewDialog preview(report::prepareReport(m_report, datasets.all()), m_window);
        preview.exec();
    } catch (const support::Error& error) {
        support::prompts().message(tr("Drucken"), error.text(), support::UserPrompts::Icon::Error);
    }
}

void ReportPrinting::designReportLayout(data::DataModule* dataModule, int measurementId) {
    report::SeriesDatasets datasets;
    if (dataModule)
        datasets.load(*dataModule, measurementId);
    // The designer works on its own copy, so its edits only return through the assignment after
    // exec().
    ReportDesigner designer(m_report, m_fileName, datasets, m_window);
    designer.exec();
    // The designer works on the shared report: its changes stay, saved or not.
    m_report = designer.report();
    m_fileName = designer.fileName();
}

} // namespace report
