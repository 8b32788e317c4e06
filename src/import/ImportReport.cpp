/*
 * Counts and words of an import's report: the counts pick records by outcome, and complete,
 * summary and describe build on them, so what counts as refused or unread reaches every summary
 * line and the headless run's exit code.
 */
#include "import/ImportReport.h"

#include <QStringList>

#include <algorithm>

namespace importer {

// A series refused for itself; Cancelled and Error come from how the import ended and count as not
// stored instead.
bool ImportReport::Series::refused() const {
    return outcome == Outcome::Duplicate || outcome == Outcome::ReadingRefused ||
           outcome == Outcome::NoReadings;
}

int ImportReport::count(Outcome outcome) const {
    return int(std::count_if(series.cbegin(), series.cend(),
                             [outcome](const Series& s) { return s.outcome == outcome; }));
}

int ImportReport::refusedCount() const {
    return int(std::count_if(series.cbegin(), series.cend(),
                             [](const Series& s) { return s.refused(); }));
}

int ImportReport::notStoredCount() const {
    return count(Outcome::Cancelled) + count(Outcome::Error);
}

// Only stored series count, so readings recorded on a series that was not stored are never added.
int ImportReport::refusedReadingCount() const {
    int count = 0;
    for (const Series& s : series)
        if (s.stored())
            count += int(s.refusedReadings.size());
    return count;
}

// Only a cancel or an error leaves series unread: the rest of the announced count, never below
// zero. Example: 10 announced, 4 recorded, cancelled gives 6, so receivedCount is 10.
int ImportReport::unreadCount() const {
    if (!cancelled && !failed())
        return 0;
    return std::max(0, seriesInText - int(series.size()));
}

// An empty report is never complete, and a cancelled or failed import is not complete even when
// every recorded series was stored.
bool ImportReport::complete() const {
    return !series.isEmpty() && !cancelled && !failed() &&
           std::all_of(series.cbegin(), series.cend(), [](const Series& s) {
               return s.outcome == Outcome::Stored || s.outcome == Outcome::Duplicate;
           });
}

// Error, and any value outside the listed cases, reaches the last return.
QString ImportReport::outcomeText(Outcome outcome) {
    switch (outcome) {
    case Outcome::Stored:
        return QStringLiteral("stored");
    case Outcome::Duplicate:
        return QStringLiteral("refused: duplicate");
    case Outcome::ReadingRefused:
        return QStringLiteral("refused: reading refused");
    case Outcome::NoReadings:
        return QStringLiteral("refused: no readings");
    case Outcome::Cancelled:
        return QStringLiteral("not stored: cancelled");
    case Outcome::Error:
        break;
    }
    return QStringLiteral("not stored: error");
}

QString ImportReport::describe(const Series& series) {
    const auto time = [](const QDateTime& t) {
        return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    // The id is added only for a stored series; the end time is written whenever the start is
    // valid.
    QString line = outcomeText(series.outcome);
    if (series.stored())
        line += u' ' + QString::number(series.measurementId);
    if (series.start.isValid()) // a header that could not be read has no times
        line += u' ' + time(series.start) + QStringLiteral(" - ") + time(series.end);
    if (!series.sensor.isEmpty())
        line += u' ' + series.sensor;
    if (!series.serialNumber.isEmpty())
        line += QStringLiteral(" SN ") + series.serialNumber;
    if (!series.caption.isEmpty())
        line += QStringLiteral(" \"") + series.caption + u'"';
    if (!series.refusal.isEmpty())
        line += QStringLiteral(" (") + series.refusal.simplified() + u')'; // on one line
    return line;
}

QString ImportReport::summary() const {
    QString text = QStringLiteral("%1 series received, %2 stored, %3 refused")
                       .arg(receivedCount())
                       .arg(storedCount())
                       .arg(refusedCount());
    QStringList reasons;
    // mid(9) cuts the nine characters of "refused: ", so "refused: duplicate" becomes "duplicate";
    // each reason appears only when its count is not zero.
    for (const Outcome outcome :
         {Outcome::Duplicate, Outcome::ReadingRefused, Outcome::NoReadings}) {
        if (const int n = count(outcome))
            reasons << QStringLiteral("%1 %2").arg(n).arg(outcomeText(outcome).mid(9));
    }
    if (!reasons.isEmpty())
        text += QStringLiteral(" (") + reasons.join(QStringLiteral(", ")) + u')';
    if (const int n = notStoredCount())
        text += QStringLiteral(", %1 not stored").arg(n);
    if (const int n = refusedReadingCount())
        text += QStringLiteral("; %1 %2 refused").arg(n).arg(n == 1 ? "reading" : "readings");
    if (const int n = unreadCount())
        text += QStringLiteral(", %1 not read").arg(n);
    // A cancel is told in preference to an error, since it is checked first.
    if (cancelled)
        text += QStringLiteral(": the import was cancelled");
    else if (failed())
        text += QStringLiteral(": the import ended with an error: ") + error.simplified();
    return text;
}

} // namespace importer
