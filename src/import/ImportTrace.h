#pragma once

#include <QString>
#include <QStringList>

namespace importer {

// The import's trace lines go to the event log at debug mask 255; callers test tracing()
// first so that an import without tracing builds none of them.
bool tracing();
void trace(const QString& text);
// The label directly followed by every field, each followed by CR LF.
QString fieldsTrace(const QString& label, const QStringList& fields);

} // namespace importer
