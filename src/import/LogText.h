#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <optional>

namespace importer {

class UnitConversionTable;

// Marker characters of the instrument's log text.
inline constexpr QChar kSerialEnd = QChar(0x01);  // ends the serial number, splits column headers
inline constexpr QChar kManualMark = QChar(0x02); // first value / column name line, manual log
inline constexpr QChar kAutoMark = QChar(0x03);   // first value / column name line, automatic log
inline constexpr QChar kColumnMark = QChar(0x05); // anywhere in the text: column format

// Lines split at CR LF, lone CR and lone LF; a break at the very end adds no empty line. Other
// control characters (a NUL among them) stay in their line, which a reader then refuses.
QStringList splitLogLines(QStringView text);

// Whether a text holds a control character that no field of the log text carries: any code
// below 32 except the tab, DEL, and the C1 codes (bytes that Windows-1252 leaves undefined).
bool hasControlCharacter(QStringView text);

// Fields cut at every tab; the one empty field after a final tab is dropped, an empty text
// has no fields.
QStringList splitLogFields(QStringView text);
// The same fields as views into the text, for the value lines: nothing is copied.
using LogFieldViews = QVarLengthArray<QStringView, 12>;
LogFieldViews logFieldViews(QStringView text);
// Their number, without building them.
qsizetype logFieldCount(QStringView text);

// 1 (manual) for 5 fields, 2 (automatic) for 2 fields, otherwise 0.
int legacyLogKind(QStringView line);

// Removes blanks and control characters (codes up to 32) at both ends.
QStringView withoutBlanksAround(QStringView text);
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

// Magnitudes above this are refused: no instrument measures them, and sums over any number of
// readings stay finite.
inline constexpr double kMaxMagnitude = 1e15;

// The value of a number text (optional "-", digits with "." as the decimal point), correctly
// rounded; nullopt for any other text, the empty one too. The magnitude is not looked at.
std::optional<double> numberTextValue(QStringView text);

// A number text: optional "-", digits with "." as the decimal point; empty is no number.
// Anything else, and a number beyond kMaxMagnitude, raises support::Error.
std::optional<double> parseNumberText(QStringView text);

// A component of a date or time: an integer text without a sign; raises support::Error.
int parseDateComponent(QStringView text);

// The running number of a reading: the text from character `firstChar` (counted from 1) on,
// at most 100 characters, trimmed, must be an integer text.
int parsePositionText(QStringView field, int firstChar);

// Date text YY.MM.DD and time text HH:MM:SS (separators not looked at); a date text of one
// space means the time text holds both, separated by a space. Raises support::Error for a
// component that is not an integer or a date or time that does not exist.
QDateTime parseLogDateTime(QStringView date, QStringView time);

// A number text directly followed by its unit ("27.8øC"); the unit goes through the unit
// conversion table. Without a number text the value is empty ("%" alone). A unit that carries
// on the number ("1e308%", "1.234,5%", "inf%", "nan") raises support::Error: the text holds a
// number that is not a number text.
struct MeasuredValue {
    std::optional<double> value;
    QString unit;
};
MeasuredValue splitValueAndUnit(QStringView text, const UnitConversionTable& units);

// Every "ø" (the instrument's degree sign) replaced by "°".
QString withDegreeSign(QString unit);

// Moisture and temperature of a legacy value line ("79.8%  27.8øC"), units not stored. The
// moisture is the number before the first "%"; the temperature the number after it, its unit
// characters dropped. A field without "%" holds only the temperature.
struct LegacyMeasurement {
    std::optional<double> moisture;
    std::optional<double> temperature;
};
LegacyMeasurement parseLegacyMeasurement(QStringView field);

// Moisture and temperature with units, separated by a space ("12.4% 27.8øC"). A field without
// a space holds only the moisture.
struct CombinedMeasurement {
    MeasuredValue moisture;
    MeasuredValue temperature; // unit with "°" in place of "ø"
};
CombinedMeasurement parseCombinedMeasurement(QStringView field, const UnitConversionTable& units);

} // namespace importer
