// JSON documents from networked instruments through the real import into a real embedded
// database: one series with one value row per element, duplicates, regional numbers, failures.
#include "ImportTestSupport.h"

#include "import/JsonText.h"
#include "support/Error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

const QString kDuplicate =
    QStringLiteral("Messreihe ist bereits vorhanden und kann nicht in DB eingelesen werden.");

// One measurement as an instrument sends it; `changes` replaces members, a null value removes
// the member.
QJsonObject element(const QString& datetime, const QVariantMap& changes = {}) {
    QVariantMap members{
        {"datetime", datetime},    {"barcode", "4006381333931"}, {"note", "Silo 3"},
        {"calibration", "Weizen"}, {"device", "HM8-GR"},         {"serial_number", "98765"},
        {"version", "3"},          {"result_gauged", "1"},       {"moisture", "12.5"},
        {"temperature", "21.5"},   {"hl_weight", "76.2"},        {"hl_weight_unit", "kg/hl"},
        {"temp_unit", "\u00B0C"},  {"moisture_unit", "%"},       {"ignored", "anything"}};
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it->isNull())
            members.remove(it.key());
        else
            members.insert(it.key(), *it);
    }
    return QJsonObject::fromVariantMap(members);
}

QString document(const QList<QJsonObject>& elements) {
    QJsonArray array;
    for (const QJsonObject& e : elements)
        array.append(e);
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"status", "ok"}, {"measurements", array}}).toJson());
}

const char* const kFurther = "HEKTOLITER, HEKTOLITERUNIT, BARCODE";

QString seriesRow(int id, const QString& time) {
    return QStringLiteral("%1|98765|4006381333931|-|Silo 3|Weizen|HM8-GR|%2|%2|1|3|1")
        .arg(id)
        .arg(time);
}

QString valueRow(int id, const QString& minute) {
    return QStringLiteral("%1|1|%2:00|12.5|%|21.5|\u00B0 C|76.2|kg/hl|4006381333931")
        .arg(id)
        .arg(minute);
}

// Sets the default locale for the life of the object.
class RegionalFormat {
public:
    explicit RegionalFormat(QLocale::Language language) : m_previous(QLocale()) {
        QLocale::setDefault(QLocale(language));
    }
    ~RegionalFormat() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace

class TestJsonImport : public QObject {
    Q_OBJECT
    DataCases m_cases;
    RecordingPrompts m_prompts;

private slots:
    void initTestCase() {
        support::getEventLog().setLineMemory(1 << 20);
        QLocale::setDefault(QLocale(QLocale::English));
    }
    void init() { m_prompts.messages.clear(); }

