#pragma once

#include "import/ImportReport.h"

#include <QString>

namespace importer {

// What an import did, in the active interface language, from its report: the words of the
// status bar and the one message at the end of an import.

// Received, stored and refused series with each reason's count, the series not stored, the
// readings left out of stored series, the series not read after a cancel or an error, and
// how the import ended; "no series received" when the
// text held none.
QString summaryText(const ImportReport& report);

// The refused series, each named by serial number, caption and start (strcoduplicateseries)
// with its reason, under the duplicate message when one of them was already stored; at most
// kListedSeries of them. A series another workstation held past the lock time-out is among them.
QString refusedSeriesText(const ImportReport& report);
inline constexpr int kListedSeries = 20;

// The stored series that readings were left out of, each named as above with the first
// reading's reason and how many more there were; at most kListedSeries of them.
QString refusedReadingsText(const ImportReport& report);

// The message at the end of an import: the error that ended it, the refused series, each
// with serial number, caption, start and reason, and the series readings were left out of.
// Empty when there is nothing to tell.
QString endMessage(const ImportReport& report);

} // namespace importer
