/*
 * Writes series and their readings as CSV. The kColumns table fixes the order of columns once, and
 * keys, captions and fieldsOf all walk it, so the caption line, the key line and every data field
 * line up. The value step turns stored values into text independent of locale, and field quotes
 * that text for CSV. write first reads every requested series so that an unknown id fails before
 * any byte is written. It then writes the header and one block of lines per series.
 * exportSeriesCsv wraps this in a QSaveFile, so the target file is replaced only after a complete
 * write and commit.
 */
#include "series/SeriesCsv.h"

#include "data/MeasurementStore.h"
#include "support/Error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSaveFile>

#include <charconv>

namespace series {
namespace {

using data::MValue;
using data::Series;

constexpr const char* kContext = "series::SeriesCsv";
const QLatin1StringView kLineEnd("\r\n");

// A column of the file: a column of the series row or of the value row.
struct Column {
    // Chooses whether the column index is read from the series row or from the value row.
    enum Table { OfSeries, OfValue } table;
    int column;
    const char* caption;
};

// clang-format off
const Column kColumns[] = {
    {Column::OfSeries, Series::MEASUREMENTID, QT_TRANSLATE_NOOP("series::SeriesCsv", "Messreihe")},
    {Column::OfSeries, Series::SERIENNUMMER, QT_TRANSLATE_NOOP("series::SeriesCsv", "Seriennummer")},
    {Column::OfSeries, Series::SENSOR, QT_TRANSLATE_NOOP("series::SeriesCsv", "Sensor")},
    {Column::OfSeries, Series::SORTE, QT_TRANSLATE_NOOP("series::SeriesCsv", "Sorte")},
    {Column::OfSeries, Series::KENNLINIE, QT_TRANSLATE_NOOP("series::SeriesCsv", "Kennlinien-Nr.")},
    {Column::OfSeries, Series::MANLOG, QT_TRANSLATE_NOOP("series::SeriesCsv", "Log-Art")},
    {Column::OfSeries, Series::CAPTION1, QT_TRANSLATE_NOOP("series::SeriesCsv", "Zusatzdaten 1")},
    {Column::OfSeries, Series::CAPTION2, QT_TRANSLATE_NOOP("series::SeriesCsv", "Zusatzdaten 2")},
    {Column::OfSeries, Series::CAPTION3, QT_TRANSLATE_NOOP("series::SeriesCsv", "Zusatzdaten 3")},
    {Column::OfSeries, Series::STARTTIME, QT_TRANSLATE_NOOP("series::SeriesCsv", "Start")},
    {Column::OfSeries, Series::ENDTIME, QT_TRANSLATE_NOOP("series::SeriesCsv", "Ende")},
    {Column::OfValue, MValue::POS, QT_TRANSLATE_NOOP("series::SeriesCsv", "Pos")},
    {Column::OfValue, MValue::MDATE, QT_TRANSLATE_NOOP("series::SeriesCsv", "Zeit")},
    {Column::OfValue, MValue::MVAL, QT_TRANSLATE_NOOP("series::SeriesCsv", "Feuchte")},
    {Column::OfValue, MValue::UNIT, QT_TRANSLATE_NOOP("series::SeriesCsv", "Einheit Feuchte")},
    {Column::OfValue, MValue::MTEMP, QT_TRANSLATE_NOOP("series::SeriesCsv", "Temperatur")},
    {Column::OfValue, MValue::UNITTEMP, QT_TRANSLATE_NOOP("series::SeriesCsv", "Einheit Temperatur")},
};
// clang-format on

QString line(const QStringList& fields) {
    QStringList written;
    written.reserve(fields.size());
    for (const QString& text : fields)
        written << SeriesCsv::field(text);
    // A comma after each field but the last, and CR LF after the line.
    return written.join(u',') + kLineEnd;
}

QString shortestExact(double number) {
    char buffer[32];
    // With no format given, to_chars writes the shortest text that reads back to the same double,
    // independent of locale. For example, 0.1 gives "0.1" and not "0.1000000000000000055".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString isoDateTime(const QDateTime& at) {
    // Milliseconds are written only when present: 12:00:00.000 gives "T12:00:00" and 12:00:00.250
    // gives "T12:00:00.250".
    return at.toString(at.time().msec() == 0 ? Qt::ISODate : Qt::ISODateWithMs);
}

QStringList fieldsOf(const data::SeriesRow& series, const data::ValueRow* value) {
    QStringList fields;
    for (const Column& column : kColumns) {
        if (column.table == Column::OfSeries)
            fields << SeriesCsv::value(series.value(column.column));
        else
            fields << (value ? SeriesCsv::value(value->value(column.column)) : QString());
    }
    return fields;
}

} // namespace

QStringList SeriesCsv::keys() {
    QStringList keys;
    for (const Column& column : kColumns)
        keys << (column.table == Column::OfSeries ? data::SeriesRow::columnName(column.column)
                                                   : data::ValueRow::columnName(column.column));
    return keys;
}

QStringList SeriesCsv::captions() {
    QStringList captions;
    for (const Column& column : kColumns)
        captions << QCoreApplication::translate(kContext, column.caption);
    return captions;
}

QString SeriesCsv::field(const QString& text) {
    static const QString kSpecial = QStringLiteral(",\"\r\n");
    // A field without a comma, quotation mark or line break is returned unchanged.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return kSpecial.contains(c); }))
        return text;
    QString quoted = text;
    // Inner quotation marks are doubled, so a"b becomes "a""b".
    quoted.replace(u'"', QLatin1StringView("\"\""));
    return u'"' + quoted + u'"';
}

QString SeriesCsv::value(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return shortestExact(value.toDouble());
    case QMetaType::QDateTime:
        return isoDateTime(value.toDateTime());
    default:
        return value.toString(); // integers and texts
    }
}

