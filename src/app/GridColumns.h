#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace support {
class IniFile;
}

namespace app {

// How a column turns its field's value into the text of a cell.
enum class CellKind {
    Text,     // as it stands
    Integer,  // decimal
    Number,   // display format of the picture language ("#0.##"); none: shortest form
    DateTime, // the user's short date and long time
    LogKind,  // MANLOG: "MAN", "AUTO", "MERGED"
    Lookup,   // a business partner's name for its CUSTOMERID
};

// One column of a grid view, as designed: the component is named view name + suffix
// (cxgrid1DBTableView1CAPTION1), it shows one field of the row layout.
struct GridColumn {
    QString suffix;
    int field;           // data::Series::Column or data::MValue::Column
    const char* caption; // German source text; nullptr shows the field name
    int width;           // pixels
    bool shown;          // at start
    bool readOnly;
    bool offered; // in the header's quick customisation list
    CellKind kind;
    QString format; // for CellKind::Number
    int number = 0; // of numbered columns (FIELD8, CUSTVAL3, ...): fills %1 of the caption
};

// The master view (series) and the detail view (value rows), in their designed order.
const QList<GridColumn>& masterColumns();
const QList<GridColumn>& detailColumns();
QString masterViewName(); // cxgrid1DBTableView1
QString detailViewName(); // cxgrid1DBTableView3

// The caption of a column in the active language, with its number (its field name where it has
// no caption).
QString columnCaption(const GridColumn& column, const QString& fieldName);

// The text of a cell (lookups aside): numbers through their display format, dates in the user's
// regional format, null as nothing.
QString cellText(const GridColumn& column, const QVariant& value);
bool isNumeric(const GridColumn& column);

// The log kind code as words: 1 "MAN", 2 "AUTO", 0 "MERGED"; other codes as numbers.
QString logKindText(const QVariant& code);

// The display rule of moisture values: the number format (key HUM) of the series' calibration
// curve in characteristics.ini, else that of section DEFAULT, applied to the cell text the
// field's own format gave. Formats are looked up once per curve.
class MoistureFormat {
public:
    explicit MoistureFormat(const support::IniFile* characteristics = nullptr)
        : m_characteristics(characteristics) {}

    QString apply(const QString& fieldText, const QString& material) const;
    QString formatOf(const QString& material) const; // empty: keep the field's text

private:
    const support::IniFile* m_characteristics;
    mutable QHash<QString, QString> m_cache;
};

} // namespace app
