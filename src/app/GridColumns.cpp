/*
 * Builds the column descriptions of the two measurement grids, the series (master) and the values
 * (detail), each once on first use, and turns captions and cell values into display text. Each
 * column starts from text() or number() and is changed by small wrappers that return a modified
 * copy, so one entry reads as a chain such as hidden(readOnly(kind(...))). Captions stay as
 * untranslated source text and are translated only in columnCaption under kContext. MoistureFormat
 * reads a number format per material from a characteristics file and caches it per material.
 */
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

// A series field and its caption, for columns that differ in nothing else.
struct FieldCaption {
    // A Series or MValue field constant; the loops below use it to index names.
    int field;
    // Untranslated source text, translated later by columnCaption.
    const char* caption;
};

// The translation context of every caption here; columnCaption translates with it, so captions
// must be registered under the same context.
constexpr const char* kContext = "app::MeasurementBrowser";
// The caption of every unit column.
constexpr const char* kUnit = QT_TRANSLATE_NOOP("app::MeasurementBrowser", "[Einheit]");
const QString kTwoDecimals = QStringLiteral("#0.##");
const QString kValueFormat = QStringLiteral("#0.00");
// Used when a builder passes width 0.
constexpr int kDefaultWidth = 80;
// kind() gives this width to every DateTime column and overrides any width passed to text().
constexpr int kDateTimeWidth = 130;
constexpr int kAverageWidth = 130; // "Mittl. Temperatur" and the other averages
constexpr int kSpreadWidth = 190;  // "Standardabweichung Temperatur" and the other spreads

// A width of 0 takes kDefaultWidth. For example, the SORTE column keeps 86, while CAPTION4, given
// no width, gets 80.
GridColumn text(const char* suffix, int field, const char* caption = nullptr, int width = 0) {
    return {QString::fromLatin1(suffix),
            field,
            caption,
            width ? width : kDefaultWidth,
            true,
            false,
            true,
            CellKind::Text,
            {},
            0};
}

// Builds on text() and then sets the Number kind and the format pattern that cellText hands to
// support::formatNumber.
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

// Each wrapper takes the column by value and returns the changed copy, so wrappers nest freely.
// Only kind changes more than the one member its name suggests.
GridColumn hidden(GridColumn column) {
    column.shown = false;
    return column;
}

GridColumn readOnly(GridColumn column) {
    column.readOnly = true;
    return column;
}

GridColumn numbered(GridColumn column, int number) {
    column.number = number;
    return column;
}

GridColumn notOffered(GridColumn column) {
    column.offered = false;
    return column;
}