    void storesOneSeriesPerElement_data() {
        QTest::addColumn<QString>("stored"); // document imported before, "" for none
        QTest::addColumn<QString>("text");   // the document checked
        QTest::addColumn<QStringList>("series");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("messages");

        const QString a = "2018-03-05 14:22:31";
        const QString b = "2018-03-05 14:30:00";
        const QString c = "2018-03-05 14:40:10";
        QTest::newRow("every member in its column")
            << QString() << document({element(a)}) << QStringList{seriesRow(1, a)}
            << QStringList{valueRow(1, "2018-03-05 14:22")} << 0;
        QTest::newRow("first already stored: one message, the other two stored")
            << document({element(a)}) << document({element(a), element(b), element(c)})
            << QStringList{seriesRow(1, a), seriesRow(2, b), seriesRow(3, c)}
            << QStringList{valueRow(1, "2018-03-05 14:22"), valueRow(2, "2018-03-05 14:30"),
                           valueRow(3, "2018-03-05 14:40")}
            << 1;
        QTest::newRow("second already stored: one message")
            << document({element(b)}) << document({element(a), element(b), element(c)})
            << QStringList{seriesRow(1, b), seriesRow(2, a), seriesRow(3, c)}
            << QStringList{valueRow(1, "2018-03-05 14:30"), valueRow(2, "2018-03-05 14:22"),
                           valueRow(3, "2018-03-05 14:40")}
            << 1;
        QTest::newRow("the same measurement twice in one document")
            << QString() << document({element(a), element(a)}) << QStringList{seriesRow(1, a)}
            << QStringList{valueRow(1, "2018-03-05 14:22")} << 1;
        QTest::newRow("empty array")
            << QString() << document({}) << QStringList{} << QStringList{} << 0;
        QTest::newRow("datetime without seconds")
            << QString() << document({element("2018-03-05 14:22")})
            << QStringList{seriesRow(1, "2018-03-05 14:22:00")}
            << QStringList{valueRow(1, "2018-03-05 14:22")} << 0;
        QTest::newRow("seconds that are no integer read as 0")
            << QString() << document({element("2018-03-05T14:22:x1")})
            << QStringList{seriesRow(1, "2018-03-05 14:22:00")}
            << QStringList{valueRow(1, "2018-03-05 14:22")} << 0;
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
        QTest::newRow("a unit without capital C stays as the ASCII conversion left it")
            << QString() << document({element(a, {{"temp_unit", "\u00B0F"}})})
            << QStringList{seriesRow(1, a)}
            << QStringList{"1|1|2018-03-05 14:22:00|12.5|%|21.5|?F|76.2|kg/hl|4006381333931"} << 0;
        QTest::newRow("a missing value member keeps the row with what came before")
            << QString() << document({element(a, {{"hl_weight", QVariant()}}), element(b)})
            << QStringList{seriesRow(1, a), seriesRow(2, b)}
            << QStringList{"1|1|2018-03-05 14:22:00|12.5|-|21.5|-|-|-|4006381333931",
                           valueRow(2, "2018-03-05 14:30")}
            << 0;
    }
    void storesOneSeriesPerElement() {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        QFETCH(QStringList, series);
        QFETCH(QStringList, values);
        QFETCH(int, messages);
        ImportCase db(m_cases);
        if (!stored.isEmpty()) {
            QVERIFY(!db.run(stored).failed());
            db.refreshLikeTheWindow();
        }
        const importer::ImportReport report = db.run(text);
        QVERIFY(report.json);
        QVERIFY2(!report.failed(), qPrintable(report.error));
        QCOMPARE(db.series(true), series);
        QCOMPARE(db.values(kFurther), values);
        QCOMPARE(m_prompts.messages.size(), messages);
        for (const QString& message : std::as_const(m_prompts.messages))
            QVERIFY2(message.startsWith(kDuplicate + "\n\nSN 98765, 4006381333931, "),
                     qPrintable(message));
    }

    void regionalNumbers_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("moisture");
        QTest::addColumn<bool>("converts");
        QTest::newRow("comma under German") << int(QLocale::German) << "12,5" << true;
        QTest::newRow("point under German") << int(QLocale::German) << "12.5" << false;
        QTest::newRow("point under English") << int(QLocale::English) << "12.5" << true;
        QTest::newRow("comma under English") << int(QLocale::English) << "12,5" << false;
        QTest::newRow("group separator") << int(QLocale::English) << "1,012.5" << false;
    }
    void regionalNumbers() {
        QFETCH(int, language);
        QFETCH(QString, moisture);
        QFETCH(bool, converts);
        const RegionalFormat format{QLocale::Language(language)};
        ImportCase db(m_cases);
        const QString temperature = QLocale().toString(21.5);
        const QString hlWeight = QLocale().toString(76.2);
        const importer::ImportReport report =
            db.run(document({element("2018-03-05 14:22:31", {{"moisture", moisture},
                                                             {"temperature", temperature},
                                                             {"hl_weight", hlWeight}}),
                             element("2018-03-05 14:30:00", {{"moisture", moisture},
                                                             {"temperature", temperature},
                                                             {"hl_weight", hlWeight}})}));
        QVERIFY2(report.failed() == !converts, qPrintable(report.error));
        // Without its moisture the first value row cannot be saved: the import ends there, and
        // its series row goes with it (no series without readings), reported as not stored.
        QCOMPARE(db.series().size(), converts ? 2 : 0);
        if (!converts) {
            QCOMPARE(report.storedCount(), 0);
            QCOMPARE(report.series.size(), 1);
            QCOMPARE(report.series.first().refusal, report.error);
        }
        QCOMPARE(db.values().size(), converts ? 2 : 0);
        if (converts)
            QCOMPARE(db.values().first(), "1|1|2018-03-05 14:22:00|12.5|%|21.5|\u00B0 C");
    }

