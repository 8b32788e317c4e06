/*
 * Builds the translated texts shown after an import from an ImportReport: summaryText gives the
 * counts and how the import ended, refusedSeriesText and refusedReadingsText list series through
 * seriesList, and endMessage joins the error, those lists and, after an error, the summary. Each
 * source text is German, passed through tr with a count wherever it holds %n.
 */
#include "import/ImportSummary.h"

#include "support/Language.h"
#include "support/RegionalFormat.h"

#include <QCoreApplication>
#include <QStringList>

namespace importer {
namespace {

// Looks the text up in the context "importer::ImportSummary"; n picks the plural form for %n, and
// -1 means no count.
QString tr(const char* text, int n = -1) {
    return QCoreApplication::translate("importer::ImportSummary", text, nullptr, n);
}

using Outcome = ImportReport::Outcome;

// Only refused outcomes have a reason here; the others give an empty text.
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

// The series `isListed` picks, each named with what `reasonOf` tells of it, under the
// heading lines; at most kListedSeries of them. Empty when it picks none.
template <typename Pick, typename Reason>
QString seriesList(QStringList lines, const ImportReport& report, Pick isListed, Reason reasonOf) {
    int listed = 0;
    for (const ImportReport::Series& series : report.series) {
        // listed counts every picked series, but only the first kListedSeries add a line; with 23
        // picked, 20 lines are listed and one more line tells of 3 more.
        if (isListed(series) && listed++ < kListedSeries)
            lines << support::seriesNamed(series.serialNumber, series.caption, series.start) +
                         QStringLiteral(": ") + reasonOf(series);
    }
    // Returning empty here drops the heading lines too, so callers can test the result for
    // emptiness.
    if (listed == 0)
        return {};
    if (listed > kListedSeries)
        lines << tr("… und %1 weitere").arg(listed - kListedSeries);
    return lines.join(u'\n');
}

} // namespace

QString summaryText(const ImportReport& report) {
    // Each count with its own singular or plural form.
    QString text;
    // receivedCount includes unread series, so a cancel before the first series still reports the
    // announced ones as received.
    if (report.receivedCount() == 0) {
        text = tr("keine Messreihe empfangen");
    } else {
        text = tr("%n Messreihen empfangen", report.receivedCount()) +
               tr(", %n gespeichert", report.storedCount()) +
               tr(", %n abgelehnt", report.refusedCount());
        QStringList reasons;
        if (const int n = report.count(Outcome::Duplicate))
            reasons << tr("%n schon vorhanden", n);
        if (const int n = report.count(Outcome::ReadingRefused))
            reasons << tr("%n mit abgelehntem Messwert", n);
        if (const int n = report.count(Outcome::NoReadings))
            reasons << tr("%n ohne Messwerte", n);
        if (!reasons.isEmpty())
            text += QStringLiteral(" (") + reasons.join(QStringLiteral(", ")) + u')';
        if (const int n = report.notStoredCount())
            text += QStringLiteral(", ") + tr("%n nicht gespeichert", n);
        if (const int n = report.refusedReadingCount())
            text += QStringLiteral("; ") + tr("%n Messwerte abgelehnt", n);
    }
    QString ending;
    if (report.cancelled)
        ending = tr("Import abgebrochen");
    else if (report.failed())
        ending = tr("Import durch Fehler beendet: %1").arg(report.error.simplified());
    // unreadCount is nonzero only after a cancel or an error, so this comma always follows an
    // ending already set.
    if (const int n = report.unreadCount())
        ending += QStringLiteral(", ") + tr("%n nicht gelesen", n);
    if (!ending.isEmpty())
        text += QStringLiteral(" – ") + ending;
    return text;
}

QString refusedSeriesText(const ImportReport& report) {
    // Without an error that ended the import, a series not stored for an error was held by
    // another workstation: it is told with the refused ones.
    const auto isListed = [&report](const ImportReport::Series& series) {
        return series.refused() || (series.outcome == Outcome::Error && !report.failed());
    };
    const auto reasonOf = [](const ImportReport::Series& series) {
        // A series ended by an error carries its own refusal text; the others take their outcome's
        // fixed reason.
        return series.outcome == Outcome::Error ? series.refusal.simplified()
                                                : reasonText(series.outcome);
    };
    QStringList heading;
    // The extra heading line appears when any series is a duplicate, even one beyond the listed
    // limit.
    if (report.count(Outcome::Duplicate) > 0)
        heading << support::namedString(QStringLiteral("strcomessunghere"));
    heading << tr("Abgelehnte Messreihen:");
    return seriesList(heading, report, isListed, reasonOf);
}

QString refusedReadingsText(const ImportReport& report) {
    const auto isListed = [](const ImportReport::Series& series) {
        return series.stored() && !series.refusedReadings.isEmpty();
    };
    const auto reasonOf = [](const ImportReport::Series& series) {
        QString reason = series.refusedReadings.first().simplified();
        // more counts the readings after the first; with a single reading it is 0 and the suffix
        // is left out.
        if (const int more = int(series.refusedReadings.size()) - 1)
            reason += u' ' + tr("(und %n weitere)", more);
        return reason;
    };
    return seriesList({tr("Abgelehnte Messwerte:")}, report, isListed, reasonOf);
}

QString endMessage(const ImportReport& report) {
    QStringList parts;
    // Only after an error does the message carry the error and the summary; otherwise it holds
    // just the lists, and is empty when both are.
    if (report.failed())
        parts << tr("Der Import wurde durch einen Fehler beendet: %1").arg(report.error) + u'\n' +
                     summaryText(report);
    if (const QString refused = refusedSeriesText(report); !refused.isEmpty())
        parts << refused;
    if (const QString refused = refusedReadingsText(report); !refused.isEmpty())
        parts << refused;
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace importer
