/*
 * Builds tab-separated clipboard text for a series and its value rows. Numbers use the default
 * QLocale. Null values become empty cells. Each row is a row of cells joined by tabs, and
 * seriesClipboardText adds the three header lines around the value lines.
 */
#include "series/ClipboardText.h"

#include "support/RegionalFormat.h"

#include <QLocale>
#include <QStringList>

namespace series {
namespace {

using data::MValue;
using data::Series;

const QLatin1StringView kLineEnd("\r\n");
const QLatin1StringView
    kSeriesHeader("ID\tSerial number\tCaption1\tCaption2\tCaption3\tSort\tSensor\tStart\tEnd");
const QLatin1StringView kValueHeader("Date\tPos\tHum\tE Hum\tTemp\tE Temp");

QString text(const QVariant& value) {
    // A null value becomes an empty cell rather than whatever text toString would give.
    return value.isNull() ? QString() : value.toString();
}

QString dateTime(const QVariant& value) {
    return value.isNull() ? QString() : support::formatDateTime(value.toDateTime());
}

} // namespace

QString clipboardNumber(const QVariant& value) {
    if (value.isNull())
        return {};
    const QLocale locale;
    QString result = locale.toString(value.toDouble(), 'f', 3);
    const QString point = locale.decimalPoint();
    // Trailing zeros and the point are stripped. In an English locale, 1234.5 gives "1,234.500",
    // then "1,234.5", and 2.0 gives "2.000", then "2.", then "2".
    if (result.contains(point)) {
        while (result.endsWith(locale.zeroDigit()))
            result.chop(locale.zeroDigit().size());
        if (result.endsWith(point))
            result.chop(point.size());
    }
    // A value that rounds to zero carries no sign.
    if (result == locale.negativeSign() + locale.zeroDigit())
        result = locale.zeroDigit();
    return result;
}

QString valueClipboardText(const data::ValueRow& value) {
    return QStringList{
        dateTime(value.value(MValue::MDATE)),        text(value.value(MValue::POS)),
        clipboardNumber(value.value(MValue::MVAL)),  text(value.value(MValue::UNIT)),
        clipboardNumber(value.value(MValue::MTEMP)), text(value.value(MValue::UNITTEMP))}
        .join('\t');
}

QString seriesClipboardText(const data::SeriesRow& series, const QList<data::ValueRow>& values) {
    QString serialNumber = text(series.value(Series::SERIENNUMMER));
    // A tab inside the serial number would shift every later cell into the wrong column.
    serialNumber.remove('\t');
    const QStringList seriesLine{
        text(series.value(Series::MEASUREMENTID)), serialNumber,
        text(series.value(Series::CAPTION1)),      text(series.value(Series::CAPTION2)),
        text(series.value(Series::CAPTION3)),      text(series.value(Series::SORTE)),
        text(series.value(Series::SENSOR)),        dateTime(series.value(Series::STARTTIME)),
        dateTime(series.value(Series::ENDTIME))};
    QString result =
        kSeriesHeader + kLineEnd + seriesLine.join('\t') + kLineEnd + kValueHeader + kLineEnd;
    for (const data::ValueRow& value : values)
        result += valueClipboardText(value) + kLineEnd;
    return result;
}

} // namespace series
