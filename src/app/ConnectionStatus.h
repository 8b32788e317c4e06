#pragma once

#include "comm/ReaderClient.h"
#include "import/ImportReport.h"

#include <QString>

namespace app {

// The status bar's words, in the active language, for the instrument connection and for what
// a transfer brought.
QString connectionStateText(const comm::ReaderState& state);
// How many series a transfer or request brought, how many were stored and how many refused as
// already stored; said also when nothing arrived. `failure` is why the connection last failed
// (empty when it did not).
QString transferSummaryText(const importer::ImportReport& report, const QString& failure);
QString commandNotSentText();
QString noDatabaseText();

} // namespace app