QList<GridColumn> buildMasterColumns() {
    // The suffix is the column's own name and need not equal the field's name: the entries
    // DBColumn1 and DBColumn2 show the fields AVGPOS and AVGVAL.
    QList<GridColumn> c{
        hidden(readOnly(kind(
            text("MEASUREMENTID", Series::MEASUREMENTID, QT_TRANSLATE_NOOP(kContext, "Messreihe")),
            CellKind::Integer))),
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
        hidden(readOnly(
            number("VAL1", Series::VAL1, kTwoDecimals, QT_TRANSLATE_NOOP(kContext, "Wert 1")))),
        readOnly(kind(text("MANLOG", Series::MANLOG, QT_TRANSLATE_NOOP(kContext, "Typ"), 68),
                      CellKind::LogKind)),
        readOnly(
            number("DBColumn1", Series::AVGPOS, kTwoDecimals, QT_TRANSLATE_NOOP(kContext, "Logs"))),
        readOnly(number("DBColumn2", Series::AVGVAL, kTwoDecimals,
                        QT_TRANSLATE_NOOP(kContext, "Mittelwert"))),
        notOffered(hidden(readOnly(text("KENNLINIE", Series::KENNLINIE,
                                        QT_TRANSLATE_NOOP(kContext, "Kennlinien-Nr."), 100)))),
        readOnly(
            number("MINVAL", Series::MINVAL, kTwoDecimals, QT_TRANSLATE_NOOP(kContext, "Minimum"))),
        number("AVGTEMP", Series::AVGTEMP, kTwoDecimals,
               QT_TRANSLATE_NOOP(kContext, "Mittl. Temperatur"), kAverageWidth),
        number("AVGBULK", Series::AVGBULK, kTwoDecimals,
               QT_TRANSLATE_NOOP(kContext, "Mittl. Schüttdichte"), kAverageWidth),
        number("AVGATRO", Series::AVGATRO, kTwoDecimals, QT_TRANSLATE_NOOP(kContext, "Mittl. Atro"),
               kAverageWidth),
        number("AVGWEIGHT", Series::AVGWEIGHT, kTwoDecimals,
               QT_TRANSLATE_NOOP(kContext, "Mittl. Gewicht"), kAverageWidth),
        readOnly(
            number("MAXVAL", Series::MAXVAL, kTwoDecimals, QT_TRANSLATE_NOOP(kContext, "Maximum"))),
        hidden(text("CAPTION4", Series::CAPTION4, QT_TRANSLATE_NOOP(kContext, "Zusatzdaten 4"))),
        hidden(text("CAPTION5", Series::CAPTION5, QT_TRANSLATE_NOOP(kContext, "Zusatzdaten 5"))),
        hidden(text("CAPTION6", Series::CAPTION6, QT_TRANSLATE_NOOP(kContext, "Zusatzdaten 6"))),
        hidden(kind(text("CUSTOMERID", Series::CUSTOMERID, QT_TRANSLATE_NOOP(kContext, "Kunde")),
                    CellKind::Lookup)),
    };
    // The loop counts through the field constants and relies on FIELD8 to FIELD14 being
    // consecutive. Each column is numbered from 8, so FIELD8 + 2 gets number 10, shown as "Feld
    // 10" by columnCaption.
    for (int field = Series::FIELD8; field <= Series::FIELD14; ++field)
        c.append(notOffered(hidden(
            numbered(text(Series::names[field], field, QT_TRANSLATE_NOOP(kContext, "Feld %1")),
                     field - Series::FIELD8 + 8))));
    // Same pattern for CUSTVAL8 to CUSTVAL14, as numbers with kTwoDecimals captioned "Zusatzwert
    // 8" to "Zusatzwert 14".
    for (int field = Series::CUSTVAL8; field <= Series::CUSTVAL14; ++field)
        c.append(notOffered(hidden(numbered(number(Series::names[field], field, kTwoDecimals,
                                                   QT_TRANSLATE_NOOP(kContext, "Zusatzwert %1")),
                                            field - Series::CUSTVAL8 + 8))));
    c.append(hidden(
        kind(text("SUPPLIERID", Series::SUPPLIERID, QT_TRANSLATE_NOOP(kContext, "Lieferant")),
             CellKind::Lookup)));
    // These averages are shown and editable at the default width, unlike the four averages above,
    // which use kAverageWidth.
    const FieldCaption averages[] = {
        {Series::AVGCO2, QT_TRANSLATE_NOOP(kContext, "Mittl. CO₂")},
        {Series::AVGHEKTOLITER, QT_TRANSLATE_NOOP(kContext, "Mittl. Hektolitergewicht")},
        {Series::AVGTAUPUNKT, QT_TRANSLATE_NOOP(kContext, "Mittl. Taupunkt")},
        {Series::AVGLUFTDRUCK, QT_TRANSLATE_NOOP(kContext, "Mittl. Luftdruck")},
        {Series::AVGVOC, QT_TRANSLATE_NOOP(kContext, "Mittl. VOC")},
    };
    for (const auto& average : averages)
        c.append(
            number(Series::names[average.field], average.field, kTwoDecimals, average.caption));
    // BRANCHE is hidden and also not offered for showing.
    c.append(notOffered(
        hidden(kind(text("BRANCHE", Series::BRANCHE, QT_TRANSLATE_NOOP(kContext, "Branche")),
                    CellKind::Integer))));
    // RESULT_GAUGED and VERSION are shown Integer columns that are not wrapped in readOnly.
    c.append(kind(text("RESULT_GAUGED", Series::RESULT_GAUGED,
                       QT_TRANSLATE_NOOP(kContext, "Geprüftes Ergebnis")),
                  CellKind::Integer));
    c.append(kind(text("VERSION", Series::VERSION, QT_TRANSLATE_NOOP(kContext, "Version")),
                  CellKind::Integer));
    // The spread of moisture and temperature: hidden until chosen.
    const FieldCaption spreads[] = {
        {Series::SDVAL, QT_TRANSLATE_NOOP(kContext, "Standardabweichung")},
        {Series::RANGEVAL, QT_TRANSLATE_NOOP(kContext, "Spannweite")},
        {Series::SDTEMP, QT_TRANSLATE_NOOP(kContext, "Standardabweichung Temperatur")},
        {Series::RANGETEMP, QT_TRANSLATE_NOOP(kContext, "Spannweite Temperatur")},
    };
    // Every spread column is hidden, read-only and kSpreadWidth wide.
    for (const auto& spread : spreads)
        c.append(hidden(readOnly(number(Series::names[spread.field], spread.field, kTwoDecimals,
                                        spread.caption, kSpreadWidth))));
    return c;
}