    void failuresKeepWhatCameBefore_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("series"); // series rows stored
        QTest::addColumn<int>("nextId"); // id of the next series stored
        const QString a = "2018-03-05 14:22:31";
        const QString b = "2018-03-05 14:30:00";
        const QString c = "2018-03-05 14:40:10";
        QTest::newRow("not JSON at all") << "hello \"measurements\" world"
                                         << "Not a JSON document" << 0 << 1;
        QTest::newRow("log text with the quoted word")
            << logText("X4711Y<1>\t\"measurements\"\t\t\tBuche\tMS1\t18.03.05\t11:00:00\t1logs"
                       "\t18.03.05\t11:00:00\n<2>18.03.05\t11:00:00\tNr.: 1\t1% 2\u00F8C\n")
            << "Not a JSON document" << 0 << 1;
        QTest::newRow("no array") << "{\"measurements\": {}}"
                                  << "no array" << 0 << 1;
        QTest::newRow("an array, not an object") << "[\"measurements\"]"
                                                 << "not an object" << 0 << 1;
        QTest::newRow("missing member in the second element: no id drawn for it")
            << document({element(a), element(b, {{"note", QVariant()}}), element(c)}) << "\"note\""
            << 1 << 2;
        QTest::newRow("datetime naming no real date")
            << document({element(a), element("2018-02-30 10:00")}) << "not a valid date" << 1 << 2;
        QTest::newRow("datetime without a minute")
            << document({element("2018-03-05 14")}) << "not a valid integer" << 0 << 1;
        QTest::newRow("version not an integer")
            << document({element(a, {{"version", "3.1"}})}) << "'3.1'" << 0 << 2;
        QTest::newRow("element not an object") << "{\"measurements\": [1]}"
                                               << "\"datetime\"" << 0 << 1;
        QTest::newRow("moisture missing: the value row cannot be saved")
            << document({element(a, {{"moisture", QVariant()}}), element(b)}) << "cannot be saved"
            << 0 << 2;
    }
    void failuresKeepWhatCameBefore() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(int, series);
        QFETCH(int, nextId);
        ImportCase db(m_cases);
        const qsizetype logged = eventCount();
        const importer::ImportReport report = db.run(text);
        QVERIFY(report.json);
        QVERIFY(report.failed());
        QVERIFY2(report.error.contains(error), qPrintable(report.error));
        QVERIFY(loggedSince(logged, report.error) >= 1);
        QCOMPARE(db.series().size(), series);

        QVERIFY(!db.run(document({element("2019-01-01 00:00")})).failed());
        QCOMPARE(db.series().last().section(u'|', 0, 0).toInt(), nextId);
    }

    void profileFollowsTheLastDevice() {
        ImportCase db(m_cases, programDirWithSensors(m_cases, "HM8-KL=4\nHM8-GR=8\n"));
        QCOMPARE(db.dm.currentProfile(), 1);
        db.run(document({element("2018-03-05 14:22:31"),
                         element("2018-03-05 14:30:00", {{"device", "HM8-KL"}})}));
        db.refreshLikeTheWindow();
        QCOMPARE(db.dm.currentProfile(), 3);
        db.run(document({element("2018-03-06 14:22:31")}));
        db.refreshLikeTheWindow();
        QCOMPARE(db.dm.currentProfile(), 4);
    }

    void oversizedDocumentIsRefused() {
        ImportCase db(m_cases);
        const QString text = "{\"measurements\": [], \"padding\": \"" +
                             QString(importer::kMaxJsonDocumentSize, u'x') + "\"}";
        const importer::ImportReport report = db.run(text);
        QVERIFY(report.failed());
        QVERIFY2(report.error.contains("accepted"), qPrintable(report.error));
    }

    void asciiConversion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("ascii");
        QTest::newRow("ASCII unchanged") << "{\"a\": 1}" << QByteArray("{\"a\": 1}");
        QTest::newRow("letters with accents") << "H\u00E9\u00E0\u00FC" << QByteArray("Heau");
        QTest::newRow("degree sign") << "\u00B0C" << QByteArray("?C");
        QTest::newRow("one mark for a character outside the BMP")
            << "a\U0001F600b" << QByteArray("a?b");
    }
    void asciiConversion() {
        QFETCH(QString, text);
        QFETCH(QByteArray, ascii);
        QCOMPARE(importer::toUsAscii(text), ascii);
    }
};

QTEST_GUILESS_MAIN(TestJsonImport)
#include "tst_jsonimport.moc"
