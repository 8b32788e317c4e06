// Whole log texts through the real import into a real embedded database: the six readers, the
// dispatch, chains, the duplicate test, the time spread and what malformed text leaves behind.
#include "ImportTestSupport.h"

#include "support/Folders.h"
#include "import/ImportSummary.h"
#include "support/Language.h"
#include "support/RegionalFormat.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

namespace {

// Drives whole log texts through the import into an embedded database, then checks what the
// tables, the import report, the prompts and the event log hold afterwards. Helpers in the
// anonymous namespace build each log layout as text, and the test slots take those texts through
// table-driven _data functions. Each slot builds its own ImportCase over the shared DataCases,
// runs the text and compares database rows, given as pipe-joined strings, with its expected lists.
// Most slots expect the RecordingPrompts message list to be empty at the end, so init clears it
// before every slot, and slots that provoke a duplicate clear it after. kDuplicate is the first
// line the German refused-series text must start with.
const QString kDuplicate =
    QStringLiteral("Messreihe ist bereits vorhanden und kann nicht in DB eingelesen werden.");

// The instrument's example of a manual log in the legacy format, as it stands.
QString legacyManual() {
    // The header's dates are year.month.day, so 05.03.02 is stored as 2005-03-02. It announces
    // 4logs, yet the readers table expects one series with exactly one reading, at 00:13:48.
    return logText("\t\t\t\tRkferenz\t25\t05.03.02\t00:13:47\t4logs  79.8%\t05.03.02\t00:13:53\n"
                   "\t05.03.02\t00:13:48\tNr.: 1\t  79.8%  27.8\u00F8C\n");
}

// Start and end default to 30 seconds apart. Passing them reversed, as the "ending before it
// starts" row does, makes the same four readings run backwards in time. The value lines carry no
// time of their own, so their times come from spreading them between start and end.
QString legacyAuto(const QString& start = "10:00:00", const QString& end = "10:00:30") {
    return logText("\tA\tB\tC\tFichte\tHF1\t18.03.05\t" + start + "\t4logs\t18.03.05\t" + end +
                   "\n"
                   "Nr.: 1\t79.8%  27.8\u00F8C\n"
                   "Nr.: 2\t79.6%  27.8\u00F8C\n"
                   "Nr.: 3\t79.4%  27.9\u00F8C\n"
                   "Nr.: 4\t79.2%  28.0\u00F8C\n");
}

// Builds one 12-field marked header line: the serial between X and Y, three fields P1 to P3, sort,
// sensor, day, start, a 2logs count, day again, end and a trailing field. The result is not passed
// through logText, so callers wrap the whole text themselves. The defaults for sort and sensor
// give the "frei" and MS1 seen in the expected rows.
QString markedAutoHeader(const QString& serial, const QString& day, const QString& start,
                         const QString& end, const QString& sort = "\u02DC frei     % ",
                         const QString& sensor = "MS1") {
    return "X" + serial + "Y<1>\tP1\tP2\tP3\t" + sort + "\t" + sensor + "\t" + day + "\t" + start +
           "\t2logs\t" + day + "\t" + end + "\tignored\n";
}

// Serial 4711 with two readings over 30 seconds, so the expected readings fall on 10:00:00 and
// 10:00:30.
QString markedAuto() {
    return logText(markedAutoHeader("4711", "18.03.05", "10:00:00", "10:00:30") +
                   "<3>Nr.: 1\t12.4% 27.8\u00F8C\n"
                   "<3>Nr.: 2\t12.6% 27.9\u00F8C\n");
}

// Each value line carries its own date and time. The second line pads its values with spaces, and
// the readers table expects them stored as 13 and 28.1.
QString markedManual() {
    return logText("X4711Y<1>\tM1\t\t\tBuche\tMS1\t18.03.05\t11:00:00\t2logs\t18.03.05\t11:05:00\n"
                   "<2>18.03.05\t11:00:00\tNr.: 1\t12.4% 27.8\u00F8C\n"
                   "<2>18.03.05\t11:05:00\tNr.: 2\t 13.0% 28.1\u00F8C \n");
}

// The 17-field header has no log count. In the second value line the moisture field (index 3,
// counting from 0) is empty, and the readers table expects the 12.0% of field 6 in its place,
// stored as 12.
QString markedManualLong() {
    return logText("X4711Y<1>\tL1\tL2\tL3\tBuche\tMS2\t18.03.05\t12:00:00\t18.03.05\t12:01:00"
                   "\tx\tx\tx\tx\tx\tx\tx\n"
                   "<2>18.03.05\t12:00:00\tNr.: 1\t 12.4% \t27.8\u00F8C\ta\tb\tc\td\n"
                   "<2>18.03.05\t12:01:00\tNr.: 2\t\t28.0\u00F8C\ta\t12.0%\tc\td\n");
}

// The values are placed by the column-name line that follows the header. The first reading fills
// weight, bulk and atro, which are expected as 3.2 kg, 450 g/m³ and 14.2 %. Its "other" column and
// its ninth field are never stored. The second reading gives only moisture and temperature, so its
// six extra columns are expected empty. The sort field is expected back as "abs. Feuchte
// Testliner".
QString columnManual() {
    return logText("X12345Y<1>A1\tA2<1>Kopf\t\u02DCaF Testl % \tCS1\t18.03.05\t13:00:00\t18.03.05"
                   "\t13:10:00\textra\n"
                   "<2>datetime\tpos\tmoisture\ttemp\tweight\tbulk\tatro\tother\n"
                   "<2> 18.03.05 13:00:00\tNr.: 1\t12.4%\t27.8\u00F8C\t3.2kg\t450g/m\u00FE\t14.2%"
                   "\t9x\tnever\n"
                   "<2> 18.03.05 13:10:00\tNr.: 2\t12.8%\t28.1\u00F8C\n"
                   "<5>\n");
}

// Only the first value line carries the marker before its leading space; the other two start with
// the space alone. The three readings are spread over 20 seconds: 14:00:00, 14:00:10 and 14:00:20.
QString columnAuto() {
    return logText("X12345Y<1>A1<1>Auto\tBuche\tCS2\t18.03.05\t14:00:00\t18.03.05\t14:00:20\n"
                   "<3>pos\tmoisture\ttemp\n"
                   "<3> Nr. 1\t12.4%\t27.8\u00F8C\n"
                   " Nr. 2\t12.5%\t27.9\u00F8C\n"
                   " Nr. 3\t12.6%\t28.0\u00F8C\n"
                   "<5>\n");
}

// Two automatic series in the marked format, the second header right after the first's values.
QString markedChain() {
    // The second series has serial 4712, sort Buche and starts and ends at the same moment. Its
    // single reading is therefore expected at 09:00:00.
    return logText(markedAutoHeader("4711", "18.03.05", "10:00:00", "10:00:30") +
                   "<3>Nr.: 1\t12.4% 27.8\u00F8C\n"
                   "<3>Nr.: 2\t12.6% 27.9\u00F8C\n" +
                   markedAutoHeader("4712", "18.03.06", "09:00:00", "09:00:00", "Buche") +
                   "<3>Nr.: 1\t11.0% 20.0\u00F8C\n");
}

// One series of each of the seven layouts the six readers take, as the instrument writes them,
// numbered so that several follow each other in one text: series n lies on day 5 + n, starts at
// 10:00:00 and holds three readings 10 seconds apart (20 seconds for the automatic logs' spread).
using SeriesText = QString (*)(int n);

// Zero-pads 5 + n to two digits: n = 0 gives 18.03.05 (stored as 2018-03-05) and n = 2 gives
// 18.03.07.
QString chainDay(int n) {
    return QStringLiteral("18.03.%1").arg(5 + n, 2, 10, QLatin1Char('0'));
}

// QString::arg fills the lowest remaining marker each time, and every occurrence of it. Here %1
// takes the padded seconds, %2 the position and both %3 the index. For i = 2 this gives
// "10:00:20", "Nr.: 3", "12.0%" and "22.5", and chainsOfSeriesOfOneKind expects those stored as 12
// and 22.5.
QString legacyManualSeries(int n) {
    QString text = "\t\t\t\tFichte\t25\t" + chainDay(n) + "\t10:00:00\t3logs  12.4%\t" +
                   chainDay(n) + "\t10:00:20\n";
    for (int i = 0; i < 3; ++i)
        text += "\t" + chainDay(n) + QStringLiteral("\t10:00:%1\tNr.: %2\t  1%3.0%  2%3.5\u00F8C\n")
                                         .arg(i * 10, 2, 10, QLatin1Char('0'))
                                         .arg(i + 1)
                                         .arg(i);
    return text;
}

// The value lines hold no time, so the reader must spread them. %1 is the position and %2, used
// twice, is the index: i = 1 gives "Nr.: 2\t11.0%  21.5" followed by the unit.
QString legacyAutoSeries(int n) {
    QString text = "\tA\tB\tC\tFichte\tHF1\t" + chainDay(n) + "\t10:00:00\t3logs\t" + chainDay(n) +
                   "\t10:00:20\n";
    for (int i = 0; i < 3; ++i)
        text += QStringLiteral("Nr.: %1\t1%2.0%  2%2.5\u00F8C\n").arg(i + 1).arg(i);
    return text;
}

// Same readings and times as the legacy manual series, but in the marked layout with the value
// line's date and time in separate tab fields.
QString markedManualSeries(int n) {
    QString text = "X4711Y<1>\tM1\t\t\tBuche\tMS1\t" + chainDay(n) + "\t10:00:00\t3logs\t" +
                   chainDay(n) + "\t10:00:20\n";
    for (int i = 0; i < 3; ++i)
        text += "<2>" + chainDay(n) + QStringLiteral("\t10:00:%1\tNr.: %2\t1%3.0% 2%3.5\u00F8C\n")
                                          .arg(i * 10, 2, 10, QLatin1Char('0'))
                                          .arg(i + 1)
                                          .arg(i);
    return text;
}

// The 17-field header has no log count, and each value line carries four trailing filler fields
// after moisture and temperature.
QString markedManualLongSeries(int n) {
    QString text = "X4711Y<1>\tL1\tL2\tL3\tBuche\tMS2\t" + chainDay(n) + "\t10:00:00\t" +
                   chainDay(n) + "\t10:00:20\tx\tx\tx\tx\tx\tx\tx\n";
    for (int i = 0; i < 3; ++i)
        text += "<2>" + chainDay(n) +
                QStringLiteral("\t10:00:%1\tNr.: %2\t1%3.0%\t2%3.5\u00F8C\ta\tb\tc\td\n")
                    .arg(i * 10, 2, 10, QLatin1Char('0'))
                    .arg(i + 1)
                    .arg(i);
    return text;
}

// The marked automatic header is reused with the series' own day and a 20-second span, so three
// readings land 10 seconds apart.
QString markedAutoSeries(int n) {
    QString text = markedAutoHeader("4711", chainDay(n), "10:00:00", "10:00:20");
    for (int i = 0; i < 3; ++i)
        text += QStringLiteral("<3>Nr.: %1\t1%2.0% 2%2.5\u00F8C\n").arg(i + 1).arg(i);
    return text;
}

// Opens with a different lead-in than columnManual ("<5>12345:" rather than X12345Y). Date and
// time in the value lines are joined by a space inside one field, after a leading space.
QString columnManualSeries(int n) {
    QString text = "<5>12345:<1>vantor sim\t1.0<1>Probe\tBuche\tCS1\t" + chainDay(n) +
                   "\t10:00:00\t" + chainDay(n) + "\t10:00:20\n"
                   "<2>datetime\tpos\tmoisture\ttemp\n";
    for (int i = 0; i < 3; ++i)
        text += "<2> " + chainDay(n) + QStringLiteral(" 10:00:%1\tNr.: %2\t1%3.0%\t2%3.5\u00F8C\n")
                                           .arg(i * 10, 2, 10, QLatin1Char('0'))
                                           .arg(i + 1)
                                           .arg(i);
    return text;
}

// The positions are written "Nr.1" with no colon or space, and the value lines hold no time, so
// the reader spreads them over the header's 20 seconds.
QString columnAutoSeries(int n) {
    QString text = "<5>12345:<1>vantor sim\t1.0<1>Probe\tBuche\tCS2\t" + chainDay(n) +
                   "\t10:00:00\t" + chainDay(n) + "\t10:00:20\n"
                   "<3>pos\tmoisture\ttemp\n";
    // Only the first value line of an automatic log carries two leading characters.
    for (int i = 0; i < 3; ++i)
        text += QString(i == 0 ? "<3> " : "<3>") +
                QStringLiteral("Nr.%1\t1%2.0%\t2%2.5\u00F8C\n").arg(i + 1).arg(i);
    return text;
}

// A legacy automatic log named by its sensor, on day 5 + n, over 10 seconds; its value lines
// as given ("Nr.: x" cannot be read, a moisture of 150% is one the test's database refuses).
QString sensorLog(const QString& sensor, int n, const QStringList& readings = {"12.4%  27.8"}) {
    // The header always says 1logs, whatever the number of readings given. A reading that begins
    // with "Nr." is put in as written. Any other is numbered by its place in the list and given
    // the temperature unit: {"150%  27.8"} becomes "Nr.: 1\t150%  27.8" plus the unit. Two calls
    // with the same sensor and n produce the same header, which is how the duplicate cases repeat
    // a series.
    QString text = "\tA\tB\tC\tFichte\t" + sensor + "\t" + chainDay(n) + "\t10:00:00\t1logs\t" +
                   chainDay(n) + "\t10:00:10\n";
    for (qsizetype i = 0; i < readings.size(); ++i)
        text += readings[i].startsWith("Nr.") ? readings[i] + "\n"
                                               : QStringLiteral("Nr.: %1\t%2\u00F8C\n")
                                                     .arg(i + 1)
                                                     .arg(readings[i]);
    return logText(text);
}

} // namespace

