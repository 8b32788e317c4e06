// JSON documents from networked instruments through the real import into a real embedded
// database: one series with one value row per element, duplicates, regional numbers, failures.
#include "ImportTestSupport.h"

#include "import/ImportSummary.h"

#include "import/JsonText.h"
#include "support/Windows1252.h"
#include "support/Error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// The text that refusedSeriesText must start with whenever any element was refused as already
// stored. storesOneSeriesPerElement checks only this prefix and the line naming the element that
// follows it.
const QString kDuplicate =
    QStringLiteral("Messreihe ist bereits vorhanden und kann nicht in DB eingelesen werden.");

// One measurement as an instrument sends it; `changes` replaces members, a null value removes
// the member.
QJsonObject element(const QString& datetime, const QVariantMap& changes = {}) {
    // These are the members every element carries unless `changes` removes or replaces them. No
    // expected row below contains the value of "ignored", so the import must leave that member
    // out.
    QVariantMap members{
        {"datetime", datetime},    {"barcode", "4006381333931"}, {"note", "Silo 3"},
        {"calibration", "Weizen"}, {"device", "HM8-GR"},         {"serial_number", "98765"},
        {"version", "3"},          {"result_gauged", "1"},       {"moisture", "12.5"},
        {"temperature", "21.5"},   {"hl_weight", "76.2"},        {"hl_weight_unit", "kg/hl"},
        {"temp_unit", "\u00B0C"},  {"moisture_unit", "%"},       {"ignored", "anything"}};
    // A null QVariant deletes the member, and anything else overwrites it. For example,
    // {{"hl_weight", QVariant()}} drops hl_weight, and {{"moisture", 12.5}} swaps the string
    // "12.5" for a double, so the JSON carries a number.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it->isNull())
            members.remove(it.key());
        else
            members.insert(it.key(), *it);
    }
    // fromVariantMap turns QString values into JSON strings, doubles into JSON numbers and bools
    // into JSON booleans, which the number tests rely on.
    return QJsonObject::fromVariantMap(members);
}

// Wraps the elements in an object with "status" and a "measurements" array. An empty list still
// yields the array, only empty.
QString document(const QList<QJsonObject>& elements) {
    QJsonArray array;
    for (const QJsonObject& e : elements)
        array.append(e);
    // The import is fed text, not bytes, so the UTF-8 that toJson produces is decoded back to a
    // QString.
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"status", "ok"}, {"measurements", array}}).toJson());
}

// Extra columns asked of db.values. The value rows built below end with the hl weight, its unit
// and the barcode, in the same order as these names.
const char* const kFurther = "HEKTOLITER, HEKTOLITERUNIT, BARCODE";

// Expected series row, '|'-separated. The datetime appears twice, and "-" marks a field no element
// fills. The last two fields follow version and result_gauged: blanking both turns "1|3|1" into
// "1|-|-". For example, seriesRow(2, "2018-03-05 14:30:00") gives "2|98765|…|HM8-GR|2018-03-05
// 14:30:00|2018-03-05 14:30:00|1|3|1".
QString seriesRow(int id, const QString& time) {
    return QStringLiteral("%1|98765|4006381333931|-|Silo 3|Weizen|HM8-GR|%2|%2|1|3|1")
        .arg(id)
        .arg(time);
}

// Expected value row. The time is cut to the minute with ":00" appended, so 14:22:31 becomes
// "2018-03-05 14:22:00". The element's temp_unit "°C" is expected as "° C", while "°F" stays
// unchanged.
QString valueRow(int id, const QString& minute) {
    return QStringLiteral("%1|1|%2:00|12.5|%|21.5|\u00B0 C|76.2|kg/hl|4006381333931")
        .arg(id)
        .arg(minute);
}

// Sets the default locale for the life of the object.
class RegionalFormat {
public:
    // The current default is copied into m_previous in the initializer, before the body replaces
    // it, so the destructor can restore it.
    explicit RegionalFormat(QLocale::Language language) : m_previous(QLocale()) {
        QLocale::setDefault(QLocale(language));
    }
    // Restoring here means that a failing QVERIFY, which returns from the test early, still leaves
    // the next test under the previous locale.
    ~RegionalFormat() { QLocale::setDefault(m_previous); }

private:
    // The default locale as it was when the object was built.
    QLocale m_previous;
};

} // namespace

