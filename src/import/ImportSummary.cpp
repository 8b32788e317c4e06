#include "import/ImportSummary.h"

#include "support/Language.h"
#include "support/RegionalFormat.h"

#include <QCoreApplication>
#include <QStringList>

namespace importer {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("importer::ImportSummary", text);
}

using Outcome = ImportReport::Outcome;

QString reasonText(Outcome outcome) {
    switch (outcome) {
    case Outcome::Duplicate:
        return tr("schon vorhanden");
    case Outcome::ReadingRefused:
        return tr("Messwert abgelehnt");
    case Outcome::NoReadings:
        return tr("keine Messwerte");
    default:
        return {};
    }
}

} // namespace

QString summaryText(const ImportReport& report) {
    QString text;
    if (report.receivedCount() == 0) {
        text = tr("keine Messreihe empfangen");
    } else {
        text = tr("%1 Messreihen empfangen, %2 gespeichert, %3 abgelehnt")
                   .arg(report.receivedCount())
                   .arg(report.storedCount())
                   .arg(report.refusedCount());
        QStringList reasons;
        if (const int n = report.count(Outcome::Duplicate))
            reasons << tr("%1 schon vorhanden").arg(n);
        if (const int n = report.count(Outcome::ReadingRefused))
            reasons << tr("%1 mit abgelehntem Messwert").arg(n);
        if (const int n = report.count(Outcome::NoReadings))
            reasons << tr("%1 ohne Messwerte").arg(n);
        if (!reasons.isEmpty())
            text += QStringLiteral(" (") + reasons.join(QStringLiteral(", ")) + u')';
        if (const int n = report.notStoredCount())
            text += QStringLiteral(", ") + tr("%1 nicht gespeichert").arg(n);
    }
    QString ending;
    if (report.cancelled)
        ending = tr("Import abgebrochen");
    else if (report.failed())
        ending = tr("Import durch Fehler beendet: %1").arg(report.error.simplified());
    if (const int n = report.unreadCount())
        ending += QStringLiteral(", ") + tr("%1 nicht gelesen").arg(n);
    if (!ending.isEmpty())
        text += QStringLiteral(" – ") + ending;
    return text;
}

QString refusedSeriesText(const ImportReport& report) {
    QStringList lines;
    if (report.count(Outcome::Duplicate) > 0)
        lines << support::namedString(QStringLiteral("strcomessunghere"));
    lines << tr("Abgelehnte Messreihen (Seriennummer, Bezeichnung, Beginn):");
    int listed = 0;
    for (const ImportReport::Series& series : report.series) {
        if (!series.refused())
            continue;
        if (listed++ == kListedSeries)
            continue;
        lines << QStringLiteral("%1, %2, %3: %4")
                     .arg(series.serialNumber.isEmpty() ? QStringLiteral("–") : series.serialNumber,
                          series.caption.isEmpty() ? QStringLiteral("–") : series.caption,
                          support::formatDateTime(series.start), reasonText(series.outcome));
    }
    if (listed == 0)
        return {};
    if (listed > kListedSeries)
        lines << tr("… und %1 weitere").arg(listed - kListedSeries);
    return lines.join(u'\n');
}

QString endMessage(const ImportReport& report) {
    QStringList parts;
    if (report.failed())
        parts << tr("Der Import wurde durch einen Fehler beendet: %1").arg(report.error) + u'\n' +
                     summaryText(report);
    if (const QString refused = refusedSeriesText(report); !refused.isEmpty())
        parts << refused;
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace importer
