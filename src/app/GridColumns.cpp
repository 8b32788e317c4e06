#include "app/GridColumns.h"

#include "data/Rows.h"
#include "support/DisplayFormat.h"
#include "support/IniFile.h"
#include "support/RegionalFormat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace app {
namespace {

using data::MValue;
using data::Series;

constexpr const char* kContext = "app::MeasurementBrowser";
const QString kTwoDecimals = QStringLiteral("#0.##");
const QString kValueFormat = QStringLiteral("#0.00");
constexpr int kDefaultWidth = 80;
constexpr int kDateTimeWidth = 130;

GridColumn text(const char* suffix, int field, const char* caption = nullptr, int width = 0) {
    return {QString::fromLatin1(suffix),
            field,
            caption,
            width ? width : kDefaultWidth,
            true,
            false,
            true,
            CellKind::Text,
            {}};
}

GridColumn number(const char* suffix, int field, const QString& format,
                  const char* caption = nullptr, int width = 0) {
    GridColumn column = text(suffix, field, caption, width);
    column.kind = CellKind::Number;
    column.format = format;
    return column;
}

GridColumn kind(GridColumn column, CellKind cellKind) {
    column.kind = cellKind;
    if (cellKind == CellKind::DateTime)
        column.width = kDateTimeWidth;
    return column;
}

GridColumn hidden(GridColumn column) {
    column.shown = false;
    return column;
}

GridColumn readOnly(GridColumn column) {
    column.readOnly = true;
    return column;
}

GridColumn notOffered(GridColumn column) {
    column.offered = false;
    return column;
}

QList<GridColumn> buildMasterColumns() {
    QList<GridColumn> c{
        hidden(readOnly(kind(text("MEASUREMENTID", Series::MEASUREMENTID), CellKind::Integer))),
        readOnly(text("SERIENNUMMER", Series::SERIENNUMMER, QT_TRANSLATE_NOOP(kContext, "SN"), 77)),
        text("CAPTION1", Series::CAPTION1, QT_TRANSLATE_NOOP(kContext, "Zusatzdaten 1"), 103),
        text("CAPTION2", Series::CAPTION2, QT_TRANSLATE_NOOP(kContext, "Zusatzdaten 2"), 116),
        text("CAPTION3", Series::CAPTION3, QT_TRANSLATE_NOOP(kContext, "Zusatzdaten 3"), 107),
        readOnly(text("SORTE", Series::SORTE, QT_TRANSLATE_NOOP(kContext, "Kennlinie"), 86)),
        readOnly(text("SENSOR", Series::SENSOR, QT_TRANSLATE_NOOP(kContext, "Sensor"), 79)),
        readOnly(kind(text("STARTTIME", Series::STARTTIME, QT_TRANSLATE_NOOP(kContext, "Start")),
                      CellKind::DateTime)),
        readOnly(kind(text("ENDTIME", Series::ENDTIME, QT_TRANSLATE_NOOP(kContext, "Ende")),
                      CellKind::DateTime)),
        hidden(readOnly(number("VAL1", Series::VAL1, kTwoDecimals))),
        readOnly(kind(text("MANLOG", Series::MANLOG, QT_TRANSLATE_NOOP(kContext, "Typ"), 68),
                      CellKind::LogKind)),
        readOnly(
            number("DBColumn1", Series::AVGPOS, kTwoDecimals, QT_TRANSLATE_NOOP(kContext, "Logs"))),
        readOnly(number("DBColumn2", Series::AVGVAL, kTwoDecimals,
                        QT_TRANSLATE_NOOP(kContext, "Mittelwert"))),
        notOffered(hidden(readOnly(text("KENNLINIE", Series::KENNLINIE, nullptr, 100)))),
        readOnly(
            number("MINVAL", Series::MINVAL, kTwoDecimals, QT_TRANSLATE_NOOP(kContext, "Minimum"))),
        number("AVGTEMP", Series::AVGTEMP, kTwoDecimals),
        number("AVGBULK", Series::AVGBULK, kTwoDecimals),
        number("AVGATRO", Series::AVGATRO, kTwoDecimals),
        number("AVGWEIGHT", Series::AVGWEIGHT, kTwoDecimals),
        readOnly(
            number("MAXVAL", Series::MAXVAL, kTwoDecimals, QT_TRANSLATE_NOOP(kContext, "Maximum"))),
        hidden(text("CAPTION4", Series::CAPTION4)),
        hidden(text("CAPTION5", Series::CAPTION5)),
        hidden(text("CAPTION6", Series::CAPTION6)),
        hidden(kind(text("CUSTOMERID", Series::CUSTOMERID, QT_TRANSLATE_NOOP(kContext, "Kunde")),
                    CellKind::Lookup)),
    };
    for (int field = Series::FIELD8; field <= Series::FIELD14; ++field)
        c.append(notOffered(hidden(text(Series::names[field], field))));
    for (int field = Series::CUSTVAL8; field <= Series::CUSTVAL14; ++field)
        c.append(notOffered(hidden(number(Series::names[field], field, kTwoDecimals))));
    c.append(hidden(
        kind(text("SUPPLIERID", Series::SUPPLIERID, QT_TRANSLATE_NOOP(kContext, "Lieferant")),
             CellKind::Lookup)));
    for (int field : {Series::AVGCO2, Series::AVGHEKTOLITER, Series::AVGTAUPUNKT,
                      Series::AVGLUFTDRUCK, Series::AVGVOC})
        c.append(number(Series::names[field], field, kTwoDecimals));
    c.append(notOffered(hidden(kind(text("BRANCHE", Series::BRANCHE), CellKind::Integer))));
    c.append(kind(text("RESULT_GAUGED", Series::RESULT_GAUGED), CellKind::Integer));
    c.append(kind(text("VERSION", Series::VERSION), CellKind::Integer));
    return c;
}

QList<GridColumn> buildDetailColumns() {
    QList<GridColumn> c{
        readOnly(kind(text("POS", MValue::POS, QT_TRANSLATE_NOOP(kContext, "Pos"), 50),
                      CellKind::Integer)),
        readOnly(kind(text("MDATE", MValue::MDATE, QT_TRANSLATE_NOOP(kContext, "Zeit")),
                      CellKind::DateTime)),
        readOnly(number("MVAL", MValue::MVAL, QStringLiteral("#0.00#"),
                        QT_TRANSLATE_NOOP(kContext, "Feuchte"), 120)),
        readOnly(text("UNIT", MValue::UNIT, QT_TRANSLATE_NOOP(kContext, "[Einheit]"), 40)),
        readOnly(number("MTEMP", MValue::MTEMP, kValueFormat,
                        QT_TRANSLATE_NOOP(kContext, "Temperatur"), 120)),
        readOnly(text("UNITTEMP", MValue::UNITTEMP, QT_TRANSLATE_NOOP(kContext, "[Einheit]"), 40)),
        readOnly(number("WEIGHT", MValue::WEIGHT, kValueFormat)),
        readOnly(text("WEIGHTUNIT", MValue::WEIGHTUNIT)),
        readOnly(number("BULK", MValue::BULK, kValueFormat)),
        readOnly(text("BULKUNIT", MValue::BULKUNIT)),
        readOnly(number("ATRO", MValue::ATRO, QString())),
        readOnly(text("ATROIUNIT", MValue::ATROIUNIT)),
        readOnly(kind(text("MEASUREMENTID", MValue::MEASUREMENTID), CellKind::Integer)),
    };
    for (int i = 0; i < 6; ++i) {
        const int caption = MValue::CUSTCAPTION1 + 2 * i;
        c.append(hidden(readOnly(text(MValue::names[caption], caption))));
        c.append(hidden(readOnly(number(MValue::names[caption + 1], caption + 1, kValueFormat))));
    }
    for (int field : {MValue::HEKTOLITERUNIT, MValue::HEKTOLITER, MValue::BARCODE,
                      MValue::TAUPUNKTUNIT, MValue::TAUPUNKT, MValue::CO2UNIT, MValue::CO2,
                      MValue::LUFTDRUCKUNIT, MValue::LUFTDRUCK, MValue::VOCUNIT, MValue::VOC}) {
        const bool isUnitOrText =
            field == MValue::BARCODE || QByteArray(MValue::names[field]).endsWith("UNIT");
        c.append(readOnly(isUnitOrText ? text(MValue::names[field], field)
                                       : number(MValue::names[field], field, kValueFormat)));
    }
    // Dew point and absolute humidity, computed by the value rows themselves.
    c.append(readOnly(
        number("TAUTEMP", MValue::TAUTEMP, kValueFormat, QT_TRANSLATE_NOOP(kContext, "Abs Temp"))));
    c.append(readOnly(number("ABSTEMP", MValue::ABSFEUCHTE, kValueFormat,
                             QT_TRANSLATE_NOOP(kContext, "Abs Feuchte"))));
    return c;
}

} // namespace