// Each test builds its own ImportCase from m_cases, so no test sees series stored by another.
class TestJsonImport : public QObject {
    Q_OBJECT
    DataCases m_cases;
    // Collects any message the import shows. init empties it, and storesOneSeriesPerElement
    // requires it to stay empty.
    RecordingPrompts m_prompts;

private slots:
    void initTestCase() {
        // Set once for the whole run, to 1 << 20, i.e. 1048576.
        support::getEventLog().setLineMemory(1 << 20);
        // Tests that do not build a RegionalFormat run under English, and each RegionalFormat
        // restores English when it ends.
        QLocale::setDefault(QLocale(QLocale::English));
    }
    // QtTest calls init before every test function and every data row, so messages never carry
    // over from one row to the next.
    void init() { m_prompts.messages.clear(); }

    void storesOneSeriesPerElement_data() {
        // An empty `stored` skips the first import, so `text` goes into an empty database.
        QTest::addColumn<QString>("stored"); // document imported before, "" for none
        QTest::addColumn<QString>("text");   // the document checked
        QTest::addColumn<QStringList>("series");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("duplicates");

        // Three distinct datetimes, so the rows can tell which element got which id.
        const QString a = "2018-03-05 14:22:31";
        const QString b = "2018-03-05 14:30:00";
        const QString c = "2018-03-05 14:40:10";
        QTest::newRow("every member in its column")
            << QString() << document({element(a)}) << QStringList{seriesRow(1, a)}
            << QStringList{valueRow(1, "2018-03-05 14:22")} << 0;
        // The first import gives a id 1. In the second, a is a duplicate, and b and c take 2 and
        // 3. storedCount is then 3 - 1 = 2.
        QTest::newRow("first already stored: the other two stored")
            << document({element(a)}) << document({element(a), element(b), element(c)})
            << QStringList{seriesRow(1, a), seriesRow(2, b), seriesRow(3, c)}
            << QStringList{valueRow(1, "2018-03-05 14:22"), valueRow(2, "2018-03-05 14:30"),
                           valueRow(3, "2018-03-05 14:40")}
            << 1;
        // Ids follow the order of storing, not of datetime: b stored first keeps id 1, so a,
        // arriving later, gets 2.
        QTest::newRow("second already stored")
            << document({element(b)}) << document({element(a), element(b), element(c)})
            << QStringList{seriesRow(1, b), seriesRow(2, a), seriesRow(3, c)}
            << QStringList{valueRow(1, "2018-03-05 14:30"), valueRow(2, "2018-03-05 14:22"),
                           valueRow(3, "2018-03-05 14:40")}
            << 1;
        // A repeat inside one document also counts as a duplicate, so only one series row results.
        QTest::newRow("the same measurement twice in one document")
            << QString() << document({element(a), element(a)}) << QStringList{seriesRow(1, a)}
            << QStringList{valueRow(1, "2018-03-05 14:22")} << 1;
        QTest::newRow("empty array")
            << QString() << document({}) << QStringList{} << QStringList{} << 0;
        // A datetime without seconds is stored with ":00".
        QTest::newRow("datetime without seconds")
            << QString() << document({element("2018-03-05 14:22")})
            << QStringList{seriesRow(1, "2018-03-05 14:22:00")}
            << QStringList{valueRow(1, "2018-03-05 14:22")} << 0;
        // "T" is accepted as the separator, and seconds that fail to read as an integer become 0
        // rather than refusing the element.
        QTest::newRow("seconds that are no integer read as 0")
            << QString() << document({element("2018-03-05T14:22:x1")})
            << QStringList{seriesRow(1, "2018-03-05 14:22:00")}
            << QStringList{valueRow(1, "2018-03-05 14:22")} << 0;
        // An empty version and an empty result_gauged are stored as "-". JSON numbers give the
        // same value row as the default number strings.
        QTest::newRow("version and result empty, numbers as JSON numbers")
            << QString()
            << document({element(a, {{"version", ""},
                                     {"result_gauged", ""},
                                     {"moisture", 12.5},
                                     {"temperature", 21.5},
                                     {"hl_weight", 76.2}})})
            << QStringList{"1|98765|4006381333931|-|Silo 3|Weizen|HM8-GR|2018-03-05 14:22:31|"
                           "2018-03-05 14:22:31|1|-|-"}
            << QStringList{valueRow(1, "2018-03-05 14:22")} << 0;
        QTest::newRow("a unit without capital C stays as sent")
            << QString() << document({element(a, {{"temp_unit", "\u00B0F"}})})
            << QStringList{seriesRow(1, a)}
            << QStringList{"1|1|2018-03-05 14:22:00|12.5|%|21.5|\u00B0F|76.2|kg/hl|4006381333931"}
            << 0;
        // A missing hl_weight only blanks that column, with "-", and the element is still stored.
        // A missing moisture, by contrast, refuses the element (see
        // failingElementsAreRefusedAlone).
        QTest::newRow("a missing value member leaves its own column empty")
            << QString() << document({element(a, {{"hl_weight", QVariant()}}), element(b)})
            << QStringList{seriesRow(1, a), seriesRow(2, b)}
            << QStringList{"1|1|2018-03-05 14:22:00|12.5|%|21.5|\u00B0 C|-|kg/hl|4006381333931",
                           valueRow(2, "2018-03-05 14:30")}
            << 0;
        // Empty strings become "-" in every value column, while moisture, left unchanged, stays
        // 12.5.
        QTest::newRow("empty temperature and units")
            << QString()
            << document({element(a, {{"temperature", ""}, {"temp_unit", ""}, {"moisture_unit", ""},
                                     {"hl_weight", ""}, {"hl_weight_unit", ""}})})
            << QStringList{seriesRow(1, a)}
            << QStringList{"1|1|2018-03-05 14:22:00|12.5|-|-|-|-|-|4006381333931"} << 0;
        // Text outside ASCII, including a character beyond the BMP, must come back from the
        // database exactly as sent.
        QTest::newRow("texts beyond ASCII as sent")
            << QString()
            << document({element(a, {{"note", "Silo 3 \u2013 M\u00FCller"},
                                     {"calibration", "Ma\u00EFs \U0001F33D"}})})
            << QStringList{"1|98765|4006381333931|-|Silo 3 \u2013 M\u00FCller|Ma\u00EFs "
                           "\U0001F33D|HM8-GR|2018-03-05 14:22:31|2018-03-05 14:22:31|1|3|1"}
            << QStringList{valueRow(1, "2018-03-05 14:22")} << 0;
    }
    void storesOneSeriesPerElement() {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QFETCH(QStringList, series);
        QFETCH(QStringList, values);
        QFETCH(int, duplicates);
        ImportCase db(m_cases);
        // The earlier document must import without failure, and it is refreshed before the checked
        // run.
        if (!stored.isEmpty()) {
            QVERIFY(!db.run(stored).failed());
            db.refreshLikeTheWindow();
        }
        const importer::ImportReport report = db.run(text);
        // Every row must be taken down the JSON path.
        QVERIFY(report.json);
        QVERIFY2(!report.failed(), qPrintable(report.error));
        QCOMPARE(db.series(true), series);
        QCOMPARE(db.values(kFurther), values);
        // The import itself asks nothing; the refused are named once, after it.
        QVERIFY(m_prompts.messages.isEmpty());
        QCOMPARE(report.count(importer::ImportReport::Outcome::Duplicate), duplicates);
        // Counts only this run. With a stored document, its one series row is subtracted: 3 rows
        // minus 1 gives 2.
        QCOMPARE(report.storedCount(), series.size() - (stored.isEmpty() ? 0 : 1));
        if (duplicates > 0) {
            // The refused are named after the import: the duplicate text, then a new line with
            // "SN", the serial number and the barcode.
            const QString told = importer::refusedSeriesText(report);
            QVERIFY2(told.startsWith(kDuplicate) && told.contains("\nSN 98765, 4006381333931, "),
                     qPrintable(told));
        }
    }