QByteArray SeriesCsv::header() {
    // U+FEFF encoded as UTF-8 becomes the byte order mark at the start of the file, before the
    // caption line and the key line.
    return (QStringLiteral("\xFEFF") + line(captions()) + line(keys())).toUtf8();
}

QByteArray SeriesCsv::seriesLines(const data::SeriesRow& series,
                                  const QList<data::ValueRow>& values) {
    // A series with no readings still gets one line, so it appears in the file.
    if (values.isEmpty())
        return line(fieldsOf(series, nullptr)).toUtf8();
    QString lines;
    for (const data::ValueRow& value : values)
        lines += line(fieldsOf(series, &value));
    return lines.toUtf8();
}

void SeriesCsv::write(QIODevice& device, data::MeasurementStore& store, const QList<int>& ids) {
    QList<data::SeriesRow> series;
    series.reserve(ids.size());
    // All series are read before anything is written, so an unknown id throws while the device is
    // still untouched.
    for (int id : ids) {
        std::optional<data::SeriesRow> row = store.refreshSeries(id);
        if (!row)
            throw support::Error(QStringLiteral("There is no series %1.").arg(id));
        series << *row;
    }
    auto put = [&device](const QByteArray& bytes) {
        // A short write counts as a failure as well, not just a negative result.
        if (device.write(bytes) != bytes.size())
            throw support::Error(device.errorString());
    };
    put(header());
    // The readings of each series are fetched only when its lines are written.
    for (const data::SeriesRow& row : std::as_const(series))
        put(seriesLines(row, store.values(row.toInt(Series::MEASUREMENTID))));
}

void exportSeriesCsv(const QString& path, data::MeasurementStore& store, const QList<int>& ids) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file. If write throws, the file is destroyed without commit,
    // and the existing target stays as it was.
    if (!file.open(QIODevice::WriteOnly))
        throw support::Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    SeriesCsv::write(file, store, ids);
    // Only commit replaces the target. A failure here also leaves the old file in place.
    if (!file.commit())
        throw support::Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace series
