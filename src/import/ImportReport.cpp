#include "import/ImportReport.h"

#include "support/Language.h"
#include "support/RegionalFormat.h"

#include <QStringList>

#include <algorithm>

namespace importer {

int ImportReport::storedCount() const {
    return int(std::count_if(series.cbegin(), series.cend(),
                             [](const Series& s) { return s.measurementId != 0; }));
}

int ImportReport::refusedCount() const {
    return int(series.size()) - storedCount();
}

QString ImportReport::duplicateMessage() const {
    const auto orDash = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("\u2013") : text;
    };
    QStringList lines;
    for (const Series& s : series)
        if (s.measurementId == 0 && s.refusal.isEmpty())
            lines << support::namedString(QStringLiteral("strcoduplicateseries"))
                         .arg(orDash(s.serialNumber), orDash(s.caption),
                              support::formatDateTime(s.start));
    if (lines.isEmpty())
        return {};
    return support::namedString(QStringLiteral("strcomessunghere")) + QStringLiteral("\n\n") +
           lines.join(u'\n');
}

} // namespace importer
