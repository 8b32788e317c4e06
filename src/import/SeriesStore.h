#pragma once

#include "import/ImportRows.h"
#include "import/UnitConversionTable.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <functional>

namespace importer {

// The start and end of a stored series and its new id; id 0 when the series was refused as
// a duplicate.
struct StoredSeries {
    int id = 0;
    QDateTime start;
    QDateTime end;
};

// The times of the value rows of an automatic log, spread evenly from the start of the series
// to its end: row 0 at the start, the last row at the end.
class AutoLogTimes {
public:
    AutoLogTimes(QDateTime start, qint64 durationMs, int count);
    QDateTime timeOf(int row) const;

private:
    QDateTime m_start;
    qint64 m_durationMs;
    int m_count;
};

// Stores what the readers parse: series headers (with the duplicate test), value rows, the
// time spread and the end of an import chain.
class SeriesStore {
public:
    SeriesStore(ImportState& state, const UnitConversionTable& units);
    ~SeriesStore();

    // The four header storings; each returns the new id (0: refused) with start and end.
    StoredSeries addOverViewLinetoDB(const QStringList& fields, int kind);
    StoredSeries addMarkedOverViewLinetoDB(const QStringList& fields, int kind);
    StoredSeries addLongOverViewLinetoDB(const QStringList& fields, int kind);
    StoredSeries addColumnOverViewLinetoDB(const QString& header, int kind);

    // The sort name through the unit conversion table.
    QString convertValue(const QString& asourcevalue) const;

    // A guarded save logs a refused row and drops it; an unguarded one raises.
    void saveValueRow(const ValueRow& row, bool guarded);

    AutoLogTimes spreadAutoLogTimes(int count, qint64 durationMs, const QDateTime& start) const;

    // Commits the shared transaction; the series stored so far become durable.
    void endChain();
    // Forgets the series appended since the last chain end (the series list is reloaded).
    void closeSeries();

    // Used by the JSON import.
    bool isDuplicate(const QDateTime& start, const QDateTime& end);
    void showDuplicateMessage() const;
    int getNewMeasurementiD();
    void appendSeries(const SeriesRow& row);

private:
    struct HeaderLayout;
    StoredSeries storeHeader(const QStringList& fields, const HeaderLayout& layout, int kind);

    ImportState& m_state;
    const UnitConversionTable& m_units;
    // Start and end of the series appended since the series list was last loaded: the
    // duplicate test finds them too, even before they have value rows.
    QList<std::pair<QDateTime, QDateTime>> m_appended;
};

} // namespace importer