// Every detail column is wrapped in readOnly. ATRO has an empty format, so cellText shows it in
// the locale's shortest form.
QList<GridColumn> buildDetailColumns() {
    QList<GridColumn> c{
        readOnly(kind(text("POS", MValue::POS, QT_TRANSLATE_NOOP(kContext, "Pos"), 50),
                      CellKind::Integer)),
        readOnly(kind(text("MDATE", MValue::MDATE, QT_TRANSLATE_NOOP(kContext, "Zeit")),
                      CellKind::DateTime)),
        readOnly(number("MVAL", MValue::MVAL, QStringLiteral("#0.00#"),
                        QT_TRANSLATE_NOOP(kContext, "Feuchte"), 120)),
        readOnly(text("UNIT", MValue::UNIT, kUnit, 40)),
        readOnly(number("MTEMP", MValue::MTEMP, kValueFormat,
                        QT_TRANSLATE_NOOP(kContext, "Temperatur"), 120)),
        readOnly(text("UNITTEMP", MValue::UNITTEMP, kUnit, 40)),
        readOnly(
            number("WEIGHT", MValue::WEIGHT, kValueFormat, QT_TRANSLATE_NOOP(kContext, "Gewicht"))),
        readOnly(text("WEIGHTUNIT", MValue::WEIGHTUNIT, kUnit)),
        readOnly(number("BULK", MValue::BULK, kValueFormat,
                        QT_TRANSLATE_NOOP(kContext, "Schüttdichte"))),
        readOnly(text("BULKUNIT", MValue::BULKUNIT, kUnit)),
        readOnly(number("ATRO", MValue::ATRO, QString(), QT_TRANSLATE_NOOP(kContext, "Atro"))),
        readOnly(text("ATROIUNIT", MValue::ATROIUNIT, kUnit)),
        readOnly(kind(
            text("MEASUREMENTID", MValue::MEASUREMENTID, QT_TRANSLATE_NOOP(kContext, "Messreihe")),
            CellKind::Integer)),
    };
    // The loop relies on each caption field being followed directly by its value field. Pair i
    // uses CUSTCAPTION1 + 2i and the field after it, so i = 2 uses CUSTCAPTION1 + 4 and + 5, both
    // numbered 3.
    for (int i = 0; i < 6; ++i) {
        const int caption = MValue::CUSTCAPTION1 + 2 * i;
        c.append(hidden(readOnly(numbered(
            text(MValue::names[caption], caption, QT_TRANSLATE_NOOP(kContext, "Bezeichnung %1")),
            i + 1))));
        c.append(
            hidden(readOnly(numbered(number(MValue::names[caption + 1], caption + 1, kValueFormat,
                                            QT_TRANSLATE_NOOP(kContext, "Zusatzwert %1")),
                                     i + 1))));
    }
    const struct {
        int field;
        const char* caption;
    } measured[] = {
        {MValue::HEKTOLITERUNIT, kUnit},
        {MValue::HEKTOLITER, QT_TRANSLATE_NOOP(kContext, "Hektolitergewicht")},
        {MValue::BARCODE, QT_TRANSLATE_NOOP(kContext, "Barcode")},
        {MValue::TAUPUNKTUNIT, kUnit},
        {MValue::TAUPUNKT, QT_TRANSLATE_NOOP(kContext, "Taupunkt (Gerät)")},
        {MValue::CO2UNIT, kUnit},
        {MValue::CO2, QT_TRANSLATE_NOOP(kContext, "CO₂-Gehalt")},
        {MValue::LUFTDRUCKUNIT, kUnit},
        {MValue::LUFTDRUCK, QT_TRANSLATE_NOOP(kContext, "Luftdruck")},
        {MValue::VOCUNIT, kUnit},
        {MValue::VOC, QT_TRANSLATE_NOOP(kContext, "VOC-Gehalt")},
    };
    for (const auto& column : measured) {
        // Unit columns, recognised by the kUnit pointer, and BARCODE become text columns. The rest
        // become numbers formatted with kValueFormat.
        const bool isUnitOrText = column.field == MValue::BARCODE || column.caption == kUnit;
        c.append(readOnly(
            isUnitOrText
                ? text(MValue::names[column.field], column.field, column.caption)
                : number(MValue::names[column.field], column.field, kValueFormat, column.caption)));
    }
    // Dew point and absolute humidity, computed by the value rows themselves.
    c.append(readOnly(
        number("TAUTEMP", MValue::TAUTEMP, kValueFormat, QT_TRANSLATE_NOOP(kContext, "Abs Temp"))));
    // Here the suffix ABSTEMP names the ABSFEUCHTE field.
    c.append(readOnly(number("ABSTEMP", MValue::ABSFEUCHTE, kValueFormat,
                             QT_TRANSLATE_NOOP(kContext, "Abs Feuchte"))));
    return c;
}

} // namespace

