// The grammar of the instrument's log text: lines, fields, dates, measured values, units.
#include "TestSandbox.h"
#include "import/LogText.h"
#include "import/UnitConversionTable.h"
#include "support/Error.h"
#include "support/Language.h"

#include <QRandomGenerator>

#include <cmath>
#include <QtTest>

using namespace importer;

namespace {
const QString ctrl1 = QString(QChar(1));

// Each call builds a new table from the program's named string, so the look-up memory a table
// keeps starts empty in every test that uses it.
UnitConversionTable programTable() {
    return UnitConversionTable(support::namedString(QStringLiteral("strunitconvertlist")));
}

// NaN stands for "no number" in the tables below.
double orNaN(std::optional<double> value) {
    // An empty optional becomes a quiet NaN so "no number" fits a double column; QCOMPARE counts
    // two NaNs as equal, so such rows pass only when the parser also returns nothing.
    return value.value_or(qQNaN());
}
} // namespace

// Data-driven tests of the free functions that read log text and of UnitConversionTable; most come
// as a _data slot adding named rows and a slot of the same name that fetches one row and checks
// it.
class TestLogText : public QObject {
    Q_OBJECT
    TestSandbox m_sandbox;
    const QLocale m_startLocale; // the regional format a test sets is undone after it

private slots:
    // QtTest calls cleanup after every data row as well as every slot, so each row starts in the
    // locale captured when the test object was built, whatever the previous row set.
    void cleanup() { QLocale::setDefault(m_startLocale); }