// Each slot sets up a fresh ImportCase from m_cases, so ids start at 1 in every test. A _data
// function supplies the rows that the slot of the same name without the suffix fetches.
class TestLogImport : public QObject {
    Q_OBJECT
    DataCases m_cases;
    // Collects the messages the code under test would show to the user; the slots check it is
    // empty, or clear it when a duplicate was expected.
    RecordingPrompts m_prompts;

private slots:
    // Sets the event log's line memory to 1 << 20 (1,048,576) once for the whole run. The tests
    // that count events and read back currentEvents() do so after this setting is in place.
    void initTestCase() { support::getEventLog().setLineMemory(1 << 20); }
    // Cleared before each slot so that an isEmpty check sees only the messages of its own slot.
    void init() { m_prompts.messages.clear(); }

    // Expected series rows read: id, serial ("-" for legacy logs), the three header fields, sort,
    // sensor, start, end and kind. The kind is 1 for manual and 2 for automatic, as the rows show.
    // Value rows read: id, position, date, moisture and its unit, temperature and its unit.
    void readers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("series");
        QTest::addColumn<QStringList>("values");
        // Names the extra columns that db.values also returns. It is empty when only the basic
        // columns are compared.
        QTest::addColumn<QString>("further"); // value columns beyond the basic ones

