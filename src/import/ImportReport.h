#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace importer {

// What one import did: one record per series it met, in the order of the text, and what
// ended it. A series is recorded as stored only once its commit has succeeded. The window's
// summary, the progress dialog, `--import` and the event log all say what this says.
struct ImportReport {
    // What became of one series.
    enum class Outcome {
        Stored,         // committed
        Duplicate,      // refused: already stored
        ReadingRefused, // refused: the database refused one of its readings
        NoReadings,     // refused: its header had no reading
        Cancelled,      // not stored: the import was cancelled while it was read
        Error,          // not stored: an error ended the import before its commit, or another
                        // workstation held the same log past the lock time-out
    };

    struct Series {
        Outcome outcome = Outcome::Stored;
        int measurementId = 0; // the stored series' id; 0 when not stored
        QString serialNumber;
        QString caption; // CAPTION1
        QDateTime start;
        QDateTime end;
        QString sensor;
        QString refusal; // why it was not stored; empty when stored or a duplicate
        QStringList refusedReadings; // readings left out of a stored series, each with its reason

        bool stored() const { return outcome == Outcome::Stored; }
        // Refused for itself (a duplicate, a reading, no readings), not for how the import ended.
        bool refused() const;
    };

    bool imported = false; // false: the text was too short to be looked at
    bool json = false;
    QString error; // what ended the import; empty when it ran to its end or was cancelled
    bool cancelled = false; // ended at a series boundary on request
    int seriesInText = 0;   // the series the text announces (header lines, JSON elements)
    QList<Series> series;

    bool failed() const { return !error.isEmpty(); }
    int count(Outcome outcome) const;
    int storedCount() const { return count(Outcome::Stored); }
    int refusedCount() const;   // duplicates, refused readings, no readings
    int notStoredCount() const; // cancelled and error
    // Readings left out of the stored series (refusedReadings).
    int refusedReadingCount() const;
    // Series of the text never reached because a cancel or an error ended the import.
    int unreadCount() const;
    int receivedCount() const { return int(series.size()) + unreadCount(); }
    // Every series of the text stored or refused as already stored, and at least one series.
    bool complete() const;

    // The outcome in the words of `--import` and the event log: "stored", "refused: duplicate",
    // "refused: reading refused", "refused: no readings", "not stored: cancelled",
    // "not stored: error".
    static QString outcomeText(Outcome outcome);
    // One line for the event log and `--import`: outcome, id, times, serial number, caption,
    // sensor and reason.
    static QString describe(const Series& series);
    // The whole import in one line (English, for the event log and `--import`).
    QString summary() const;
};

} // namespace importer