const QList<GridColumn>& masterColumns() {
    static const QList<GridColumn> columns = buildMasterColumns();
    return columns;
}

const QList<GridColumn>& detailColumns() {
    static const QList<GridColumn> columns = buildDetailColumns();
    return columns;
}

QString masterViewName() {
    return QStringLiteral("cxgrid1DBTableView1");
}
QString detailViewName() {
    return QStringLiteral("cxgrid1DBTableView3");
}

QString columnCaption(const GridColumn& column, const QString& fieldName) {
    return column.caption ? QCoreApplication::translate(kContext, column.caption) : fieldName;
}

bool isNumeric(const GridColumn& column) {
    return column.kind == CellKind::Integer || column.kind == CellKind::Number;
}

QString logKindText(const QVariant& code) {
    if (code.isNull())
        return {};
    switch (code.toInt()) {
    case 0:
        return QStringLiteral("MERGED");
    case 1:
        return QStringLiteral("MAN");
    case 2:
        return QStringLiteral("AUTO");
    default:
        return code.toString();
    }
}

QString cellText(const GridColumn& column, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (column.kind) {
    case CellKind::Integer:
        return QString::number(value.toLongLong());
    case CellKind::Number:
        return column.format.isEmpty()
                   ? QLocale().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                   : support::formatNumber(value.toDouble(), column.format);
    case CellKind::DateTime:
        return support::formatDateTime(value.toDateTime());
    case CellKind::LogKind:
        return logKindText(value);
    case CellKind::Text:
    case CellKind::Lookup:
        break;
    }
    return value.toString();
}

QString MoistureFormat::formatOf(const QString& material) const {
    if (!m_characteristics)
        return {};
    const auto cached = m_cache.constFind(material);
    if (cached != m_cache.constEnd())
        return *cached;
    QString format = m_characteristics->readString(material, QStringLiteral("HUM"));
    if (format.isEmpty())
        format = m_characteristics->readString(QStringLiteral("DEFAULT"), QStringLiteral("HUM"));
    m_cache.insert(material, format);
    return format;
}

QString MoistureFormat::apply(const QString& fieldText, const QString& material) const {
    const QString format = formatOf(material);
    if (format.isEmpty())
        return fieldText;
    bool ok = false;
    const double value = QLocale().toDouble(fieldText, &ok);
    return ok ? support::formatNumber(value, format) : fieldText;
}

} // namespace app