    // Numbers are read with a decimal point whatever the regional settings; a decimal comma
    // only where a string is no point number. An element whose number cannot be read is
    // refused; the next one is stored all the same.
    void numbersWhateverTheRegionalSettings_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QVariant>("moisture"); // a string or a JSON number
        QTest::addColumn<QString>("stored");    // MVAL, empty when the element is refused
        // Each language adds four rows: point, comma, JSON number and grouped. Only the grouped
        // form is refused, in every language.
        for (const auto language : {QLocale::German, QLocale::French, QLocale::Italian,
                                    QLocale::Spanish, QLocale::English}) {
            // The language name only labels the rows, e.g. "German: comma".
            const QByteArray name = QLocale::languageToString(language).toLatin1();
            QTest::addRow("%s: point", name.constData()) << int(language) << QVariant("12.5")
                                                         << "12.5";
            QTest::addRow("%s: comma", name.constData()) << int(language) << QVariant("12,5")
                                                         << "12.5";
            QTest::addRow("%s: JSON number", name.constData())
                << int(language) << QVariant(12.5) << "12.5";
            // "1,012.5" is already no point number, and a comma read as the decimal comma still
            // leaves a second separator, so the element is refused.
            QTest::addRow("%s: grouped", name.constData())
                << int(language) << QVariant("1,012.5") << QString();
        }
        QTest::newRow("two commas") << int(QLocale::German) << QVariant("1,0,1") << QString();
        QTest::newRow("letters") << int(QLocale::German) << QVariant("12.5a") << QString();
        QTest::newRow("nan") << int(QLocale::English) << QVariant("nan") << QString();
        QTest::newRow("inf") << int(QLocale::English) << QVariant("-inf") << QString();
        // 400 nines is far past any magnitude the reader accepts, so the element is refused.
        QTest::newRow("400 digits") << int(QLocale::English) << QVariant(QString(400, u'9'))
                                    << QString();
        // A JSON number may also be refused: 1e300 is beyond the largest magnitude numberStrings
        // accepts, 1e15.
        QTest::newRow("out of range") << int(QLocale::English) << QVariant(1e300) << QString();
        // A JSON boolean is no number, so the element is refused.
        QTest::newRow("true") << int(QLocale::English) << QVariant(true) << QString();
    }
    void numbersWhateverTheRegionalSettings() {
        QFETCH(int, language);
        QFETCH(QVariant, moisture);
        QFETCH(QString, stored);
        // The locale stays in force until the end of this function, through the import.
        const RegionalFormat format{QLocale::Language(language)};
        ImportCase db(m_cases);
        // The first element carries the value under test, plus hl_weight 76.5, so its value row is
        // distinguishable from the default 76.2 of the second element.
        const importer::ImportReport report = db.run(document(
            {element("2018-03-05 14:22:31", {{"moisture", moisture}, {"hl_weight", "76.5"}}),
             element("2018-03-05 14:30:00")}));
        QVERIFY2(!report.failed(), qPrintable(report.error));
        // A refused element still has its entry in the report, so there are always two.
        QCOMPARE(report.series.size(), 2);
        // measurementId is 0 exactly when the element was refused.
        QCOMPARE(report.series.first().measurementId != 0, !stored.isEmpty());
        if (stored.isEmpty())
            QVERIFY2(report.series.first().refusal.contains("\"moisture\""),
                     qPrintable(report.series.first().refusal));
        QStringList values{"1|1|2018-03-05 14:22:00|" + stored +
                               "|%|21.5|\u00B0 C|76.5|kg/hl|4006381333931",
                           valueRow(2, "2018-03-05 14:30")};
        // An element refused while being read takes no id, so the second element becomes series 1.
        // A row the database refuses behaves otherwise: see
        // rowTheDatabaseRefusesKeepsTheIdsInOrder.
        if (stored.isEmpty())
            values = QStringList{valueRow(1, "2018-03-05 14:30")};
        QCOMPARE(db.values(kFurther), values);
    }

    // The forms a number string may take, read alike under either regional format: the plain
    // decimal form, what the C locale reads besides, and a decimal comma instead of the point.
    void numberStrings_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected"); // null: no value; invalid string: refused
        // A QString in `expected` marks a string that must be refused. numberStrings tells it
        // apart by its type id.
        const QVariant refused = QVariant(QStringLiteral("refused"));
        for (const auto language : {QLocale::German, QLocale::English}) {
            // The locale name, e.g. "de_DE", labels the rows.
            const QByteArray locale = QLocale(language).name().toLatin1();
            // Returns the QTestData& so each call can append the expected value after the text.
            const auto row = [&locale, language](const char* name, const char* text) -> QTestData& {
                return QTest::addRow("%s: %s", locale.constData(), name)
                       << int(language) << QString::fromUtf8(text);
            };
            row("point", "12.5") << QVariant(12.5);
            row("negative", "-0.25") << QVariant(-0.25);
            row("leading zeros", "007.50") << QVariant(7.5);
            row("no digit before the point", ".5") << QVariant(0.5);
            row("no digit after the point", "-5.") << QVariant(-5.0);
            // Together with the next two rows, these set the bounds: a magnitude up to 1e15 is
            // read, and 1000000000000000.5 is refused.
            row("fifteen digits", "999999999999999") << QVariant(999999999999999.0);
            row("at the largest magnitude", "-1000000000000000") << QVariant(-1e15);
            row("beyond the largest magnitude", "1000000000000000.5") << refused;
            row("long fraction", "0.1234567890123456789") << QVariant(0.1234567890123456789);
            row("plus sign", "+12.5") << QVariant(12.5);
            row("blanks around", " 12.5\t") << QVariant(12.5);
            row("exponent", "1.25e2") << QVariant(125.0);
            // A comma is accepted as the decimal comma even under English, because "12,5" is no
            // point number.
            row("comma", "12,5") << QVariant(12.5);
            row("comma, negative", "-,5") << QVariant(-0.5);
            // The exponent survives the comma form: "1,5E1" reads as 15.
            row("comma with an exponent", "1,5E1") << QVariant(15.0);
            row("grouped with commas", "1,012.5") << refused;
            row("grouped with points", "1.012,5") << refused;
            row("two points", "1.2.3") << refused;
            row("lone minus", "-") << refused;
            row("lone point", ".") << refused;
            row("letters after", "12.5a") << refused;
            row("infinite", "inf") << refused;
            row("undefined", "nan") << refused;
            // An empty string is neither a value nor an error: it gives no value, which the import
            // stores as "-".
            row("empty", "") << QVariant();
        }
    }
    void numberStrings() {
        QFETCH(int, language);
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        const RegionalFormat format{QLocale::Language(language)};
        // Both branches make the same call, with "moisture" as the member name used in a refusal.
        const auto read = [&] { return importer::jsonNumber(text, QLatin1String("moisture")); };
        if (expected.typeId() == QMetaType::QString) {
            // A refusal surfaces as a thrown support::Error, not as an empty optional.
            QVERIFY_THROWS_EXCEPTION(support::Error, read());
        } else {
            const std::optional<double> value = read();
            // Only a null expected value may give std::nullopt.
            QCOMPARE(value.has_value(), !expected.isNull());
            // QCOMPARE on doubles compares fuzzily, so the long fraction matches its double
            // literal.
            if (value)
                QCOMPARE(*value, expected.toDouble());
        }
    }

    void documentFailures_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // The quoted word "measurements" alone does not make a text JSON. It still fails as not a
        // JSON document.
        QTest::newRow("not JSON at all") << "hello \"measurements\" world"
                                         << "Not a JSON document";
        QTest::newRow("log text with the quoted word")
            << logText("X4711Y<1>\t\"measurements\"\t\t\tBuche\tMS1\t18.03.05\t11:00:00\t1logs"
                       "\t18.03.05\t11:00:00\n<2>18.03.05\t11:00:00\tNr.: 1\t1% 2\u00F8C\n")
            << "Not a JSON document";
        // "measurements" must hold an array; an object there fails the whole document.
        QTest::newRow("no array") << "{\"measurements\": {}}"
                                  << "no array";
        // A top-level array, even one naming "measurements", is refused because the document must
        // be an object.
        QTest::newRow("an array, not an object") << "[\"measurements\"]"
                                                 << "not an object";
    }
    void documentFailures() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        ImportCase db(m_cases);
        // Taken before the run, so only log entries written by this import are counted.
        const qsizetype logged = eventCount();
        const importer::ImportReport report = db.run(text);
        // Even these failing texts must have gone down the JSON path.
        QVERIFY(report.json);
        QVERIFY(report.failed());
        QVERIFY2(report.error.contains(error), qPrintable(report.error));
        // The failure must also be written to the event log at least once.
        QVERIFY(loggedSince(logged, report.error) >= 1);
        QVERIFY(db.series().isEmpty());
    }

    // An element that cannot be read or stored is refused with its reason; the elements
    // after it are still tried.
    void failingElementsAreRefusedAlone_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("series"); // series rows stored
        // Shows whether the refused element used up an id. A read refusal takes none, while a
        // refusal by the database column does (nextId 3 with one series stored).
        QTest::addColumn<int>("nextId"); // id of the next series stored
        const QString a = "2018-03-05 14:22:31";
        const QString b = "2018-03-05 14:30:00";
        const QString c = "2018-03-05 14:40:10";
        // a and c are stored as 1 and 2, so the next import gets 3.
        QTest::newRow("missing member in the second element")
            << document({element(a), element(b, {{"note", QVariant()}}), element(c)}) << "\"note\""
            << 2 << 3;
        // February 30 fails as a date even though every field reads as a number.
        QTest::newRow("datetime naming no real date")
            << document({element(a), element("2018-02-30 10:00"), element(c)})
            << "not a valid date" << 2 << 3;
        // An hour without minutes fails as an integer, not as a date.
        QTest::newRow("datetime without a minute")
            << document({element("2018-03-05 14"), element(c)}) << "not a valid integer" << 1
            << 2;
        QTest::newRow("datetime with a sign") << document({element("-018-03-05 14:22"), element(c)})
                                              << "not a valid date" << 1 << 2;
        QTest::newRow("version not an integer")
            << document({element(a, {{"version", "3.1"}}), element(c)}) << "'3.1'" << 1 << 2;
        // section('[', 1) keeps everything after the first '[', so the array begins with the
        // number 1 and then element c. The element that is no object is refused with a reason
        // naming "datetime".
        QTest::newRow("element not an object") << "{\"measurements\": [1, " +
                                                      document({element(c)}).section('[', 1)
                                               << "\"datetime\"" << 1 << 2;
        QTest::newRow("moisture missing")
            << document({element(a, {{"moisture", QVariant()}}), element(b)}) << "no moisture"
            << 1 << 2;
        // A 40-character barcode is refused by its column with truncation. The element still used
        // up id 1, so b is 2 and the next import gets 3.
        QTest::newRow("barcode longer than its column")
            << document({element(a, {{"barcode", QString(40, u'4')}}), element(b)})
            << "string right truncation" << 1 << 3;
        // A unit too long for its column refuses the element as "no readings", also using up an
        // id.
        QTest::newRow("unit longer than its column")
            << document({element(a, {{"moisture_unit", "percent"}}), element(b)})
            << "no readings" << 1 << 3;
    }
    void failingElementsAreRefusedAlone() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QFETCH(int, series);
        QFETCH(int, nextId);
        ImportCase db(m_cases);
        const qsizetype logged = eventCount();
        const importer::ImportReport report = db.run(text);
        QVERIFY(report.json);
        QVERIFY2(!report.failed(), qPrintable(report.error));
        // Exactly one element is refused, whatever the row.
        QCOMPARE(report.refusedCount(), 1);
        QString refusal;
        // Concatenating every refusal is enough because the stored elements have an empty one.
        for (const importer::ImportReport::Series& s : report.series)
            refusal += s.refusal;
        QVERIFY2(refusal.contains(reason), qPrintable(refusal));
        // The first line of the refusal must be in the log.
        QVERIFY(loggedSince(logged, refusal.section(u'\n', 0, 0)) >= 1);
        QCOMPARE(db.series().size(), series);
        // Each stored series has exactly one value row.
        QCOMPARE(db.values().size(), series);

        // One more import shows which id the next series takes.
        QVERIFY(!db.run(document({element("2019-01-01 00:00")})).failed());
        QCOMPARE(db.series().last().section(u'|', 0, 0).toInt(), nextId);
    }

    // A row only the database refuses (here a constraint of this database's own) refuses its
    // element as one whose value does not fit its column: the element uses up its id, the
    // next takes the one after, and nothing of it is stored.
    void rowTheDatabaseRefusesKeepsTheIdsInOrder() {
        ImportCase db(m_cases);
        // A check constraint that the import does not test for itself, committed before the import
        // runs.
        db.dm.connection().execute(
            "alter table MEASUREMENTVALUE add constraint MVAL_BELOW_100 check (MVAL < 100)");
        db.dm.connection().commit();
        const importer::ImportReport report =
            db.run(document({element("2018-03-05 14:22:31", {{"moisture", "150"}}),
                             element("2018-03-05 14:30:00")}));
        QVERIFY2(!report.failed(), qPrintable(report.error));
        QCOMPARE(report.refusedCount(), 1);
        // The refusal text is exactly that of a value too long for its column.
        QCOMPARE(report.series.first().refusal, QStringLiteral("no readings"));
        QCOMPARE(db.series().size(), 1);
        // The refused element used up id 1, so the stored one is 2.
        QCOMPARE(db.series().first().section(u'|', 0, 0).toInt(), 2);
        QCOMPARE(db.values(kFurther), QStringList{valueRow(2, "2018-03-05 14:30")});
    }

    // A cancel ends the import at the next element that is not already stored: the stored
    // ones met before it are refused as such, as without a cancel.
    void duplicatesAfterACancelAreRefusedAsSuch() {
        ImportCase db(m_cases);
        const QJsonObject stored = element("2018-03-05 14:22:31");
        // The first element is stored as id 1 and is reused as a duplicate below.
        QCOMPARE(db.run(document({stored})).storedCount(), 1);
        importer::ImportControl control;
        // Cancels once the first element, 14:30, has been stored as id 2.
        control.progressed = [&](const importer::ImportProgress& p) {
            if (p.seriesDone == 1)
                control.cancel();
        };
        // The 14:30 element is stored; the stored copy and the same datetime with note "x" are
        // both duplicates, so a changed note does not make a new series; the cancel stops 14:40,
        // which is counted as unread.
        const importer::ImportReport report = db.import.importText(
            document({element("2018-03-05 14:30:00"), stored, element("2018-03-05 14:22:31", {{"note", "x"}}),
                      element("2018-03-05 14:40:00")}),
            &control);
        QVERIFY(report.cancelled);
        QCOMPARE(report.storedCount(), 1);
        QCOMPARE(report.count(importer::ImportReport::Outcome::Duplicate), 2);
        QCOMPARE(report.unreadCount(), 1);
        // Only the first import's id 1 and the 14:30 element's id 2 exist.
        QCOMPARE(db.rows("select MEASUREMENTID from MEASUREMENT order by 1"),
                 (QStringList{"1", "2"}));
    }

    void profileFollowsTheLastDevice() {
        ImportCase db(m_cases, programDirWithSensors(m_cases, "HM8-KL=4\nHM8-GR=8\n"));
        // The current profile is checked after each import and refresh. The expected numbers
        // follow the device of the last element imported.
        QCOMPARE(db.dm.currentProfile(), 1);
        // Only the resulting profile is checked, not the report.
        db.run(document({element("2018-03-05 14:22:31"),
                         element("2018-03-05 14:30:00", {{"device", "HM8-KL"}})}));
        db.refreshLikeTheWindow();
        QCOMPARE(db.dm.currentProfile(), 3);
        // An import with only HM8-GR, the default device, moves the profile to 4.
        db.run(document({element("2018-03-06 14:22:31")}));
        db.refreshLikeTheWindow();
        QCOMPARE(db.dm.currentProfile(), 4);
    }

    void oversizedDocumentIsRefused() {
        ImportCase db(m_cases);
        // The padding alone is kMaxJsonDocumentSize characters, so the whole text exceeds the
        // limit by at least the wrapper around it.
        const QString text = "{\"measurements\": [], \"padding\": \"" +
                             QString(importer::kMaxJsonDocumentSize, u'x') + "\"}";
        const importer::ImportReport report = db.run(text);
        QVERIFY(report.failed());
        QVERIFY2(report.error.contains("accepted"), qPrintable(report.error));
    }

    // JSON is UTF-8; a byte that belongs to no valid UTF-8 sequence is read as Windows-1252.
    void utf8WithWindows1252Fallback_data() {
        // Each row pairs raw bytes with the exact text expected from them.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("{\"a\": 1}") << "{\"a\": 1}";
        QTest::newRow("degree sign in UTF-8") << QByteArray("\xC2\xB0" "C") << "\u00B0C";
        QTest::newRow("degree sign of the instrument, 8-bit") << QByteArray("\xF8" "C")
                                                              << "\u00F8C";
        QTest::newRow("euro sign, 8-bit") << QByteArray("\x80") << "\u20AC";
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x8C\xBD") << "\U0001F33D";
        // A cut sequence, an overlong form and a surrogate are each read byte by byte in
        // Windows-1252, as their expected texts show.
        QTest::newRow("cut sequence at the end") << QByteArray("a\xC3") << "a\u00C3";
        QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << "\u00C0\u00AF";
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << "\u00ED\u00A0\u20AC";
        // Valid and invalid sequences in one array are each read their own way.
        QTest::newRow("mixed") << QByteArray("M\xC3\xBCller \xFC") << "M\u00FCller \u00FC";
    }
    void utf8WithWindows1252Fallback() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(support::fromUtf8OrWindows1252(bytes), text);
    }
};

// Runs the tests with a QCoreApplication and no GUI. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestJsonImport)
#include "tst_jsonimport.moc"
