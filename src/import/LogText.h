#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace importer {

class UnitConversionTable;

// Marker characters of the instrument's log text.
inline constexpr QChar kSerialEnd = QChar(0x01);  // ends the serial number, splits column headers
inline constexpr QChar kManualMark = QChar(0x02); // first value / column name line, manual log
inline constexpr QChar kAutoMark = QChar(0x03);   // first value / column name line, automatic log
inline constexpr QChar kColumnMark = QChar(0x05); // anywhere in the text: column format

// The text up to its first NUL character; the instrument's text ends there.
QStringView textBeforeNul(QStringView text);

// Lines split at CR LF, lone CR and lone LF; a break at the very end adds no empty line.
QStringList splitLogLines(QStringView text);

// Fields cut at every tab; the one empty field after a final tab is dropped, an empty text
// has no fields.
QStringList splitLogFields(QStringView text);

// 1 (manual) for 5 fields, 2 (automatic) for 2 fields, otherwise 0.
int legacyLogKind(QStringView line);

// Removes blanks and control characters (codes up to 32) at both ends.
QString trimBlanks(QStringView text);

// The text before and after the first space; without a space the "before" part is empty and
// the whole text is the "after" part. The "after" part keeps at most maxAfter characters.
struct SpaceCut {
    QStringView before;
    QStringView after;
};
SpaceCut cutAtFirstSpace(QStringView text, qsizetype maxAfter);

// An integer text (optional sign, decimal digits); anything else raises support::Error.
int parseIntegerText(QStringView text);
// The same without raising: nullopt when the text is not an integer text.
std::optional<int> integerText(QStringView text);

// A number text: optional "-", digits with "." as the decimal point; empty reads as 0.
// Anything else raises support::Error.
double parseNumberText(QStringView text);

// The running number of a reading: the text from character `firstChar` (counted from 1) on,
// at most 100 characters, trimmed, must be an integer text.
int parsePositionText(QStringView field, int firstChar);

// Date text YY.MM.DD and time text HH:MM:SS (separators not looked at); a date text of one
// space means the time text holds both, separated by a space. Raises support::Error for a
// component that is not an integer or a date or time that does not exist.
QDateTime parseLogDateTime(QStringView date, QStringView time);

// A number text directly followed by its unit ("27.8øC"); the unit goes through the unit
// conversion table.
struct MeasuredValue {
    double value = 0;
    QString unit;
};
MeasuredValue splitValueAndUnit(QStringView text, const UnitConversionTable& units);

// Every "ø" (the instrument's degree sign) replaced by "°".
QString withDegreeSign(QString unit);

// Moisture and temperature of a legacy value line ("79.8%  27.8øC"), units not stored.
struct LegacyMeasurement {
    double moisture = 0;
    double temperature = 0;
};
LegacyMeasurement parseLegacyMeasurement(QStringView field);

// Moisture and temperature with units, separated by a space ("12.4% 27.8øC").
struct CombinedMeasurement {
    MeasuredValue moisture;
    MeasuredValue temperature; // unit with "°" in place of "ø"
};
CombinedMeasurement parseCombinedMeasurement(QStringView field, const UnitConversionTable& units);

} // namespace importer
