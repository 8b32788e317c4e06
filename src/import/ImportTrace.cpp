/*
 * Debug tracing of the import under one event log mask, checked by tracing and written by trace.
 */
#include "import/ImportTrace.h"

#include "support/EventLog.h"

namespace importer {

namespace {
constexpr int kTraceMask = 255;
}

bool tracing() {
    return support::EventLog::maskPasses(support::getEventLog().debugLevel(), kTraceMask);
}

void trace(const QString& text) {
    support::writeDebugLog(kTraceMask, text);
}

QString fieldsTrace(const QString& label, const QStringList& fields) {
    QString text = label;
    for (const QString& field : fields)
        text += field + QStringLiteral("\r\n");
    return text;
}

} // namespace importer