        QTest::newRow("legacy manual, the instrument's example")
            << legacyManual()
            << QStringList{"1|-|-|-|-|Rkferenz|25|2005-03-02 00:13:47|2005-03-02 00:13:53|1"}
            << QStringList{"1|1|2005-03-02 00:13:48|79.8|% F|27.8|\u00B0 C"} << QString();
        // Four readings over 30 seconds make three gaps, so 30 / 3 = 10 seconds apart. Legacy logs
        // keep their units as "% F" and "° C", while the other layouts give "%" and "°C".
        QTest::newRow("legacy automatic, times spread over 4 rows")
            << legacyAuto()
            << QStringList{"1|-|A|B|C|Fichte|HF1|2018-03-05 10:00:00|2018-03-05 10:00:30|2"}
            << QStringList{"1|1|2018-03-05 10:00:00|79.8|% F|27.8|\u00B0 C",
                           "1|2|2018-03-05 10:00:10|79.6|% F|27.8|\u00B0 C",
                           "1|3|2018-03-05 10:00:20|79.4|% F|27.9|\u00B0 C",
                           "1|4|2018-03-05 10:00:30|79.2|% F|28|\u00B0 C"}
            << QString();
        // The sort field, written with a leading sign and padding, is expected to be stored as
        // just "frei".
        QTest::newRow("marked automatic, 12-field header, sort name converted")
            << markedAuto()
            << QStringList{"1|4711|P1|P2|P3|frei|MS1|2018-03-05 10:00:00|2018-03-05 10:00:30|2"}
            << QStringList{"1|1|2018-03-05 10:00:00|12.4|%|27.8|\u00B0C",
                           "1|2|2018-03-05 10:00:30|12.6|%|27.9|\u00B0C"}
            << QString();
        QTest::newRow("marked manual, 11-field header")
            << markedManual()
            << QStringList{"1|4711|M1|-|-|Buche|MS1|2018-03-05 11:00:00|2018-03-05 11:05:00|1"}
            << QStringList{"1|1|2018-03-05 11:00:00|12.4|%|27.8|\u00B0C",
                           "1|2|2018-03-05 11:05:00|13|%|28.1|\u00B0C"}
            << QString();
        QTest::newRow("marked manual, 17-field header, empty field 3 falls back to 6")
            << markedManualLong()
            << QStringList{"1|4711|L1|L2|L3|Buche|MS2|2018-03-05 12:00:00|2018-03-05 12:01:00|1"}
            << QStringList{"1|1|2018-03-05 12:00:00|12.4|%|27.8|\u00B0C",
                           "1|2|2018-03-05 12:01:00|12|%|28|\u00B0C"}
            << QString();
        // WEIGHT to ATROIUNIT are requested by name. The second reading, which lacks those fields,
        // comes back as six "-" entries.
        QTest::newRow("column manual, fields by column name, field 8 never stored")
            << columnManual()
            << QStringList{"1|12345|Kopf|-|-|abs. Feuchte Testliner|CS1|2018-03-05 13:00:00|"
                           "2018-03-05 13:10:00|1"}
            << QStringList{"1|1|2018-03-05 "
                           "13:00:00|12.4|%|27.8|\u00B0C|3.2|kg|450|g/m\u00B3|14.2|%",
                           "1|2|2018-03-05 13:10:00|12.8|%|28.1|\u00B0C|-|-|-|-|-|-"}
            << QStringLiteral("WEIGHT, WEIGHTUNIT, BULK, BULKUNIT, ATRO, ATROIUNIT");
        QTest::newRow("column automatic, times spread over 3 rows")
            << columnAuto()
            << QStringList{"1|12345|Auto|-|-|Buche|CS2|2018-03-05 14:00:00|2018-03-05 14:00:20|2"}
            << QStringList{"1|1|2018-03-05 14:00:00|12.4|%|27.8|\u00B0C",
                           "1|2|2018-03-05 14:00:10|12.5|%|27.9|\u00B0C",
                           "1|3|2018-03-05 14:00:20|12.6|%|28|\u00B0C"}
            << QString();
        // Each series of the chain keeps its own serial (4711, then 4712) and its own sort, while
        // both show P1 to P3 from their headers.
        QTest::newRow("chain of two marked series, one serial number each")
            << markedChain()
            << QStringList{"1|4711|P1|P2|P3|frei|MS1|2018-03-05 10:00:00|2018-03-05 10:00:30|2",
                           "2|4712|P1|P2|P3|Buche|MS1|2018-03-06 09:00:00|2018-03-06 09:00:00|2"}
            << QStringList{"1|1|2018-03-05 10:00:00|12.4|%|27.8|\u00B0C",
                           "1|2|2018-03-05 10:00:30|12.6|%|27.9|\u00B0C",
                           "2|1|2018-03-06 09:00:00|11|%|20|\u00B0C"}
            << QString();
        // With end before start the spread runs downwards. 30 seconds over three gaps still gives
        // 10-second steps, this time from 10:00:30 to 10:00:00.
        QTest::newRow("automatic log ending before it starts")
            << legacyAuto("10:00:30", "10:00:00")
            << QStringList{"1|-|A|B|C|Fichte|HF1|2018-03-05 10:00:30|2018-03-05 10:00:00|2"}
            << QStringList{"1|1|2018-03-05 10:00:30|79.8|% F|27.8|\u00B0 C",
                           "1|2|2018-03-05 10:00:20|79.6|% F|27.8|\u00B0 C",
                           "1|3|2018-03-05 10:00:10|79.4|% F|27.9|\u00B0 C",
                           "1|4|2018-03-05 10:00:00|79.2|% F|28|\u00B0 C"}
            << QString();
        // One second over three gaps is 333.33 ms per step, so readings 2 and 3 are expected at
        // .333 and .667 seconds.
        QTest::newRow("uneven spread rounds to the millisecond")
            << logText(markedAutoHeader("1", "18.03.05", "10:00:00", "10:00:01") +
                       "<3>Nr.: 1\t1% 2\u00F8C\n<3>Nr.: 2\t1% 2\u00F8C\n<3>Nr.: 3\t1% 2\u00F8C\n"
                       "<3>Nr.: 4\t1% 2\u00F8C\n")
            << QStringList{"1|1|P1|P2|P3|frei|MS1|2018-03-05 10:00:00|2018-03-05 10:00:01|2"}
            << QStringList{"1|1|2018-03-05 10:00:00|1|%|2|\u00B0C",
                           "1|2|2018-03-05 10:00:00.333|1|%|2|\u00B0C",
                           "1|3|2018-03-05 10:00:00.667|1|%|2|\u00B0C",
                           "1|4|2018-03-05 10:00:01|1|%|2|\u00B0C"}
            << QString();
    }
    // A fresh database per row. The report must not fail, the series and value rows must match the
    // expected lists, and no prompt may be raised.
    void readers() {
        QFETCH(QString, text);
        QFETCH(QStringList, series);
        QFETCH(QStringList, values);
        QFETCH(QString, further);
        ImportCase db(m_cases);
        const importer::ImportReport report = db.run(text);
        QVERIFY2(!report.failed(), qPrintable(report.error));
        QCOMPARE(db.series(), series);
        QCOMPARE(db.values(further), values);
        QVERIFY(m_prompts.messages.isEmpty());
    }

    // Every field stored as the instrument wrote it: the numeric part exactly, a missing part
    // empty (never 0), and a reading whose number the text does not hold refused with its
    // reason while the other readings of its series are stored. One table over the six
    // readers: POS|MVAL|UNIT|MTEMP|UNITTEMP of the rows stored, and the refused value lines.
    void valuesAsWritten_data() {
        // The refused entries read "n: text". n is the value line the reason must name, and text
        // is a part the reason must contain.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("refused"); // "line: part of the reason"
        // Reading 1's temperature has no unit sign and is still stored with "° C". Reading 2 has
        // only a temperature. Readings 3 to 5 write a number in a form that is refused with the
        // number quoted. Reading 6 is stored with no temperature, and the 400 nines of reading 7
        // are out of range.
        QTest::newRow("legacy automatic")
            << logText("\tA\tB\tC\tFichte\tHF1\t18.03.05\t10:00:00\t7logs\t18.03.05\t10:01:00\n"
                       "Nr.: 1\t79.8%  21.5\n"
                       "Nr.: 2\t27.8\u00F8C\n"
                       "Nr.: 3\t1.234,5%  20.0\u00F8C\n"
                       "Nr.: 4\t1e308%  20.0\u00F8C\n"
                       "Nr.: 5\tinf%  20.0\u00F8C\n"
                       "Nr.: 6\t79.8%\n"
                       "Nr.: 7\t" + QString(400, u'9') + "%  20.0\u00F8C\n")
            << QStringList{"1|79.8|% F|21.5|\u00B0 C", "6|79.8|% F|-|\u00B0 C"}
            << QStringList{"2: it has no moisture value", "3: '1.234,5'", "4: '1e308'",
                           "5: 'inf'", "7: out of range"};
        // The second line's date is "-1.01.01" and is refused with it quoted. The third repeats
        // position 1 and is refused, so only the first reading at position 1 is kept.
        QTest::newRow("legacy manual")
            << logText("\t\t\t\tRkferenz\t25\t05.03.02\t00:13:47\t3logs\t05.03.02\t00:13:53\n"
                       "\t05.03.02\t00:13:48\tNr.: 1\t  79.8%  27.8\u00F8C\n"
                       "\t-1.01.01\t00:13:49\tNr.: 2\t  79.8%  27.8\u00F8C\n"
                       "\t05.03.02\t00:13:50\tNr.: 1\t  70.0%  27.8\u00F8C\n")
            << QStringList{"1|79.8|% F|27.8|\u00B0 C"}
            << QStringList{"2: '-1' is not a valid date", "3: position 1 is repeated"};
        QTest::newRow("marked automatic")
            << logText(markedAutoHeader("1", "18.03.05", "10:00:00", "10:00:30") +
                       "<3>Nr.: 1\t12.6%\n"
                       "<3>Nr.: 2\t% 27.8\u00F8C\n"
                       "<3>Nr.: 3\t12.6" + QChar(0) + "% 27.8\u00F8C\n"
                       "<3>Nr.: 4\t-0.5% -3.25\u00F8F\n")
            << QStringList{"1|12.6|%|-|-", "4|-0.5|%|-3.25|\u00B0F"}
            << QStringList{"2: it has no moisture value", "3: it holds a control character"};
        // The refused number is quoted together with its percent sign as 'nan%'.
        QTest::newRow("marked manual")
            << logText("X4711Y<1>\tM1\t\t\tBuche\tMS1\t18.03.05\t11:00:00\t2logs\t18.03.05\t11:05:00\n"
                       "<2>18.03.05\t11:00:00\tNr.: 1\tnan% 27.8\u00F8C\n"
                       "<2>18.03.05\t11:05:00\tNr.: 2\t 13.0% 28.1\u00F8C \n")
            << QStringList{"2|13|%|28.1|\u00B0C"} << QStringList{"1: 'nan%'"};
        // Reading 1 has an empty temperature field and is stored without one. Reading 2 has both
        // field 3 and field 6 empty, so no moisture is found and it is refused.
        QTest::newRow("marked manual, 17-field header")
            << logText("X4711Y<1>\tL1\tL2\tL3\tBuche\tMS2\t18.03.05\t12:00:00\t18.03.05\t12:01:00"
                       "\tx\tx\tx\tx\tx\tx\tx\n"
                       "<2>18.03.05\t12:00:00\tNr.: 1\t 12.4% \t\ta\tb\tc\td\n"
                       "<2>18.03.05\t12:01:00\tNr.: 2\t\t28.0\u00F8C\ta\t\tc\td\n")
            << QStringList{"1|12.4|%|-|-"} << QStringList{"2: it has no moisture value"};
        // A decimal comma in the temperature refuses the whole reading, quoted with its unit. The
        // empty temperature of reading 1 is stored as empty.
        QTest::newRow("column manual, an empty temperature field")
            << logText("X12345Y<1>A1<1>Kopf\tBuche\tCS1\t18.03.05\t13:00:00\t18.03.05\t13:10:00\n"
                       "<2>datetime\tpos\tmoisture\ttemp\tweight\n"
                       "<2> 18.03.05 13:00:00\tNr.: 1\t12.4%\t\t3kg\n"
                       "<2> 18.03.05 13:10:00\tNr.: 2\t12.8%\t1,5\u00F8C\n<5>\n")
            << QStringList{"1|12.4|%|-|-"} << QStringList{"2: '1,5\u00F8C'"};
        // The first value line is preceded by both the enquiry character and the marker, and still
        // all three readings must be stored with nothing refused.
        QTest::newRow("column automatic, first value line after ENQ and marker")
            << logText("<5>12345:<1>vantor sim\t1.0<1>Probe\tBuche\tCS2\t18.03.05\t10:00:00"
                       "\t18.03.05\t10:00:20\n"
                       "<3>pos\tmoisture\ttemp\n"
                       "<5><3>Nr. 1\t10.0%\t20.5\u00F8C\n"
                       "<3>Nr. 2\t11.0%\t21.5\u00F8C\n"
                       "<3>Nr. 3\t12.0%\t22.5\u00F8C\n")
            << QStringList{"1|10|%|20.5|\u00B0C", "2|11|%|21.5|\u00B0C", "3|12|%|22.5|\u00B0C"}
            << QStringList{};
    }
    void valuesAsWritten() {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QStringList, refused);
        ImportCase db(m_cases);
        const importer::ImportReport report = db.run(text);
        QVERIFY2(!report.failed(), qPrintable(report.error));
        QCOMPARE(report.storedCount(), 1);
        QCOMPARE(db.rows("select POS, MVAL, UNIT, MTEMP, UNITTEMP from MEASUREMENTVALUE "
                         "order by MEASUREMENTID, POS"),
                 values);
        const QStringList reasons = report.series.first().refusedReadings;
        QCOMPARE(reasons.size(), refused.size());
        for (qsizetype i = 0; i < refused.size(); ++i)
            QVERIFY2(reasons[i].startsWith("value line " + refused[i].section(": ", 0, 0) + ": ") &&
                         reasons[i].contains(refused[i].section(": ", 1)),
                     qPrintable(reasons[i]));
    }

    // An instrument's clock knows no daylight-saving time: a series of the night the clocks go
    // forward in Berlin, inside the hour local time skips, is stored with the times it shows,
    // by either way a series is written and from JSON as well, and is the same log again when
    // it comes a second time.
    void wallClockTimesInTheDaylightSavingGap_data() {
        // Each case must store exactly one series. The times are compared as the wall-clock text
        // the database returns, not as converted instants.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("series"); // STARTTIME|ENDTIME
        QTest::addColumn<QStringList>("values"); // MDATE
        // Berlin skips from 02:00 to 03:00 local time on 2018-03-25, so 02:30:00 to 02:30:20 lies
        // wholly inside the gap.
        const QString header = markedAutoHeader("4711", "18.03.25", "02:30:00", "02:30:20");
        QTest::newRow("one reading") << logText(header + "<3>Nr.: 1\t12.4% 27.8\u00F8C\n")
                                     << QStringList{"2018-03-25 02:30:00|2018-03-25 02:30:20"}
                                     << QStringList{"2018-03-25 02:30:00"};
        QTest::newRow("three readings")
            << logText(header + "<3>Nr.: 1\t12.4% 27.8\u00F8C\n"
                                "<3>Nr.: 2\t12.5% 27.8\u00F8C\n"
                                "<3>Nr.: 3\t12.6% 27.8\u00F8C\n")
            << QStringList{"2018-03-25 02:30:00|2018-03-25 02:30:20"}
            << QStringList{"2018-03-25 02:30:00", "2018-03-25 02:30:10", "2018-03-25 02:30:20"};
        // The JSON series starts and ends at its single datetime, 02:30:40. Its one reading is
        // expected with MDATE 02:30:00.
        QTest::newRow("JSON") << QStringLiteral(
            "{\"measurements\": [{\"datetime\": \"2018-03-25 02:30:40\", \"barcode\": \"B1\", "
            "\"note\": \"\", \"calibration\": \"Weizen\", \"device\": \"HM8-KL\", "
            "\"serial_number\": \"12345\", \"version\": \"1\", \"result_gauged\": \"\", "
            "\"moisture\": \"14.5\"}]}")
                              << QStringList{"2018-03-25 02:30:40|2018-03-25 02:30:40"}
                              << QStringList{"2018-03-25 02:30:00"};
    }
    void wallClockTimesInTheDaylightSavingGap() {
        QFETCH(QString, text);
        QFETCH(QStringList, series);
        QFETCH(QStringList, values);
        // The former TZ value is kept, including whether it was set at all, so the guard can
        // restore exactly that state.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // A failing QCOMPARE returns from the slot early, and the scope guard still resets TZ, so
        // later tests do not run under Berlin time.
        const auto restoreZone = qScopeGuard([&zone] {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
        });
        // If the zone were not applied, 01:00 that night would not be one hour ahead of UTC (3600
        // seconds); the test is skipped rather than failed.
        if (QDateTime(QDate(2018, 3, 25), QTime(1, 0)).offsetFromUtc() != 3600)
            QSKIP("no time zone data for Europe/Berlin");
        ImportCase db(m_cases);
        QCOMPARE(db.run(text).storedCount(), 1);
        // As the database holds them, formatted by the server.
        const auto wallClock = [](const char* column) {
            return QStringLiteral("substring(cast(%1 as varchar(24)) from 1 for 19)")
                .arg(QLatin1String(column));
        };
        QCOMPARE(db.rows("select " + wallClock("STARTTIME") + ", " + wallClock("ENDTIME") +
                         " from MEASUREMENT"),
                 series);
        QCOMPARE(db.rows("select " + wallClock("MDATE") + " from MEASUREMENTVALUE order by POS"),
                 values);
        // The same text a second time must be refused as one duplicate. This shows the gap times
        // are compared as stored and not shifted on the way.
        const importer::ImportReport again = db.run(text);
        QCOMPARE(again.storedCount(), 0);
        QCOMPARE(again.count(importer::ImportReport::Outcome::Duplicate), 1);
        // The duplicate may have produced a message, which is cleared here.
        m_prompts.messages.clear();
    }

    // Several series of one kind in one text, each header right after the last value line of
    // the series before, as an instrument sends "all logs": every series is stored with its own
    // three readings (automatic logs spread over their own 20 seconds) and nothing ends early.
    void chainsOfSeriesOfOneKind_data() {
        // kind is the MANLOG value each layout's series must receive: 1 for the manual layouts and
        // 2 for the automatic ones.
        QTest::addColumn<SeriesText>("series");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kind");
        const struct {
            const char* name;
            SeriesText text;
            int kind;
        } layouts[] = {
            {"legacy manual", legacyManualSeries, 1},
            {"legacy automatic", legacyAutoSeries, 2},
            {"marked manual", markedManualSeries, 1},
            {"marked manual, 17-field header", markedManualLongSeries, 1},
            {"marked automatic", markedAutoSeries, 2},
            {"column manual", columnManualSeries, 1},
            {"column automatic", columnAutoSeries, 2},
        };
        // Seven layouts times two chain lengths make 14 rows, each named after its layout and
        // count.
        for (const auto& layout : layouts)
            for (const int count : {2, 3})
                QTest::addRow("%s, %d series", layout.name, count)
                    << layout.text << count << layout.kind;
    }
    // Builds the chain from series(0) to series(count - 1) and derives the expected rows from the
    // same numbering the helpers use.
    void chainsOfSeriesOfOneKind() {
        QFETCH(SeriesText, series);
        QFETCH(int, count);
        QFETCH(int, kind);
        QString text;
        QStringList expected;
        for (int n = 0; n < count; ++n) {
            text += series(n);
            // Series n is expected on 2018-03-(05 + n), matching chainDay's 18.03.(05 + n).
            const QString day = QStringLiteral("2018-03-%1 ").arg(5 + n, 2, 10, QLatin1Char('0'));
            // For n = 1, i = 2 and kind 2 this gives "2|3|2|2018-03-06 10:00:20|12|22.5". The
            // stored numbers lose the trailing ".0", so "1%6" with i = 2 yields 12.
            for (int i = 0; i < 3; ++i)
                expected << QStringLiteral("%1|%2|%3|%4%5|1%6|2%6.5")
                                .arg(n + 1)
                                .arg(i + 1)
                                .arg(kind)
                                .arg(day)
                                .arg(QStringLiteral("10:00:%1").arg(i * 10, 2, 10, QLatin1Char('0')))
                                .arg(i);
        }
        ImportCase db(m_cases);
        // The helpers return raw text, so logText is applied once to the whole chain.
        const importer::ImportReport report = db.run(logText(text));
        QVERIFY2(!report.failed(), qPrintable(report.error));
        QCOMPARE(report.storedCount(), count);
        QCOMPARE(db.rows("select v.MEASUREMENTID, v.POS, m.MANLOG, v.MDATE, v.MVAL, v.MTEMP "
                         "from MEASUREMENTVALUE v join MEASUREMENT m "
                         "on m.MEASUREMENTID = v.MEASUREMENTID order by 1, 2"),
                 expected);
        QVERIFY(m_prompts.messages.isEmpty());
    }

    void dispatch_data() {
        QTest::addColumn<QString>("text");
        // Each expected entry is id, MANLOG and the number of value rows stored for that id.
        QTest::addColumn<QStringList>("series"); // MEASUREMENTID|MANLOG|number of value rows
        // The header plus the first two readings of legacyAuto, with its line break restored. This
        // local string hides the legacyAutoSeries function within this function.
        const QString legacyAutoSeries = legacyAuto().section("\r\n", 0, 2) + "\r\n";
        // Texts this short or of a single line store nothing and must not fail.
        QTest::newRow("3 characters") << QStringLiteral("a\r\n") << QStringList{};
        QTest::newRow("one line") << legacyAuto().section("\r\n", 0, 0) + "\r\n" << QStringList{};
        QTest::newRow("legacy, second line of 3 fields") << logText("a\tb\tc\na\tb\tc\n"
                                                                    "a\tb\tc\n")
                                                         << QStringList{};
        // A trailing character 5 after a marked series must not switch the reader to the column
        // format.
        QTest::newRow("0x05 in the last line leaves a marked series marked")
            << markedAuto() + QChar(5) << QStringList{"1|2|2"};
        // A legacy text may mix kinds: the reader decides manual or automatic again for each
        // header, not once per text.
        QTest::newRow("legacy manual first: a later automatic series is read as automatic")
            << legacyManual() + legacyAutoSeries << QStringList{"1|1|1", "2|2|2"};
        QTest::newRow("legacy automatic first: a later manual series is read as manual")
            << legacyAutoSeries + legacyManual() << QStringList{"1|2|2", "2|1|1"};
        QTest::newRow("marked manual after marked automatic")
            << markedAuto() + markedManual() << QStringList{"1|2|2", "2|1|2"};
        QTest::newRow("legacy after marked, marked after legacy")
            << markedAuto() + legacyManual() + markedManualLong()
            << QStringList{"1|2|2", "2|1|1", "3|1|2"};
        QTest::newRow("column and marked series in one text")
            << columnAuto() + markedManual() + columnManual()
            << QStringList{"1|2|3", "2|1|2", "3|1|2"};
        // Unreadable lines before a header are dropped one at a time until the marked series is
        // recognised, which is then stored with both readings.
        QTest::newRow("lines before a series drop out one by one")
            << logText("noise\nmore noise\n") + markedAuto() << QStringList{"1|2|2"};
        // The trailing header lacks a line break, so it is never read, and only the marked series
        // before it is stored.
        QTest::newRow("a single last line is never read")
            << markedAuto() + logText("\tA\tB\tC\tFichte\tHF1\t18.03.05\t10:00:00\t4logs\t18")
            << QStringList{"1|2|2"};
        // Takes the header and the first reading, appends a NUL to that reading, then adds the
        // rest. Only that reading is lost, leaving one value row.
        QTest::newRow("a NUL costs its line only")
            << markedAuto().section("\r\n", 0, 1) + QChar(0) + "\r\n" +
                   markedAuto().section("\r\n", 2)
            << QStringList{"1|2|1"};
        // The header has only one of the two separators the column layout uses, and nothing is
        // stored.
        QTest::newRow("column header without its second 0x01 is skipped")
            << logText("X12345Y<1>Kopf\tBuche\tCS1\t18.03.05\t13:00:00\t18.03.05\t13:10:00\n"
                       "<2>datetime\tpos\tmoisture\ttemp\n"
                       "<2> 18.03.05 13:00:00\tNr.: 1\t12.4%\t28.1\u00F8C\n<5>\n")
            << QStringList{};
        // The only value line "x" yields no reading, so the series is refused.
        QTest::newRow("a series without readings is refused")
            << logText(markedAutoHeader("1", "18.03.05", "10:00:00", "10:00:30") + "<3>x\n")
            << QStringList{};
        // The column header and its name line with no value lines are refused. The refused series
        // still uses id 1, which is why the marked manual series that follows is stored as id 2.
        QTest::newRow("a column header without value lines is refused")
            << columnAuto().section("\r\n", 0, 1) + "\r\n" + markedManual()
            << QStringList{"2|1|2"};
    }
    // The stored count must equal the number of expected rows, and the MEASUREMENT table must hold
    // exactly those ids, kinds and reading counts.
    void dispatch() {
        QFETCH(QString, text);
        QFETCH(QStringList, series);
        ImportCase db(m_cases);
        const importer::ImportReport report = db.run(text);
        QVERIFY2(!report.failed(), qPrintable(report.error));
        QCOMPARE(report.storedCount(), series.size());
        QCOMPARE(db.rows("select m.MEASUREMENTID, m.MANLOG, (select count(*) from "
                         "MEASUREMENTVALUE v where v.MEASUREMENTID = m.MEASUREMENTID) "
                         "from MEASUREMENT m order by 1"),
                 series);
    }

    // seriesCount is the number of series in the text, each of which must come back as a duplicate
    // on the second run.
    void duplicatesAreRefusedInOneMessage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seriesCount");
        QTest::newRow("marked chain") << markedChain() << 2;
        QTest::newRow("column") << columnManual() << 1;
        QTest::newRow("marked manual") << markedManual() << 1;
    }
    void duplicatesAreRefusedInOneMessage() {
        QFETCH(QString, text);
        QFETCH(int, seriesCount);
        ImportCase db(m_cases);
        // The tables after the first run are the reference that the second run must leave
        // untouched.
        db.run(text);
        const QStringList series = db.series();
        const QStringList values = db.values();
        db.refreshLikeTheWindow();

        const importer::ImportReport again = db.run(text);
        QCOMPARE(again.storedCount(), 0);
        QCOMPARE(again.count(importer::ImportReport::Outcome::Duplicate), seriesCount);
        // The import itself asks nothing; the refused series are named once, after it: the
        // duplicate message, the heading and a line per series.
        QVERIFY(m_prompts.messages.isEmpty());
        // The refused-series text is split into lines. It holds the duplicate message, a heading
        // and one line per series, so 2 + seriesCount lines: 4 for the chain of two.
        const QStringList told = importer::refusedSeriesText(again).split(u'\n');
        QCOMPARE(told.size(), 2 + seriesCount);
        QCOMPARE(told.first(), kDuplicate);
        QVERIFY2(told.last().endsWith(": schon vorhanden"), qPrintable(told.last()));
        QCOMPARE(db.series(), series);
        QCOMPARE(db.values(), values);

        // The refused series drew no id: the next new series takes the next number.
        db.run(legacyManual());
        // The duplicates drew no id, so after a chain of two the legacy log takes id 3.
        QCOMPARE(db.series().last().section(u'|', 0, 0).toInt(), seriesCount + 1);
    }

    // The second run of the same marked manual series is a duplicate. Its text is produced while
    // English is active.
    void duplicateMessageFollowsTheLanguage() {
        ImportCase db(m_cases);
        db.run(markedManual());
        support::setActiveLanguage(support::English);
        const QString told = importer::refusedSeriesText(db.run(markedManual()));
        // German is set back before the comparison, so a failing QCOMPARE cannot leave English
        // active for later tests.
        support::setActiveLanguage(support::German);
        QCOMPARE(told, "The series already exists and cannot be stored again.\n"
                       "Refused series:\nSN 4711, M1, start " +
                           support::formatDateTime(QDateTime(QDate(2018, 3, 5), QTime(11, 0))) +
                           ": already stored");
    }

    // Only one MEASUREMENT row may exist after the second run, still id 1 with its start
    // 2005-03-02 00:13:47.
    void legacyLogsAreStoredOnce() {
        ImportCase db(m_cases);
        db.run(legacyManual());
        db.refreshLikeTheWindow();
        const importer::ImportReport again = db.run(legacyManual());
        QCOMPARE(db.rows("select MEASUREMENTID, STARTTIME from MEASUREMENT"),
                 QStringList{"1|2005-03-02 00:13:47"});
        QCOMPARE(again.count(importer::ImportReport::Outcome::Duplicate), 1);
        QVERIFY(m_prompts.messages.isEmpty()); // told by the import's owner, after it
    }

    // programDirWithSensors lists only KLIMA. The climate series is stored first, then a marked
    // manual series of sensor MS1 becomes the newest and switches the current profile to 1.
    void duplicateTestSearchesEverySeries() {
        // A sensor of profile 3 first, then one of profile 1 (unlisted) becomes the newest.
        const QString programDir = programDirWithSensors(m_cases, "KLIMA=4\n");
        ImportCase db(m_cases, programDir);
        const QString climate =
            logText(markedAutoHeader("1", "18.03.05", "10:00:00", "10:00:30", "Luft", "KLIMA") +
                    "<3>Nr.: 1\t1% 2\u00F8C\n");
        QCOMPARE(db.run(climate).storedCount(), 1);
        db.refreshLikeTheWindow();
        QCOMPARE(db.dm.currentProfile(), 3);
        QCOMPARE(db.run(markedManual()).storedCount(), 1);
        db.refreshLikeTheWindow();
        QCOMPARE(db.dm.currentProfile(), 1);
        // Profile 1 hides the climate series; the duplicate test finds it all the same.
        QCOMPARE(db.run(climate).storedCount(), 0);
        m_prompts.messages.clear();
        // A series without readings is refused and does not block a later one with its times.
        const QString header = markedAutoHeader("2", "18.04.05", "10:00:00", "10:00:30");
        // A header followed only by "x" is refused with the refusal "no readings".
        const importer::ImportReport bare = db.run(logText(header + "<3>x\n"));
        QCOMPARE(bare.storedCount(), 0);
        QCOMPARE(bare.series.value(0).refusal, "no readings");
        db.refreshLikeTheWindow();
        // The same header with a real reading is then stored, so the refused series left nothing
        // for the duplicate test to match.
        QCOMPARE(db.run(logText(header + "<3>Nr.: 1\t1% 2\u00F8C\n")).storedCount(), 1);
        QVERIFY(m_prompts.messages.isEmpty());
    }

    // Serials 1 and 2 and sensors MS1 and MS9 share the same start and end. Equal times alone must
    // not make the second series a duplicate.
    void twoInstrumentsOverOnePeriodAreStored() {
        // Two instruments, same start and end: both series are stored.
        ImportCase db(m_cases);
        const QString text = logText(
            markedAutoHeader("1", "18.03.05", "10:00:00", "10:00:30") + "<3>Nr.: 1\t1% 2\u00F8C\n" +
            markedAutoHeader("2", "18.03.05", "10:00:00", "10:00:30", "Buche", "MS9") +
            "<3>Nr.: 1\t3% 4\u00F8C\n");
        const importer::ImportReport report = db.run(text);
        QCOMPARE(report.storedCount(), 2);
        QCOMPARE(report.refusedCount(), 0);
        QCOMPARE(db.values(), (QStringList{"1|1|2018-03-05 10:00:00|1|%|2|\u00B0C",
                                           "2|1|2018-03-05 10:00:00|3|%|4|\u00B0C"}));
    }

    // Text that cannot be read costs its own line: a header its series, a value line its
    // reading. The import goes on and ends without an error.
    void malformedTextCostsItsLineOnly_data() {
        // reason is a part of the single refusal expected, whether of a series or of a reading.
        // kept lists the value rows left, and nextId is the id a further log must receive.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");   // of the refused series or reading
        QTest::addColumn<QStringList>("kept"); // MEASUREMENTID|POS of the value rows kept
        QTest::addColumn<int>("nextId");       // id of the next series stored
        // Stored after the line at fault: a legacy log of its own (its caption differs).
        const QString next =
            QString(legacyManual()).replace("\t\t\t\tRkferenz", "\tnext\t\t\tRkferenz");
        // The second header's month 13 costs that series alone. It draws no id: the first log is
        // 1, the next 2, and a later log 3.
        QTest::newRow("header of the second series in month 13")
            << legacyManual() +
                   logText("\t\t\t\tRkferenz\t25\t05.13.02\t00:13:47\t4logs\t05.03.02\t00:13:53\n"
                           "\t05.03.02\t00:13:48\tNr.: 1\t  79.8%  27.8\u00F8C\n") +
                   next
            << "'05.13.02' is not a valid date" << QStringList{"1|1", "2|1"} << 3;
        // "logs" without a number is refused, yet that series uses up id 1, so next becomes 2 and
        // a later log 3.
        QTest::newRow("legacy log count without its number draws an id")
            << logText("\t\t\t\tRkferenz\t25\t05.03.02\t00:13:47\tlogs\t05.03.02\t00:13:53\n"
                       "\t05.03.02\t00:13:48\tNr.: 1\t  79.8%  27.8\u00F8C\n") +
                   next
            << "'' is not a valid integer value" << QStringList{"2|1"} << 3;
        // Only reading 2 is lost. Readings 1 and 3 of series 1 stay, with next as id 2.
        QTest::newRow("position not an integer")
            << logText(markedAutoHeader("1", "18.03.05", "10:00:00", "10:00:30") +
                       "<3>Nr.: 1\t1% 2\u00F8C\n<3>Nr.: x\t1% 2\u00F8C\n<3>Nr.: 3\t1% 2\u00F8C\n") +
                   next
            << "value line 2: 'x' is not a valid integer value"
            << QStringList{"1|1", "1|3", "2|1"} << 3;
        // The header lacks its end date and time and is refused before any id is drawn, so next
        // becomes id 1 and a later log 2.
        QTest::newRow("column header with too few fields")
            << logText("X12345Y<1>A1<1>Kopf\tBuche\tCS1\t18.03.05\t13:00:00\n"
                       "<2>datetime\tpos\tmoisture\n<5>\n") +
                   next
            << "too few fields" << QStringList{"1|1"} << 2;
        // The second reading has a fifth value field with no matching column name, so it is
        // refused while the first is kept.
        QTest::newRow("a measured field without a column name")
            << logText("X12345Y<1>A1<1>Kopf\tBuche\tCS1\t18.03.05\t13:00:00\t18.03.05\t13:10:00\n"
                       "<2>datetime\tpos\tmoisture\ttemp\n"
                       "<2> 18.03.05 13:00:00\tNr.: 1\t12.4%\t28.1\u00F8C\n"
                       "<2> 18.03.05 13:10:00\tNr.: 2\t12.8%\t28.1\u00F8C\t3kg\n<5>\n") +
                   next
            << "value line 2: Value field 4 has no column name" << QStringList{"1|1", "2|1"}
            << 3;
        // A lone value line in month 13, added after legacyManual, costs only that reading of
        // series 1.
        QTest::newRow("a reading in month 13")
            << legacyManual() + logText("\t05.13.02\t00:13:49\tNr.: 2\t  1%  2\u00F8C\n") + next
            << "value line 2: '05.13.02' is not a valid date" << QStringList{"1|1", "2|1"} << 3;
        // The 40-character first field is refused by the database on storing. The series uses up
        // id 1, so only next's row (id 2) is kept.
        QTest::newRow("a caption longer than its column")
            << logText("\t" + QString(40, u'C') +
                       "\t\t\tRkferenz\t25\t05.03.01\t00:13:47\t4logs\t05.03.01\t00:13:53\n"
                       "\t05.03.01\t00:13:48\tNr.: 1\t  79.8%  27.8\u00F8C\n") +
                   next
            << "string right truncation" << QStringList{"2|1"} << 3;
        // A NUL in the sort field refuses the series before it draws an id.
        QTest::newRow("a header holding a NUL")
            << logText(markedAutoHeader("1", "18.03.05", "10:00:00", "10:00:30",
                                        QString("Bu") + QChar(0) + "che") +
                       "<3>Nr.: 1\t1% 2\u00F8C\n") +
                   next
            << "control character" << QStringList{"1|1"} << 2;
    }
    void malformedTextCostsItsLineOnly() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QFETCH(QStringList, kept);
        QFETCH(int, nextId);
        ImportCase db(m_cases);
        // Event lines written before the import are counted so that only the import's own lines
        // are searched.
        const qsizetype logged = eventCount();
        const importer::ImportReport report = db.run(text);
        QVERIFY2(!report.failed(), qPrintable(report.error));
        QStringList reasons;
        // Gathers the series refusal and the refused readings of every series. The empty refusals
        // of stored series are then removed, leaving exactly one reason for the whole text.
        for (const importer::ImportReport::Series& series : report.series)
            reasons << series.refusal << series.refusedReadings;
        reasons.removeAll(QString());
        QCOMPARE(reasons.size(), 1);
        QVERIFY2(reasons.first().contains(reason), qPrintable(reasons.first()));
        // The first line of that reason must also appear in the event log written during this
        // import.
        QVERIFY(loggedSince(logged, reasons.first().section(u'\n', 0, 0)) >= 1);
        QCOMPARE(db.rows("select MEASUREMENTID, POS from MEASUREMENTVALUE order by 1, 2"), kept);
        // No series is left without its readings.
        QCOMPARE(db.rows("select count(*) from MEASUREMENT m where not exists (select 1 from "
                         "MEASUREMENTVALUE v where v.MEASUREMENTID = m.MEASUREMENTID)"),
                 QStringList{"0"});

        // What was stored is committed: a second attachment sees it.
        data::Connection other;
        // A separate connection to the same database file sees exactly the kept rows, so they were
        // committed and not merely held in the import's own transaction.
        other.open(db.dm.connection().databaseName(), "sysdba", "any");
        data::Statement count(other, "select count(*) from MEASUREMENTVALUE");
        count.open();
        QVERIFY(count.next());
        QCOMPARE(count.toInt(0), kept.size());
        other.close();

        // A log stored by none of the cases.
        QVERIFY(!db.run(QString(legacyManual()).replace("\t\t\t\tRkferenz", "\tprobe\t\t\tRkferenz"))
                     .failed());
        QCOMPARE(db.series().last().section(u'|', 0, 0).toInt(), nextId);
    }

    // A reading the database refuses is left out of its series, which is stored with the
    // others and reports it; a series none of whose readings is stored is refused.
    void refusedReadingsLeaveTheRestOfTheSeries_data() {
        // refused is the first series of the text. A two-reading series with serial 2 is always
        // appended as id 2.
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QStringList>("kept"); // MEASUREMENTID|POS
        QTest::addColumn<QString>("refusal");  // of the first series
        QTest::addColumn<QString>("reading");  // reason of its first refused reading
        // The repeated position 1 is dropped as reading 2. Series 1 is stored with positions 1 and
        // 2, and nothing is written in its refusal.
        QTest::newRow("repeated position (2 of 3)")
            << logText(markedAutoHeader("1", "18.03.05", "10:00:00", "10:00:20") +
                       "<3>Nr.: 1\t1% 2\u00F8C\n<3>Nr.: 1\t3% 4\u00F8C\n<3>Nr.: 2\t5% 6\u00F8C\n")
            << QStringList{"1|1", "1|2", "2|1", "2|2"} << QString()
            << "value line 2: position 1 is repeated";
        // The unit "%abcdef" is too long for its column in both readings. Series 1 is refused with
        // "no readings", and only series 2 is kept.
        QTest::newRow("unit longer than its column (no reading fits)")
            << logText(markedAutoHeader("1", "18.03.05", "10:00:00", "10:00:20") +
                       "<3>Nr.: 1\t1%abcdef 2\u00F8C\n<3>Nr.: 2\t3%abcdef 4\u00F8C\n")
            << QStringList{"2|1", "2|2"} << "no readings"
            << "reading 1: ";
        // A series of one reading is stored in one statement: its refusal undoes all of it.
        QTest::newRow("unit longer than its column (the only reading)")
            << logText(markedAutoHeader("1", "18.03.05", "10:00:00", "10:00:00") +
                       "<3>Nr.: 1\t1%abcdef 2\u00F8C\n")
            << QStringList{"2|1", "2|2"} << "no readings"
            << "reading 1: ";
    }
    void refusedReadingsLeaveTheRestOfTheSeries() {
        QFETCH(QString, refused);
        QFETCH(QStringList, kept);
        QFETCH(QString, refusal);
        QFETCH(QString, reading);
        ImportCase db(m_cases);
        // A second series with two readings 10 seconds apart, whose rows "2|1" and "2|2" every
        // case expects.
        const QString next = logText(markedAutoHeader("2", "18.03.06", "10:00:00", "10:00:10") +
                                     "<3>Nr.: 1\t7% 8\u00F8C\n<3>Nr.: 2\t9% 8\u00F8C\n");
        const importer::ImportReport report = db.run(refused + next);
        QVERIFY2(!report.failed(), qPrintable(report.error));
        QCOMPARE(report.series.size(), 2);
        const importer::ImportReport::Series& first = report.series.first();
        QCOMPARE(first.refusal, refusal);
        // A refused series reports id 0, while a stored one reports its real id.
        QCOMPARE(first.measurementId == 0, !refusal.isEmpty());
        QVERIFY2(first.refusedReadings.value(0).startsWith(reading),
                 qPrintable(first.refusedReadings.join('\n')));
        QCOMPARE(db.rows("select MEASUREMENTID, POS from MEASUREMENTVALUE order by 1, 2"), kept);
        // The series model must list id 1 exactly when it was stored.
        QCOMPARE(db.dm.seriesModel().rowOfId(1) >= 0, refusal.isEmpty());
        // A refused series leaves neither its row nor its key nor its aggregates.
        const QString left = refusal.isEmpty() ? "1" : "0";
        // Each of the three tables must hold one row for id 1 if it was stored, and none if it was
        // refused.
        for (const char* table : {"MEASUREMENT", "SERIESKEYS", "SERIESAGGREGATES"})
            QCOMPARE(db.rows(QStringLiteral("select count(*) from %1 where MEASUREMENTID = 1")
                                 .arg(QLatin1String(table))),
                     QStringList{left});
    }

    // A series is reported committed only when it is durable: another attachment sees it whole
    // at that moment. The series of one import are committed together at the end.
    void seriesAreReportedAfterTheirCommit() {
        ImportCase db(m_cases);
        importer::ImportControl control;
        QStringList seen;
        // Runs at each commit report and counts the series' value rows through a second
        // connection. Only a committed series shows all of its readings there.
        control.seriesCommitted = [&](int measurementId) {
            data::Connection other;
            other.open(db.dm.connection().databaseName(), "sysdba", "any");
            data::Statement count(other, "select count(*) from MEASUREMENTVALUE where "
                                         "MEASUREMENTID = ?");
            count.setInt(0, measurementId);
            count.open();
            QVERIFY(count.next());
            seen << QStringLiteral("%1:%2").arg(measurementId).arg(count.toInt(0));
            count.close();
            other.close();
        };
        const importer::ImportReport report = db.import.importText(markedChain(), &control);
        QVERIFY(!report.failed());
        // markedChain's series hold two readings and one, so the second connection must have seen
        // "1:2" and then "2:1".
        QCOMPARE(seen, (QStringList{"1:2", "2:1"}));
        QCOMPARE(report.storedCount(), 2);
        QVERIFY(report.complete());
    }

    // The series list the import kept up to date without reading its series back holds what a
    // fresh read of the database gives: the stored series with their aggregates, none of a
    // series rolled back for want of readings.
    void seriesListAfterAnImportIsTheStoredOne() {
        ImportCase db(m_cases);
        // Opens the series model as the import uses it; with the filter off, allSeries holds every
        // series.
        db.import.openSeriesForImport();
        db.dm.seriesModel().setFiltered(false);
        // A third series with no readings, which is rolled back, so only the chain's two series
        // remain.
        const QString withoutReadings =
            markedAutoHeader("4713", "18.03.07", "09:00:00", "09:00:00", "Buche");
        const importer::ImportReport report =
            db.import.importText(markedChain() + logText(withoutReadings));
        QCOMPARE(report.storedCount(), 2);
        const QList<data::SeriesRow> kept = db.dm.seriesModel().allSeries();
        // open reads the series again from the database. Every column of every row must match the
        // list the import kept.
        db.dm.seriesModel().open();
        const QList<data::SeriesRow> read = db.dm.seriesModel().allSeries();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(read.size(), kept.size());
        for (qsizetype r = 0; r < read.size(); ++r)
            for (int c = 0; c < data::Series::ColumnCount; ++c)
                QVERIFY2(ImportCase::text(kept[r].value(c)) == ImportCase::text(read[r].value(c)),
                         qPrintable(QStringLiteral("row %1, %2: %3, read %4")
                                        .arg(r)
                                        .arg(data::SeriesRow::columnName(c),
                                             ImportCase::text(kept[r].value(c)),
                                             ImportCase::text(read[r].value(c)))));
    }

    // The event log file holds every line the import wrote by the time a series is reported
    // committed, and every line of the import once it ended, also by a cancel.
    void eventLogFileHasTheImportsLines_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("whole import") << false;
        QTest::newRow("cancelled") << true;
    }
    void eventLogFileHasTheImportsLines() {
        QFETCH(bool, cancelled);
        ImportCase db(m_cases);
        // The path of the file the event log is currently writing.
        const QString path =
            static_cast<support::EventLog&>(support::getEventLog()).currentFilePath();
        const qsizetype from = eventCount();
        // Reads the file, splits it on CR LF and checks that its last lines equal every event
        // written since from. It returns false when nothing was written yet.
        const auto fileHasEveryLine = [&path, from] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            QStringList lines = QString::fromLocal8Bit(file.readAll()).split("\r\n");
            // The file ends with a line break, so splitting leaves one empty piece at the end.
            lines.removeLast(); // after the last line break
            const QStringList written = support::getEventLog().currentEvents().mid(from);
            return !written.isEmpty() && lines.mid(lines.size() - written.size()) == written;
        };
        importer::ImportControl control;
        int committed = 0;
        // The file must already hold every line at each commit report, not just at the end.
        control.seriesCommitted = [&](int) {
            ++committed;
            QVERIFY(fileHasEveryLine());
        };
        // In the cancelled row, the cancel comes once the first series is done, so only one series
        // is committed.
        control.progressed = [&](const importer::ImportProgress& progress) {
            if (cancelled && progress.seriesDone == 1)
                control.cancel();
        };
        const importer::ImportReport report = db.import.importText(markedChain(), &control);
        QCOMPARE(report.cancelled, cancelled);
        // Two commits for the whole chain, one when cancelled.
        QCOMPARE(committed, cancelled ? 1 : 2);
        QVERIFY(fileHasEveryLine());
    }

    // Cancel takes effect at the next series boundary, or inside a series, which is then rolled
    // back; what was committed stays.
    void cancelEndsAtASeriesBoundary_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("kept"); // id:readings
        QTest::addColumn<int>("notStored");    // series cut off by the cancel
        QTest::addColumn<int>("unread");       // series of the text never reached
        // The text holds three series: two readings (4711), 5000 readings (4712) and one reading
        // (4713). kept lists id:readings, notStored the series cut off, unread those never
        // reached.
        QTest::newRow("before anything") << "start" << QStringList{} << 0 << 3;
        QTest::newRow("after the first series") << "boundary" << QStringList{"1:2"} << 0 << 2;
        QTest::newRow("inside the long second series") << "inside" << QStringList{"1:2"} << 1 << 1;
    }
    void cancelEndsAtASeriesBoundary() {
        QFETCH(QString, when);
        QFETCH(QStringList, kept);
        QFETCH(int, notStored);
        QFETCH(int, unread);
        ImportCase db(m_cases);
        importer::ImportControl control;
        // Cancelling before the import starts must leave all three series unread and nothing
        // stored.
        if (when == u"start")
            control.cancel();
        // The first series holds two readings, so a count of readings done above 2 falls inside
        // the 5000-reading second series, which is then rolled back.
        control.progressed = [&](const importer::ImportProgress& p) {
            if ((when == u"boundary" && p.seriesDone == 1) ||
                (when == u"inside" && p.readingsDone > 2))
                control.cancel();
        };
        QString text = markedAuto() + logText(markedAutoHeader("4712", "18.03.06", "10:00:00",
                                                               "11:00:00"));
        // Each value line goes through logText on its own, so that all 5000 get the same line form
        // as the header before them.
        for (int pos = 1; pos <= 5000; ++pos)
            text += logText(QStringLiteral("<3>Nr.: %1\t1% 2\u00F8C\n").arg(pos));
        text += logText(markedAutoHeader("4713", "18.03.07", "12:00:00", "12:00:30") +
                        "<3>Nr.: 1\t1% 2\u00F8C\n");
        const importer::ImportReport report = db.import.importText(text, &control);
        QVERIFY(report.cancelled);
        QVERIFY(!report.failed());
        QCOMPARE(db.rows("select MEASUREMENTID || ':' || count(*) from MEASUREMENTVALUE group by "
                         "MEASUREMENTID order by MEASUREMENTID"),
                 kept);
        QCOMPARE(db.series().size(), kept.size());
        QCOMPARE(report.storedCount(), kept.size());
        QCOMPARE(report.count(importer::ImportReport::Outcome::Cancelled), notStored);
        QCOMPARE(report.refusedCount(), 0);
        QCOMPARE(report.unreadCount(), unread);
        // All three series count as received whatever the cancel, yet the report is not complete.
        QCOMPARE(report.receivedCount(), 3);
        QVERIFY(!report.complete());
    }

    // A series is tested for a duplicate and given its id where it is first written: a series
    // of one reading by the statement that stores it, a longer one before its second reading.
    // Whatever its lines, a duplicate is refused as such and draws no id; any other series
    // uses up its id, also one the database refuses; the stored ones take increasing ids in
    // the order of the text and are all the database holds. The sensor of a log without
    // serial number goes to the event log for the series that are no duplicates. A cancel
    // ends the import at the next series that is no duplicate. The log of sensor QD is
    // stored (id 1) before each case.
    void duplicateTestAndIdDrawAtTheFirstWrite_data() {
        // Each outcome reads outcome text and reported id, plus ", n reading refused" when
        // readings were refused. held lists the ids in every table, sensors the order of sensor
        // lines in the event log. cancelAfter is the series count at which the cancel is set.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("outcomes"); // outcome and id, refused readings
        QTest::addColumn<QStringList>("held");     // MEASUREMENTID of the stored series
        QTest::addColumn<QStringList>("sensors");  // sensor lines in the event log
        QTest::addColumn<int>("cancelAfter");      // series ended before a cancel; -1: none
        // Neither kind of reading can be stored: the first has no readable position, and the
        // second is refused by the check constraint added below, since 150 is not below 100.
        const QString unreadable = QStringLiteral("Nr.: x\t1%");
        const QString refusedByTheDatabase = QStringLiteral("150%  27.8");
        // QS3's only reading is refused by the constraint. It is stored in one statement, so id 3
        // is used up and lost. QS4 then takes 4, and the held ids are 1, 2 and 4.
        QTest::newRow("one reading each, a duplicate and a row the database refuses among them")
            << sensorLog("QS1", 1) + sensorLog("QD", 0) +
                   sensorLog("QS3", 3, {refusedByTheDatabase}) + sensorLog("QS4", 4)
            << QStringList{"stored 2", "refused: duplicate 0",
                           "refused: no readings 0, 1 reading refused", "stored 4"}
            << QStringList{"1", "2", "4"} << QStringList{"QS1", "QS3", "QS4"} << -1;
        // QD repeats the stored log and is refused as a duplicate even when its lines are
        // unreadable. QS2 has no readings yet uses up id 2, so QS4 is stored as 3.
        QTest::newRow("a duplicate with lines that cannot be read is still a duplicate")
            << sensorLog("QD", 0, {unreadable}) + sensorLog("QS2", 2, {unreadable}) +
                   sensorLog("QD", 0, {unreadable, "12.4%  27.8"}) + sensorLog("QS4", 4)
            << QStringList{"refused: duplicate 0", "refused: no readings 0, 1 reading refused",
                           "refused: duplicate 0", "stored 3"}
            << QStringList{"1", "3"} << QStringList{"QS2", "QS4"} << -1;
        // With two readings each, the test and the id come before the second reading. QS3 loses
        // only its first reading and is stored as 3 with one reading refused.
        QTest::newRow("two readings each, tested before the second")
            << sensorLog("QS1", 1, {"12.4%  27.8", "12.5%  27.8"}) +
                   sensorLog("QD", 0, {"12.4%  27.8", unreadable, "12.6%  27.8"}) +
                   sensorLog("QS3", 3, {refusedByTheDatabase, "12.5%  27.8"}) +
                   sensorLog("QS4", 4, {"12.4%  27.8", "12.5%  27.8"})
            << QStringList{"stored 2", "refused: duplicate 0", "stored 3, 1 reading refused",
                           "stored 4"}
            << QStringList{"1", "2", "3", "4"} << QStringList{"QS1", "QS3", "QS4"} << -1;
        // The cancel comes after the first series, yet the two QD logs that follow are still
        // refused as duplicates, and QS4 is left unread.
        QTest::newRow("duplicates after a cancel are refused as such")
            << sensorLog("QS1", 1) + sensorLog("QD", 0) + sensorLog("QD", 0, {unreadable}) +
                   sensorLog("QS4", 4)
            << QStringList{"stored 2", "refused: duplicate 0", "refused: duplicate 0"}
            << QStringList{"1", "2"} << QStringList{"QS1"} << 1;
    }
    void duplicateTestAndIdDrawAtTheFirstWrite() {
        QFETCH(QString, text);
        QFETCH(QStringList, outcomes);
        QFETCH(QStringList, held);
        QFETCH(QStringList, sensors);
        QFETCH(int, cancelAfter);
        ImportCase db(m_cases);
        // Stores the QD log as id 1, which each row's QD series duplicates.
        QCOMPARE(db.run(sensorLog("QD", 0)).storedCount(), 1);
        // Adds a check that refuses any moisture of 100 or more, so 150% fails in the database. It
        // is committed so the import sees it.
        db.dm.connection().execute(
            "alter table MEASUREMENTVALUE add constraint MVAL_BELOW_100 check (MVAL < 100)");
        db.dm.connection().commit();
        const qsizetype logged = eventCount();
        importer::ImportControl control;
        // With cancelAfter at -1 the count of series done never matches, so no cancel is set.
        control.progressed = [&](const importer::ImportProgress& p) {
            if (p.seriesDone == cancelAfter)
                control.cancel();
        };
        const importer::ImportReport report = db.import.importText(text, &control);
        QVERIFY2(!report.failed(), qPrintable(report.error));
        QCOMPARE(report.cancelled, cancelAfter >= 0);

        QStringList told;
        for (const importer::ImportReport::Series& series : report.series) {
            told << importer::ImportReport::outcomeText(series.outcome) + u' ' +
                        QString::number(series.measurementId);
            if (!series.refusedReadings.isEmpty())
                told.last() += QStringLiteral(", %1 reading refused").arg(
                    series.refusedReadings.size());
        }
        QCOMPARE(told, outcomes);
        // Every text holds four series, so those missing from outcomes were never read.
        QCOMPARE(report.unreadCount(), 4 - int(outcomes.size()));
        // Every stored series whole, with its key and aggregates; nothing of the others.
        QCOMPARE(db.rows("select MEASUREMENTID from MEASUREMENT order by 1"), held);
        // Each of the three tables may hold rows only for the stored ids, so a refused series
        // leaves nothing behind in any of them.
        for (const char* table : {"MEASUREMENTVALUE", "SERIESKEYS", "SERIESAGGREGATES"})
            QCOMPARE(db.rows(QStringLiteral("select distinct MEASUREMENTID from %1 where "
                                            "MEASUREMENTID > 0 order by 1")
                                 .arg(QLatin1String(table))),
                     held);

        QStringList sensorLines;
        const QStringList events = support::getEventLog().currentEvents().mid(logged);
        for (const QString& line : events)
            for (const char* sensor : {"QD", "QS1", "QS2", "QS3", "QS4"})
                if (line.contains(u';' + QLatin1String(sensor) + u' ')) // the line's text alone
                    sensorLines << QLatin1String(sensor);
        QCOMPARE(sensorLines, sensors);
    }

    void garbageNeverCrashes_data() {
        QTest::addColumn<QString>("text");
        // A fixed seed makes the noise the same on every run, so a crash can be repeated.
        QRandomGenerator random(20180305);
        QByteArray bytes(200000, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        QString noise;
        // Each byte becomes one character from 0 to 255, giving 200,000 characters.
        for (const char byte : bytes)
            noise += QChar(uchar(byte));
        QTest::newRow("binary noise") << noise;
        // The same noise with a trailing character 5 appended.
        QTest::newRow("binary noise, column format") << noise + QChar(5);
        QString markers;
        // 20,000 pairs of a character from 1 to 5 followed by a tab, CR or LF: 40,000 characters
        // of separators and markers only.
        for (int i = 0; i < 20000; ++i) {
            markers += QChar(1 + random.bounded(5));
            markers += QStringLiteral("\t\r\n").at(random.bounded(3));
        }
        QTest::newRow("markers and separators") << markers;
    }
    void garbageNeverCrashes() {
        QFETCH(QString, text);
        ImportCase db(m_cases);
        // Whatever this run reports, it must return, and a normal series must then still be stored
        // in the same database.
        db.run(text);
        // The database and the import stay usable.
        QCOMPARE(db.run(markedManual()).storedCount(), 1);
    }

    void hugeLinesNeverCrash() {
        ImportCase db(m_cases);
        // 50 × 1024 × 1024 = 52,428,800 characters of '9' with no line break.
        const QString huge(50 * 1024 * 1024, u'9');
        // A line of 50 MB before a series drops out; the series is read.
        QCOMPARE(db.run(huge + logText("\n") + markedAuto()).storedCount(), 1);
        // A header field of 50 MB does not fit its column: its series is refused.
        const QStringList around =
            logText(markedAutoHeader("1", "18.03.06", "10:00:00", "10:00:30", "@") +
                    "<3>Nr.: 1\t1%\n")
                .split(u'@');
        // The header with the 52-million-character field cannot be stored, so its series is
        // refused without the import failing.
        const importer::ImportReport report = db.run(around[0] + huge + around[1]);
        // Only the first 300 characters of the error are printed, whatever it holds.
        QVERIFY2(!report.failed(), qPrintable(report.error.left(300)));
        QCOMPARE(report.refusedCount(), 1);
        QCOMPARE(db.run(markedManual()).storedCount(), 1);
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestLogImport)
#include "tst_logimport.moc"
