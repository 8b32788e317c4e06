#pragma once

#include "comm/ReaderClient.h"
#include "import/ImportReport.h"

#include <QString>

namespace app {

// The status bar's words, in the active language, for the instrument connection and for what
// a transfer brought.
QString connectionStateText(const comm::ReaderState& state);
// What a transfer or request brought (importer::summaryText); said also when nothing arrived. `failure` is what went wrong with the transfer
// or why the connection last failed (empty when nothing did).
QString transferSummaryText(const importer::ImportReport& report, const QString& failure);
QString commandNotSentText();
QString noDatabaseText();

} // namespace app