// Built on the first call. Function-local static initialization runs once even with concurrent
// first calls, and the returned reference stays valid until program exit.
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

// Without a caption, the field name is the caption. A numbered caption fills %1, so "Zusatzwert
// %1" with number 3 gives "Zusatzwert 3". Number 0 leaves the caption unchanged.
QString columnCaption(const GridColumn& column, const QString& fieldName) {
    if (!column.caption)
        return fieldName;
    const QString caption = QCoreApplication::translate(kContext, column.caption);
    return column.number ? caption.arg(column.number) : caption;
}

bool isNumeric(const GridColumn& column) {
    return column.kind == CellKind::Integer || column.kind == CellKind::Number;
}

// Null gives empty text. Codes 0, 1 and 2 give fixed words, and any other code shows as its own
// text, so 5 gives "5".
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

// A null or invalid value gives an empty cell whatever the kind. Text and Lookup columns leave the
// switch and show QVariant's own text.
QString cellText(const GridColumn& column, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (column.kind) {
    case CellKind::Integer:
        return QString::number(value.toLongLong());
    case CellKind::Number:
        // Without a format pattern, the number appears in the default locale's shortest exact form
        // instead of through support::formatNumber.
        return column.format.isEmpty()
                   ? QLocale().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                   : support::formatNumber(value.toDouble(), column.format);
    case CellKind::DateTime:
        return support::formatFullDateTime(value.toDateTime());
    case CellKind::LogKind:
        return logKindText(value);
    case CellKind::Text:
    case CellKind::Lookup:
        break;
    }
    return value.toString();
}

// Without a characteristics file, every material gets an empty format. Otherwise the HUM key of
// the material's section is used, else HUM of the DEFAULT section. The result is cached per
// material, empty results included, so later calls for that material do not read the file again.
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

// The field text is parsed with the default locale. With no format, or with text that does not
// parse as a number, the text is returned unchanged.
QString MoistureFormat::apply(const QString& fieldText, const QString& material) const {
    const QString format = formatOf(material);
    if (format.isEmpty())
        return fieldText;
    bool ok = false;
    const double value = QLocale().toDouble(fieldText, &ok);
    return ok ? support::formatNumber(value, format) : fieldText;
}

} // namespace app
