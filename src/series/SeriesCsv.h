#pragma once

#include "data/Rows.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace data {
class MeasurementStore;
}

namespace series {

// Series and their readings as a CSV file for R, Python and spreadsheets (RFC 4180): UTF-8
// with a byte order mark, comma-separated, CR LF line ends. Line 1 holds the column captions
// in the interface language, line 2 the column keys (the database's column names), then one
// line per reading carrying its series' columns too; a series without readings has one line
// with the reading columns empty. Numbers have a decimal point and as many digits as it takes
// to read the stored value back exactly, date-times are ISO 8601 (local time, as stored), so
// every line below the captions is the same in every language and regional format.
class SeriesCsv {
public:
    // The column keys in file order.
    static QStringList keys();
    // The captions in the active interface language, in file order.
    static QStringList captions();

    // One field as written: quoted (with doubled quotation marks) when it holds a comma, a
    // quotation mark or a line break.
    static QString field(const QString& text);
    // A stored value as written: empty for null, integers in decimal, doubles in their
    // shortest exact form with a decimal point, date-times as yyyy-MM-ddTHH:mm:ss (with
    // milliseconds where there are any).
    static QString value(const QVariant& value);

    // The two header lines.
    static QByteArray header();
    // The lines of one series with its value rows (by POS).
    static QByteArray seriesLines(const data::SeriesRow& series,
                                  const QList<data::ValueRow>& values);

    // Writes the header and the series of the ids, in the order given, read from the store.
    // Raises support::Error naming the first id the store does not hold (before writing
    // anything) or when the device refuses to write.
    static void write(QIODevice& device, data::MeasurementStore& store, const QList<int>& ids);
};

// Writes the series of the ids into the file (replaced only once complete). Raises
// support::Error for an unknown id or a file that cannot be written.
void exportSeriesCsv(const QString& path, data::MeasurementStore& store, const QList<int>& ids);

} // namespace series