    // A lone CR, a lone LF and CR LF each end a line, but LF followed by CR is two breaks. A break
    // at the very end closes the last line rather than opening a new one: "a\n\n" gives "a" and
    // one empty line, and "\r\n" alone gives one empty line. NUL is ordinary content.
    void lines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("lone CR and LF") << "a\rb\nc" << QStringList{"a", "b", "c"};
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
        QTest::newRow("empty line inside") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
        QTest::newRow("only a break") << "\r\n" << QStringList{""};
        QTest::newRow("two breaks at the end") << "a\n\n" << QStringList{"a", ""};
        QTest::newRow("NUL stays in its line")
            << QString("a\nb") + QChar(0) + "c\nd" << QStringList{"a", QString("b") + QChar(0) + "c", "d"};
    }
    void lines() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(splitLogLines(text), lines);
    }

    // A leading tab opens an empty first field, but one trailing tab only closes the last field:
    // "a\tb\t" gives two fields, "a\t\t" gives "a" and one empty field. The legacyKind column pins
    // legacyLogKind's answer for the same text, so both readings of a line are checked together.
    void fields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("legacyKind");
        QTest::newRow("empty") << QString() << QStringList{} << 0;
        QTest::newRow("one tab") << "\t" << QStringList{""} << 0;
        QTest::newRow("final tab dropped") << "a\tb\t" << QStringList{"a", "b"} << 2;
        QTest::newRow("two final tabs") << "a\t\t" << QStringList{"a", ""} << 2;
        QTest::newRow("leading empty field") << "\ta" << QStringList{"", "a"} << 2;
        // A manual entry in the legacy layout: empty first field, date, time, the position text,
        // then the measurement field that parseLegacyMeasurement reads.
        QTest::newRow("manual legacy line")
            << "\t05.03.02\t00:13:48\tNr.: 1\t  79.8%  27.8\u00F8C"
            << QStringList{"", "05.03.02", "00:13:48", "Nr.: 1", "  79.8%  27.8\u00F8C"} << 1;
        QTest::newRow("three fields") << "a\tb\tc" << QStringList{"a", "b", "c"} << 0;
    }
    void fields() {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QFETCH(int, legacyKind);
        QCOMPARE(splitLogFields(text), fields);
        QCOMPARE(legacyLogKind(text), legacyKind);
    }

    // Tabs and printable characters beyond ASCII such as ø, ˜ and € are not flagged; NUL, U+0003,
    // ESC, DEL and U+0081 each are.
    void controlCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("control");
        QTest::newRow("tabs and text") << "Nr.: 1\t12.4% 27.8\u00F8C \u02DC\u20AC" << false;
        QTest::newRow("NUL") << QString("12.") + QChar(0) + "4%" << true;
        QTest::newRow("a marker inside") << QString("12.4") + QChar(3) << true;
        QTest::newRow("escape") << "\x1B[0m" << true;
        QTest::newRow("DEL") << "12\x7F" << true;
        QTest::newRow("byte 0x81, undefined in Windows-1252") << "12\u0081" << true;
    }
    void controlCharacters() {
        QFETCH(QString, text);
        QFETCH(bool, control);
        QCOMPARE(hasControlCharacter(text), control);
    }

    // Date and time are read by position as YY.MM.DD and HH:MM:SS, the year as 2000 plus YY, the
    // result in UTC: "18.12.31" with "23:59:59" gives 31 December 2018, 23:59:59. The parts must
    // form a real date and time, so month 13, hour 25 and 29 February 2019 are refused while 29
    // February 2020 is kept.
    void dateTime_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDateTime>("expected"); // invalid: the import ends with an error
        const QDateTime newYearsEve(QDate(2018, 12, 31), QTime(23, 59, 59), Qt::UTC);
        QTest::newRow("separate texts") << "18.12.31"
                                        << "23:59:59" << newYearsEve;
        QTest::newRow("separators not looked at") << "18-12/31"
                                                  << "23.59,59" << newYearsEve;
        // A date text of one space means the time text holds date and time separated by a space;
        // it must then start with the date, so the padded row is refused.
        QTest::newRow("date of one space") << " "
                                           << "18.12.31 23:59:59" << newYearsEve;
        QTest::newRow("date of one space, padded") << " "
                                                   << " 18.12.31   23:59:59 " << QDateTime();
        QTest::newRow("legacy example")
            << "05.03.02"
            << "00:13:47" << QDateTime(QDate(2005, 3, 2), QTime(0, 13, 47), Qt::UTC);
        QTest::newRow("month 13") << "18.13.01"
                                  << "10:00:00" << QDateTime();
        QTest::newRow("hour 25") << "18.12.01"
                                 << "25:00:00" << QDateTime();
        QTest::newRow("29 February of a leap year")
            << "20.02.29"
            << "00:00:00" << QDateTime(QDate(2020, 2, 29), QTime(0, 0), Qt::UTC);
        QTest::newRow("29 February otherwise") << "19.02.29"
                                               << "00:00:00" << QDateTime();
        // Signs, letters, a short date and an empty time are all refused; none is read as zero.
        QTest::newRow("a sign is no year") << "-1.01.01"
                                           << "10:00:00" << QDateTime();
        QTest::newRow("a sign is no second") << "18.12.01"
                                             << "10:00:-1" << QDateTime();
        QTest::newRow("letters") << "ab.12.01"
                                 << "10:00:00" << QDateTime();
        QTest::newRow("short date") << "18.12"
                                    << "10:00:00" << QDateTime();
        QTest::newRow("empty time") << "18.12.01"
                                    << "" << QDateTime();
    }
    void dateTime() {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QDateTime, expected);
        // An invalid expected value marks a row that must throw support::Error; the early return
        // keeps QCOMPARE off a parse that yields no value.
        if (!expected.isValid()) {
            QVERIFY_THROWS_EXCEPTION(support::Error, parseLogDateTime(date, time));
            return;
        }
        QCOMPARE(parseLogDateTime(date, time), expected);
    }

    // Date and time in the time text, and the integer texts behind every component and
    // position, read alike whatever the regional format.
    void dateAndTimeInOneText_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDateTime>("expected"); // invalid: refused
        const QDateTime newYearsEve(QDate(2018, 12, 31), QTime(23, 59, 59), Qt::UTC);
        // Each row is added once per locale, with the locale in the row name and in the first
        // column, so every case runs under the German and the US regional format.
        for (const char* locale : {"de_DE", "en_US"}) {
            const auto row = [locale](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", locale, name) << QString::fromLatin1(locale);
            };
            // After the separating space, further blanks and tabs may precede the time, and
            // trailing blanks and CR are ignored.
            row("blanks after the space") << "18.12.31  \t 23:59:59" << newYearsEve;
            row("blanks at the end") << "18.12.31 23:59:59 \r" << newYearsEve;
            // Two-digit years fall in 2000 to 2099: 00 gives 2000 and 99 gives 2099, never 1999.
            row("year 00") << "00.01.01 00:00:00"
                           << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
            row("year 99") << "99.12.31 12:00:00"
                           << QDateTime(QDate(2099, 12, 31), QTime(12, 0), Qt::UTC);
            row("no space") << "18.12.31" << QDateTime();
            row("time cut short") << "18.12.31 23:59" << QDateTime();
            row("a plus sign") << "18.12.31 23:59:+9" << QDateTime();
        }
    }
    void dateAndTimeInOneText() {
        QFETCH(QString, locale);
        QFETCH(QString, time);
        QFETCH(QDateTime, expected);
        QLocale::setDefault(QLocale(locale));
        // The date text is a single space, which sends the row's whole text through the time text.
        const auto parse = [&] { return parseLogDateTime(u" ", time); };
        if (!expected.isValid())
            QVERIFY_THROWS_EXCEPTION(support::Error, parse());
        else
            QCOMPARE(parse(), expected);
    }

    // integerText takes one optional sign and decimal digits only, and the value must fit an int.
    // Leading zeros do not count toward the limit, so the 24-character row still gives 2147483647,
    // while 2147483648 is one past the maximum and refused. Blanks, a doubled sign and either
    // locale's group separator make the text no integer.
    void integers_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected"); // null: no integer text
        for (const char* locale : {"de_DE", "en_US"}) {
            const auto row = [locale](const char* text) -> QTestData& {
                return QTest::addRow("%s: '%s'", locale, text)
                       << QString::fromLatin1(locale) << QString::fromLatin1(text);
            };
            row("0") << QVariant(0);
            row("007") << QVariant(7);
            row("+7") << QVariant(7);
            row("-7") << QVariant(-7);
            row("2147483647") << QVariant(2147483647);
            // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int;
            // negating it would give a wider type, not an int in the QVariant.
            row("-2147483648") << QVariant(int(-2147483647 - 1));
            row("000000000000002147483647") << QVariant(2147483647);
            row("2147483648") << QVariant();
            row("-2147483649") << QVariant();
            row("99999999999999999999999") << QVariant();
            row("") << QVariant();
            row("-") << QVariant();
            row("+-1") << QVariant();
            row(" 1") << QVariant();
            row("1 ") << QVariant();
            row("1.000") << QVariant();
            row("1,000") << QVariant();
        }
    }
    void integers() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        QLocale::setDefault(QLocale(locale));
        const std::optional<int> value = integerText(text);
        QCOMPARE(value.has_value(), !expected.isNull());
        if (value)
            QCOMPARE(*value, expected.toInt());
    }

    // A number text is an optional minus, digits and at most one point, which may stand first or
    // last as in "-.5"; empty text is valid and means no number. Commas, exponents, "inf", an
    // inner minus and 1000000000000000.1, just past the largest magnitude, throw. A position text
    // is trimmed from firstChar on and read as an integer, so "Nr.:   3  " gives 3.
    void numbersAndPositions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("firstChar"); // 0: a number text, otherwise a position text
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("valid");
        QTest::newRow("number") << "12.4" << 0 << 12.4 << true;
        QTest::newRow("negative") << "-3.5" << 0 << -3.5 << true;
        QTest::newRow("empty is no number") << "" << 0 << qQNaN() << true;
        QTest::newRow("two points") << "1.2.3" << 0 << 0.0 << false;
        QTest::newRow("lone minus") << "-" << 0 << 0.0 << false;
        QTest::newRow("comma") << "12,4" << 0 << 0.0 << false;
        QTest::newRow("minus inside") << "1-2" << 0 << 0.0 << false;
        QTest::newRow("lone point") << "." << 0 << 0.0 << false;
        QTest::newRow("point at the ends") << "-.5" << 0 << -0.5 << true;
        // Nineteen digits are more than a double holds, so the result must round exactly as the
        // compiler rounds the same literal.
        QTest::newRow("long fraction rounds as the general conversion")
            << "0.1234567890123456789" << 0 << 0.1234567890123456789 << true;
        QTest::newRow("fifteen digits") << "123456789.012345" << 0 << 123456789.012345 << true;
        QTest::newRow("at the largest magnitude") << "-1000000000000000.0" << 0 << -1e15 << true;
        QTest::newRow("beyond the largest magnitude") << "1000000000000000.1" << 0 << 0.0 << false;
        QTest::newRow("400 digits") << QString(400, u'9') << 0 << 0.0 << false;
        QTest::newRow("exponent") << "1e308" << 0 << 0.0 << false;
        QTest::newRow("infinity") << "inf" << 0 << 0.0 << false;
        QTest::newRow("position from the 5th") << "Nr.: 17" << 5 << 17.0 << true;
        QTest::newRow("position trimmed") << "Nr.:   3  " << 5 << 3.0 << true;
        QTest::newRow("position from the 4th") << "Nr. 8" << 4 << 8.0 << true;
        QTest::newRow("position not an integer") << "Nr.: x1" << 5 << 0.0 << false;
        QTest::newRow("position missing") << "Nr.:" << 5 << 0.0 << false;
        QTest::newRow("position too large") << "Nr.: 99999999999" << 5 << 0.0 << false;
    }
    void numbersAndPositions() {
        QFETCH(QString, text);
        QFETCH(int, firstChar);
        QFETCH(double, expected);
        QFETCH(bool, valid);
        const auto parse = [&] {
            // Position results are ints widened to double so both kinds share the expected column;
            // orNaN turns an empty number result into the NaN the "empty" row expects.
            return firstChar == 0 ? orNaN(parseNumberText(text))
                                  : double(parsePositionText(text, firstChar));
        };
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(support::Error, parse());
            return;
        }
        QCOMPARE(parse(), expected);
    }

    void numbersAreCorrectlyRounded() {
        // The same double as the general conversion, bit for bit, for every form of number.
        QRandomGenerator random(12345);
        for (int i = 0; i < 20000; ++i) {
            const int digits = 1 + int(random.bounded(17));
            QString text = random.bounded(2) ? QStringLiteral("-") : QString();
            // point is drawn from 0 to digits: 0 puts the point first, as in "-.42", and d never
            // reaches digits, so that draw leaves an integer text; digits 3 with point 1 gives,
            // say, "7.05".
            const int point = int(random.bounded(digits + 1));
            for (int d = 0; d < digits; ++d) {
                if (d == point)
                    text += u'.';
                text += QChar(u'0' + random.bounded(10));
            }
            if (std::fabs(text.toDouble()) > kMaxMagnitude)
                QVERIFY_THROWS_EXCEPTION(support::Error, parseNumberText(text));
            else // exactly
                QVERIFY2(parseNumberText(text) == text.toDouble(), qPrintable(text));
        }
    }

    // Each text is split into a leading number and the unit after it, and the unit goes through
    // the program's table: ø or Ø before C or F comes out as °, þ after g/m as ³, and % stays. A
    // unit without a number gives NaN, a blank before the unit stays in it, and a 120-character
    // unit is cut to 100.
    void valueAndUnit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        QTest::newRow("degree C") << "27.8\u00F8C" << 27.8 << "\u00B0C";
        QTest::newRow("degree F") << "-3.5\u00F8F" << -3.5 << "\u00B0F";
        QTest::newRow("capital O slash") << "27.8\u00D8C" << 27.8 << "\u00B0C";
        QTest::newRow("cubic metre") << "12.1g/m\u00FE" << 12.1 << "g/m\u00B3";
        QTest::newRow("percent, not in the table") << "79.8%" << 79.8 << "%";
        QTest::newRow("no unit") << "45" << 45.0 << "";
        QTest::newRow("lone percent: no number") << "%" << qQNaN() << "%";
        QTest::newRow("empty") << "" << qQNaN() << "";
        QTest::newRow("line 1 keeps its blank") << "12\u00B0 C" << 12.0 << " \u00B0C";
        QTest::newRow("unit cut at 100") << "1" + QString(120, 'x') << 1.0 << QString(100, 'x');
    }
    void valueAndUnit() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, unit);
        const MeasuredValue measured = splitValueAndUnit(text, programTable());
        QCOMPARE(orNaN(measured.value), value);
        QCOMPARE(measured.unit, unit);
    }

    // A measured text whose number goes on beyond the number text holds a number the grammar
    // cannot read: refused, never read as its first digits with the rest as the unit.
    void numbersBeyondTheGrammarAreRefused_data() {
        // Each text starts like a number but goes on with an exponent, a decimal comma, an
        // infinity or NaN word, a plus sign or a second point; "+12.4%" is refused here although
        // integerText accepts "+7".
        QTest::addColumn<QString>("text");
        for (const char* text : {"1e308%", "1E-5%", "2.5e+3\u00F8C", "1.234,5%", "inf%", "-INF%",
                                 "nan", "NaN\u00F8C", "+12.4%", "+.5%", "1.2.3%"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }
    void numbersBeyondTheGrammarAreRefused() {
        QFETCH(QString, text);
        // Every reader of measured values gets the same texts: alone, as a combined field, and as
        // the second value after "1% " in combined and legacy fields, so a later value meets the
        // same grammar as the first.
        QVERIFY_THROWS_EXCEPTION(support::Error, splitValueAndUnit(text, programTable()));
        QVERIFY_THROWS_EXCEPTION(support::Error, parseCombinedMeasurement(text, programTable()));
        QVERIFY_THROWS_EXCEPTION(support::Error, parseCombinedMeasurement("1% " + text,
                                                                          programTable()));
        QVERIFY_THROWS_EXCEPTION(support::Error, parseLegacyMeasurement("1% " + text));
    }

    // Legacy fields hold a moisture ending in % and a temperature after it, with any blanks, even
    // 120, around them; without % the whole field is the temperature, which may lack its unit.
    // Combined fields are trimmed and split at a space into two converted values; with no space
    // there is only the moisture.
    void measurementFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<double>("moisture");
        QTest::addColumn<QString>("moistureUnit");
        QTest::addColumn<double>("temperature");
        QTest::addColumn<QString>("temperatureUnit");
        QTest::newRow("legacy") << "  79.8%  27.8\u00F8C" << true << 79.8 << "" << 27.8 << "";
        QTest::newRow("legacy without blanks")
            << "79.8%27.8\u00F8C" << true << 79.8 << "" << 27.8 << "";
        QTest::newRow("legacy without %: only a temperature")
            << "27.8\u00F8C" << true << qQNaN() << "" << 27.8 << "";
        QTest::newRow("legacy temperature without its unit")
            << "79.8%  21.5" << true << 79.8 << "" << 21.5 << "";
        QTest::newRow("legacy field read whole")
            << "79.8%" + QString(120, u' ') + "27.8\u00F8C" << true << 79.8 << "" << 27.8 << "";
        QTest::newRow("legacy without temperature") << "79.8%" << true << 79.8 << "" << qQNaN()
                                                    << "";
        QTest::newRow("combined") << " 12.4% 27.8\u00F8C " << false << 12.4 << "%" << 27.8
                                  << "\u00B0C";
        // K is not in the table, yet ø still becomes °, so that replacement needs no table entry.
        QTest::newRow("combined, unit off the table keeps ø→°")
            << "12.4% 27.8\u00F8K" << false << 12.4 << "%" << 27.8 << "\u00B0K";
        QTest::newRow("combined without a space: only the moisture")
            << "12.6%" << false << 12.6 << "%" << qQNaN() << "";
        QTest::newRow("combined, unit without a number")
            << "% 27.8\u00F8C" << false << qQNaN() << "%" << 27.8 << "\u00B0C";
    }
    // The legacy branch returns before any unit is compared, so legacy rows leave their unit
    // columns unused.
    void measurementFields() {
        QFETCH(QString, field);
        QFETCH(bool, legacy);
        QFETCH(double, moisture);
        QFETCH(QString, moistureUnit);
        QFETCH(double, temperature);
        QFETCH(QString, temperatureUnit);
        if (legacy) {
            const LegacyMeasurement measured = parseLegacyMeasurement(field);
            QCOMPARE(orNaN(measured.moisture), moisture);
            QCOMPARE(orNaN(measured.temperature), temperature);
            return;
        }
        const CombinedMeasurement measured = parseCombinedMeasurement(field, programTable());
        QCOMPARE(orNaN(measured.moisture.value), moisture);
        QCOMPARE(measured.moisture.unit, moistureUnit);
        QCOMPARE(orNaN(measured.temperature.value), temperature);
        QCOMPARE(measured.temperature.unit, temperatureUnit);
    }

    // Each list line is name=value, split at the first = so the value keeps later ones. Names
    // match ignoring letter case but including trailing blanks; the first matching line with a
    // non-empty value decides, and a name without one converts to itself, as "Fichte" does.
    void conversionTable_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("converted"); // the name itself when there is no conversion
        const QString program = support::namedString(QStringLiteral("strunitconvertlist"));
        QTest::newRow("sort name with ˜") << program << "\u02DC frei     % "
                                          << "frei";
        QTest::newRow("relative humidity") << program << "relFeuchte % "
                                           << "relative Feuchte";
        QTest::newRow("letter case ignored") << program << "relfeuchte % "
                                             << "relative Feuchte";
        QTest::newRow("trailing blank is part of the name") << program << "abs F   g/m\u00FE "
                                                            << "absolute Feuchte";
        QTest::newRow("not in the table") << program << "Fichte"
                                          << "Fichte";
        QTest::newRow("value with a leading blank") << program << "Ugl bois   % "
                                                    << " EMC Bois";
        QTest::newRow("first line decides") << "a=1\nA=2"
                                            << "a"
                                            << "1";
        QTest::newRow("an empty value is no match: a later line decides") << "a=\nA=2"
                                                                           << "a"
                                                                           << "2";
        QTest::newRow("only an empty value: no conversion") << "a="
                                                            << "a"
                                                            << "a";
        QTest::newRow("value keeps its =") << "a=b=c"
                                           << "a"
                                           << "b=c";
    }
    void conversionTable() {
        QFETCH(QString, list);
        QFETCH(QString, name);
        QFETCH(QString, converted);
        const UnitConversionTable table(list);
        QCOMPARE(table.convert(name), converted);
        QCOMPARE(table.convert(name), converted); // the second lookup is served from memory
    }

    // The memory of recent look-ups, over more names than it keeps and in changing order,
    // gives every name its own conversion; the empty name is a name like any other.
    void conversionTableRemembersEachName() {
        // The first line gives the empty name a value, and d's only value is empty, so d converts
        // to itself.
        const UnitConversionTable table(QStringLiteral("=empty\na=1\nB=2\nc=3\nd=\nE=5\nf=6"));
        const QList<std::pair<QString, QString>> expected{
            {"", "empty"}, {"a", "1"}, {"b", "2"}, {"A", "1"}, {"c", "3"}, {"d", "d"},
            {"e", "5"},    {"x", "x"}, {"f", "6"}, {"B", "2"}, {"", "empty"}};
        // Three passes of eleven look-ups, names repeated in both letter cases, draw answers from
        // remembered and re-read entries alike; each must equal the first matching table line.
        for (int round = 0; round < 3; ++round)
            for (const auto& [name, converted] : expected)
                QCOMPARE(table.convert(name), converted);
    }

    void programTableHasItsLines() {
        // Lines are counted with splitLogLines, so a break at the end of the named string adds no
        // line.
        QCOMPARE(splitLogLines(support::namedString(QStringLiteral("strunitconvertlist"))).size(),
                 23);
        // Every language carries the same table (the German one).
        for (int language = 2; language <= 5; ++language)
            QCOMPARE(support::namedString(QStringLiteral("strunitconvertlist"), language),
                     support::namedString(QStringLiteral("strunitconvertlist"), 1));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; nothing here needs widgets.
QTEST_GUILESS_MAIN(TestLogText)
#include "tst_logtext.moc"
