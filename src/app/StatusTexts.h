#pragma once

#include "comm/ReaderClient.h"
#include "import/ImportControl.h"
#include "import/ImportReport.h"

#include <QCoreApplication>
#include <QString>

namespace app {

// The status bar's words in the active language: the instrument connection, a running import
// and what a transfer or an import did. The status bar, the progress dialog and the window
// take them from here, so each says the same of one import report.
class StatusTexts {
    Q_DECLARE_TR_FUNCTIONS(app::StatusTexts)
public:
    static QString connectionState(const comm::ReaderState& state);
    // What a transfer or request brought (importer::summaryText); said also when nothing
    // arrived. `failure` is what went wrong with the transfer or why the connection last
    // failed (empty when nothing did).
    static QString transferSummary(const importer::ImportReport& report, const QString& failure);
    // What an import of saved files or of a transfer did, once it has ended.
    static QString importSummary(const importer::ImportReport& report);
    static QString importRunning();
    static QString importProgress(const importer::ImportProgress& progress);
    static QString importCancelling();
    static QString aggregateProgress(int done, int total);
    static QString commandNotSent();
    static QString noDatabase();
};

} // namespace app
