/*
 * Tests how ExcelProtocol turns a stored series into common.csv and two channel files in a data
 * folder, and how it then drives a spreadsheet application through the protocol::ExcelApplication
 * interface. Each test starts from the fixture's fresh database, stores a series with addSeries,
 * and runs generate. generate builds an ExcelProtocol whose factory returns a RecordingExcel.
 * Every automation call goes into one shared list, and a chosen call can be made to throw. The
 * tests then read the files back through readLines and compare their lines, the recorded calls,
 * the prompts shown and the state of the datasets afterwards.
 */
#include "ProtocolFixture.h"

#include "support/Error.h"
#include "support/RegionalFormat.h"

#include <QFileInfo>

using protocol::ExcelProtocol;

namespace {

// Stands in for the spreadsheet application: records the automation calls in order and fails
// the one whose record starts with `failAt`.
class RecordingExcel : public protocol::ExcelApplication {
public:
    // m_calls refers to the caller's list, so that list must outlive this object; an empty failAt
    // makes no call fail.
    RecordingExcel(QStringList& calls, const QString& failAt) : m_calls(calls), m_failAt(failAt) {}

    // Only the file name is recorded, so expected calls read "open generator.ini" whatever the
    // templates folder is.
    void openWorkbook(const QString& path) override { step("open " + QFileInfo(path).fileName()); }
    void run(const QString& macro, const QString& dataFolder,
             const QString& templateName) override {
        // The full data folder path goes into the record; automation() replaces it with "<data>"
        // before comparing.
        step(QStringLiteral("run %1 %2 %3").arg(macro, dataFolder, templateName));
    }
    void closeWorkbook() override { step("close"); }
    void setVisible(bool visible) override { step(visible ? "visible" : "hidden"); }
    void quit() override { step("quit"); }

private:
    // The call is recorded before it may throw, so a failing call is the last entry, as in the
    // "close fails" row ending with "close".
    void step(const QString& call) {
        m_calls << call;
        // Matching is by prefix: failAt "run" fails "run generator.ini!generateReport …". "start"
        // never reaches here, because the factory in generate throws for it first.
        if (!m_failAt.isEmpty() && call.startsWith(m_failAt))
            throw support::Error(call + " failed");
    }
    QStringList& m_calls;
    QString m_failAt;
};

// The column lines of common.csv, in their order.
const QStringList kColumnKeys{
    "KENNLINIE",     "SERIENNUMMER",  "CAPTION1",  "CAPTION2",  "CAPTION3",   "ENDTIME",
    "MANLOG",        "MEASUREMENTID", "SENSOR",    "SORTE",     "STARTTIME",  "VAL1",
    "AVGVAL",        "MINVAL",        "MAXVAL",    "CAPTION4",  "CAPTION5",   "CAPTION6",
    "AVGTEMP",       "AVGBULK",       "AVGATRO",   "AVGWEIGHT", "AVGCO2",     "AVGHEKTOLITER",
    "AVGTAUPUNKT",   "AVGLUFTDRUCK",  "AVGVOC",    "AVGPOS",    "CUSTOMERID", "SUPPLIERID",
    "RESULT_GAUGED", "VERSION",       "FIELD8",    "FIELD9",    "FIELD10",    "FIELD11",
    "FIELD12",       "FIELD13",       "FIELD14",   "CUSTVAL8",  "CUSTVAL9",   "CUSTVAL10",
    "CUSTVAL11",     "CUSTVAL12",     "CUSTVAL13", "CUSTVAL14", "BRANCHE"};

// Moisture 12.5, 13.25 and 11 with temperatures 20, 21.5 and 19, stored 0, 60 and 120 seconds
// after kStart; MAXVAL is therefore 13.25.
const QList<ValueSpec> kThreeValues{{1, 0, 12.5, 20}, {2, 60, 13.25, 21.5}, {3, 120, 11, 19}};

// Returns the text before the first '|', so "{PARAMCOUNT}|67" gives "{PARAMCOUNT}"; a line without
// '|' is returned whole.
QString keyOf(const QString& line) {
    return line.section('|', 0, 0);
}

} // namespace

// The data files of the protocol and the automation calls, on a real embedded database.
class TestProtocolFiles : public QObject {
    Q_OBJECT

private slots:
    // A fresh fixture before each test means no series or dataset state carries over between
    // tests.
    void init() { m_fixture.init(); }
    void cleanup() { m_fixture.cleanup(); }

    void commonFileLayout();
    void edgeCases_data();
    void edgeCases();
    void automation_data();
    void automation();
    void templateNames();
    void nothingWithoutCurrentSeries();
    void restoresDatasets();
    void numberTexts_data();
    void numberTexts();
    void windows1252();

private:
    // Runs the action with a recording application; returns the calls it received.
    QStringList generate(int id, int language = support::German, const QString& failAt = {}) {
        // One list receives both the factory's "start" and the application's later calls, in
        // order.
        QStringList calls;
        // failAt is captured by value and the list by reference. With failAt "start" the factory
        // throws before any application exists, so the only entry is "start".
        ExcelProtocol protocol(m_fixture.module(), [&calls, failAt] {
            calls << "start";
            if (failAt == QLatin1String("start"))
                throw support::Error("no application");
            return std::make_unique<RecordingExcel>(calls, failAt);
        });
        // Exceptions are not caught here; restoresDatasets shows a write failure reaching the
        // caller.
        protocol.generateProtocol(id, language);
        return calls;
    }

    ProtocolFixture m_fixture;
};

void TestProtocolFiles::commonFileLayout() {
    // The caption holds characters outside Latin-1 and Latin-1 alike, for the encoding checks
    // further down.
    const int id = m_fixture.addSeries(kThreeValues, QStringLiteral("Müller €"));
    generate(id);

    const QStringList common = m_fixture.readLines(protocol::kCommonFile);
    // 67 lines = 2 header lines + 47 column keys + 18 channel and axis lines; PARAMCOUNT counts
    // itself.
    QCOMPARE(common.size(), 67);
    QCOMPARE(common[0], QStringLiteral("{PARAMCOUNT}|67"));
    QCOMPARE(common[1], QStringLiteral("{CHANNELCOUNT}|2"));
    for (int i = 0; i < kColumnKeys.size(); ++i)
        QCOMPARE(keyOf(common[2 + i]), "{IBTMeasurement" + kColumnKeys[i] + "}");
    // Default-constructed, so it takes the de_DE default that the fixture set.
    const QLocale german;
    QVERIFY(common.contains("{IBTMeasurementKENNLINIE}|Fichte"));
    QVERIFY(common.contains("{IBTMeasurementCAPTION1}|Müller €"));
    // CAPTION2 is never set by addSeries, so its null value gives an empty text after the '|'.
    QVERIFY(common.contains("{IBTMeasurementCAPTION2}|")); // null
    QVERIFY(common.contains("{IBTMeasurementMANLOG}|2"));
    QVERIFY(common.contains("{IBTMeasurementMEASUREMENTID}|" + QString::number(id)));
    // common.csv uses the locale's decimal comma: 0.25 becomes "0,25".
    QVERIFY(common.contains("{IBTMeasurementVAL1}|0,25"));
    QVERIFY(common.contains("{IBTMeasurementCUSTVAL9}|1,5"));
    QVERIFY(common.contains("{IBTMeasurementAVGPOS}|3"));
    QVERIFY(common.contains("{IBTMeasurementMAXVAL}|13,25"));
    // Date and time are written as the locale's short date plus a fixed "hh:mm:ss" time.
    QVERIFY(common.contains("{IBTMeasurementSTARTTIME}|" +
                            german.toString(QDate(2024, 3, 5), QLocale::ShortFormat) +
                            " 14:22:10"));
    // Exactly midnight: the date alone.
    QVERIFY(common.contains("{IBTMeasurementENDTIME}|" +
                            german.toString(QDate(2024, 3, 6), QLocale::ShortFormat)));

    // These 18 lines follow the 2 header lines and the 47 column lines, starting at index 49.
    const QStringList channelsAndAxes{
        "{CHANNEL0ID}|1",        "{CHANNEL0CAPTION}|Feuchte",    "{CHANNEL0AXIS}|0",
        "{CHANNEL0UNITSTR}|%",   "{CHANNEL0COLOR}|255",          "{CHANNEL0VALUECOUNT}|3",
        "{CHANNEL1ID}|2",        "{CHANNEL1CAPTION}|Temperatur", "{CHANNEL1AXIS}|1",
        "{CHANNEL1UNITSTR}|°C",  "{CHANNEL1COLOR}|$FF00",        "{CHANNEL1VALUECOUNT}|3",
        "{LEFTAXISMAXIMUM}|16",  "{LEFTAXISMINIMUM}|8",          "{LEFTAXISTITLE}|Feuchte",
        "{RIGHTAXISMAXIMUM}|25", "{RIGHTAXISMINIMUM}|16",        "{RIGHTAXISTITLE}|Temperatur"};
    // mid(49) checks the exact order of the tail, not just its presence.
    QCOMPARE(common.mid(49), channelsAndAxes);

    // ANSI bytes on disk.
    QFile raw(m_fixture.dataFolder() + protocol::kCommonFile);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // The raw bytes show that the caption is written as single Windows-1252 bytes, not UTF-8, and
    // that each line ends in CR LF.
    QVERIFY(bytes.contains("{IBTMeasurementCAPTION1}|M\xFCller \x80\r\n"));
    // The literal is split because "\xB0C" would be read as one longer hex escape in C++.
    QVERIFY(bytes.contains("{CHANNEL1UNITSTR}|\xB0"
                           "C\r\n"));

    const QString time = german.toString(QDate(2024, 3, 5), QLocale::ShortFormat);
    // The channel files use a point whatever the locale; times step 14:22:10, 14:23:10, 14:24:10
    // from the 0, 60 and 120 second offsets.
    QCOMPARE(
        m_fixture.readLines(protocol::kChannel0File),
        QStringList({time + " 14:22:10|12.5", time + " 14:23:10|13.25", time + " 14:24:10|11"}));
    QCOMPARE(m_fixture.readLines(protocol::kChannel1File),
             QStringList({time + " 14:22:10|20", time + " 14:23:10|21.5", time + " 14:24:10|19"}));

    // The series was stored without a commit: the run committed it.
    m_fixture.module().connection().rollback();
    // addSeries left the insert uncommitted, so the series surviving this rollback shows that
    // generateProtocol committed it.
    QVERIFY(m_fixture.module().store().refreshSeries(id).has_value());

    // The data folder is created anew, and the texts follow the language.
    QVERIFY(QDir(m_fixture.dataFolder()).removeRecursively());
    // With French active, the run must recreate the removed folder, now ending in "/tarsel view/",
    // and write French captions.
    support::setActiveLanguage(support::French);
    generate(id, support::French);
    QVERIFY(m_fixture.dataFolder().endsWith("/tarsel view/"));
    const QStringList french = m_fixture.readLines(protocol::kCommonFile);
    QVERIFY(french.contains("{CHANNEL0CAPTION}|Humidité"));
    QVERIFY(french.contains("{RIGHTAXISTITLE}|Température"));
}

// Each row gives a default locale, the value rows, lines that must appear in common.csv, and
// channel 0 values in file order.
void TestProtocolFiles::edgeCases_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QList<ValueSpec>>("values");
    QTest::addColumn<QStringList>("commonLines");
    QTest::addColumn<QStringList>("channel0"); // value parts in file order

    // Equal moisture values still give a left axis of nonzero width, 9 to 15.
    QTest::newRow("moisture all 12.3: widened")
        << "de_DE" << QList<ValueSpec>{{1, 0, 12.3, 20}, {2, 60, 12.3, 30}, {3, 120, 12.3, 25}}
        << QStringList{"{LEFTAXISMAXIMUM}|15", "{LEFTAXISMINIMUM}|9", "{RIGHTAXISMAXIMUM}|31",
                       "{RIGHTAXISMINIMUM}|20"}
        << QStringList{"12.3", "12.3", "12.3"};
    QTest::newRow("moisture 8.4 to 20.7: as it is")
        << "de_DE" << QList<ValueSpec>{{1, 0, 8.4, 20}, {2, 60, 20.7, 20}}
        << QStringList{"{LEFTAXISMAXIMUM}|21", "{LEFTAXISMINIMUM}|8"} << QStringList{"8.4", "20.7"};
    // The row name gives -3.7 as the widened minimum; truncating toward zero yields -3, where
    // rounding down would give -4.
    QTest::newRow("temperature minimum -3.7 after widening: truncated to -3")
        << "de_DE" << QList<ValueSpec>{{1, 0, 10, -1.2}, {2, 60, 20, 1}}
        << QStringList{"{RIGHTAXISMAXIMUM}|4", "{RIGHTAXISMINIMUM}|-3"} << QStringList{"10", "20"};
    // A top of -0.5 must print "0", never "-0".
    QTest::newRow("maximum -0.5 gives the top 0, not -0")
        << "de_DE" << QList<ValueSpec>{{1, 0, -10, -0.5}, {2, 60, -2, -9}}
        << QStringList{"{LEFTAXISMAXIMUM}|-1", "{LEFTAXISMINIMUM}|-10", "{RIGHTAXISMAXIMUM}|0",
                       "{RIGHTAXISMINIMUM}|-9"}
        << QStringList{"-10", "-2"};
    // The same number appears with a comma in common.csv but with a point in the channel file.
    QTest::newRow("comma locale: points in the channels, comma in common.csv")
        << "de_DE" << QList<ValueSpec>{{1, 0, 12.5, 20.25}, {2, 60, 12.5, 20.25}}
        << QStringList{"{IBTMeasurementAVGVAL}|12,5", "{IBTMeasurementAVGTEMP}|20,25"}
        << QStringList{"12.5", "12.5"};
    // AVGVAL is (12.5 + 1234.5) / 2 = 623.5, and 1234.5 carries no group separator.
    QTest::newRow("point locale") << "en_US"
                                  << QList<ValueSpec>{{1, 0, 12.5, 20}, {2, 60, 1234.5, 20}}
                                  << QStringList{"{IBTMeasurementAVGVAL}|623.5",
                                                 "{IBTMeasurementMAXVAL}|1234.5"}
                                  << QStringList{"12.5", "1234.5"};
    // POS 1 was measured last; its unit is the channel unit, the count covers all rows.
    QTest::newRow("MDATE order differs from POS order")
        << "de_DE"
        << QList<ValueSpec>{{1, 120, 13, 20, "%"}, {2, 0, 11, 20, "g/kg"}, {3, 60, 12, 20, "g/kg"}}
        << QStringList{"{CHANNEL0UNITSTR}|%", "{CHANNEL0VALUECOUNT}|3", "{CHANNEL1VALUECOUNT}|3"}
        << QStringList{"11", "12", "13"};
}

// Sets the row's default locale over the fixture's de_DE; cleanup resets it to C.
void TestProtocolFiles::edgeCases() {
    QFETCH(QString, locale);
    QFETCH(QList<ValueSpec>, values);
    QFETCH(QStringList, commonLines);
    QFETCH(QStringList, channel0);
    QLocale::setDefault(QLocale(locale));

    generate(m_fixture.addSeries(values));

    const QStringList common = m_fixture.readLines(protocol::kCommonFile);
    for (const QString& line : commonLines)
        QVERIFY2(common.contains(line), qPrintable(line + " missing in\n" + common.join('\n')));
    QStringList written;
    QStringList times;
    // section('|', 1) keeps everything after the first '|', so only the first '|' splits time from
    // value.
    for (const QString& line : m_fixture.readLines(protocol::kChannel0File)) {
        times << line.section('|', 0, 0);
        written << line.section('|', 1);
    }
    // In the MDATE row, POS 1 to 3 sit at 120, 0 and 60 seconds, so file order by time gives 11,
    // 12, 13.
    QCOMPARE(written, channel0);
    QStringList sorted = times;
    // Times are compared by parsed value, because localized date texts need not sort
    // chronologically as strings.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return support::parseDateTime(a) < support::parseDateTime(b);
    });
    QCOMPARE(times, sorted);
}

// message holds a named-string key that automation() resolves with support::namedString; calls use
// "<data>" in place of the data folder.
void TestProtocolFiles::automation_data() {
    QTest::addColumn<QString>("programName");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("message"); // named string, empty for none

    // Language 1 takes the _ger template.
    const QString run = "run generator.ini!generateReport <data> quillbox_ger.qpt";
    QTest::newRow("protocol shown")
        << "quillbox" << 1 << ""
        << QStringList{"start", "open generator.ini", run, "close", "visible"} << "";
    QTest::newRow("English template")
        << "quillbox" << 2 << ""
        << QStringList{"start", "open generator.ini",
                       "run generator.ini!generateReport <data> quillbox_eng.qpt", "close",
                       "visible"}
        << "";
    // A program base name without templates starts nothing, yet the data files are still checked
    // to exist.
    QTest::newRow("template missing")
        << "nosuchprogram" << 1 << "" << QStringList{} << "strcoError";
    // The factory throws here, so no application exists and no "quit" follows.
    QTest::newRow("cannot start") << "quillbox" << 1 << "start" << QStringList{"start"}
                                  << "strERR_EXCL_START";
    // After a failed open the application is quit; after a failed run or close, no quit is
    // recorded.
    QTest::newRow("generator cannot be opened")
        << "quillbox" << 1 << "open" << QStringList{"start", "open generator.ini", "quit"}
        << "strERR_EXCL_OPEN";
    QTest::newRow("macro fails") << "quillbox" << 1 << "run"
                                 << QStringList{"start", "open generator.ini", run}
                                 << "strERR_EXCL_RUN";
    QTest::newRow("close fails") << "quillbox" << 1 << "close"
                                 << QStringList{"start", "open generator.ini", run, "close"}
                                 << "strERR_EXCL_RUN";
    // Out-of-range languages have no template name; no call is made and no message is shown.
    QTest::newRow("language 0") << "quillbox" << 0 << "" << QStringList{} << "";
    QTest::newRow("language 6") << "quillbox" << 6 << "" << QStringList{} << "";
}

void TestProtocolFiles::automation() {
    QFETCH(QString, programName);
    QFETCH(int, language);
    QFETCH(QString, failAt);
    QFETCH(QStringList, calls);
    QFETCH(QString, message);
    // Changes where templates are looked up; cleanup clears it again.
    support::Folders::setProgramBaseName(programName);
    const int id = m_fixture.addSeries(kThreeValues);

    const QStringList made = generate(id, language, failAt);

    QCOMPARE(made.join('\n').replace(m_fixture.dataFolder(), "<data>"), calls.join('\n'));
    // The fixture's RecordingPrompts holds every message shown; exactly one is expected, or none.
    QCOMPARE(m_fixture.prompts().messages,
             message.isEmpty() ? QStringList() : QStringList{support::namedString(message)});
    // The data files are written whatever happens afterwards.
    for (const char* file : {protocol::kCommonFile, protocol::kChannel0File, protocol::kChannel1File})
        QVERIFY2(QFile::exists(m_fixture.dataFolder() + file), file);
    // The template is copied next to them once the application runs.
    const QString copy = m_fixture.dataFolder() + ExcelProtocol::templateFileName(language);
    // The copy exists exactly when more than "start" was recorded. For language 0 the name is
    // empty, so the path is the folder itself and isFile is false.
    QCOMPARE(QFileInfo(copy).isFile(), calls.size() > 1);
    // The series stays in the series dataset after the run, whatever failed.
    QVERIFY(m_fixture.module().seriesModel().rowOfId(id) >= 0);
}

void TestProtocolFiles::templateNames() {
    QCOMPARE(ExcelProtocol::templateFileName(1), QStringLiteral("quillbox_ger.qpt"));
    QCOMPARE(ExcelProtocol::templateFileName(3), QStringLiteral("quillbox_fre.qpt"));
    QCOMPARE(ExcelProtocol::templateFileName(4), QStringLiteral("quillbox_ita.qpt"));
    QCOMPARE(ExcelProtocol::templateFileName(5), QStringLiteral("quillbox_spa.qpt"));
    QVERIFY(ExcelProtocol::templateFileName(0).isEmpty());
    QVERIFY(ExcelProtocol::templateFileName(6).isEmpty());
    // A space in the program base name becomes '_' in the template name.
    support::Folders::setProgramBaseName(QStringLiteral("My Quillbox"));
    QCOMPARE(ExcelProtocol::templateFileName(2), QStringLiteral("My_Quillbox_eng.qpt"));
    // Every language has its template in the program folder.
    support::Folders::setProgramBaseName(QStringLiteral("quillbox"));
    // Needs the built program folder to ship one template per language, 1 to kLanguageCount.
    for (int language = 1; language <= support::kLanguageCount; ++language)
        QVERIFY(QFile::exists(ExcelProtocol::templatesFolder() +
                              ExcelProtocol::templateFileName(language)));
}

void TestProtocolFiles::nothingWithoutCurrentSeries() {
    const int id = m_fixture.addSeries(kThreeValues);
    // With profile 7 and filtering on, the new series has no row in the series dataset.
    m_fixture.module().seriesModel().setProfile(7); // the series is filtered out...
    m_fixture.module().seriesModel().setFiltered(true);
    QCOMPARE(m_fixture.module().seriesModel().rowOfId(id), -1);
    // 0, the hidden id and an unused id all lack a row, so no call is made, no folder is created
    // and no message appears.
    for (const int current : {0, id, id + 1000}) { // ...so no id is a current row
        QVERIFY(generate(current).isEmpty());
        QVERIFY(!QDir(m_fixture.dataFolder()).exists());
        QVERIFY(m_fixture.prompts().messages.isEmpty());
    }
}

void TestProtocolFiles::restoresDatasets() {
    const int first = m_fixture.addSeries(kThreeValues);
    const int second = m_fixture.addSeries({{1, 0, 40, 5}});
    data::DataModule& module = m_fixture.module();

    // The value dataset shows another series: it shows it again afterwards.
    module.filterValues(second);
    QList<int> returnedTo;
    // The factory returns no application; language 0 below needs none, since it writes files only.
    ExcelProtocol protocol(module, [] { return std::unique_ptr<protocol::ExcelApplication>(); });
    // Records each id that the protocol asks to return to after a run.
    protocol.setReturnToRow([&returnedTo](int id) { returnedTo << id; });
    protocol.generateProtocol(first, 0);
    // The value dataset is filtered back to the second series, with its one row.
    QCOMPARE(module.valueModel().measurementId(), second);
    QCOMPARE(module.valueModel().rowCount(), 1);
    QCOMPARE(returnedTo, QList<int>{first});
    QVERIFY(module.seriesModel().isOpen());
    QCOMPARE(module.seriesModel().rowOfId(first), 0);
    // The customers dataset must hold as many rows as store().customers(1) returns.
    QCOMPARE(module.customers().rowCount(), int(module.store().customers(1).size()));

    // Closed before, closed after; all rows before, all rows after.
    module.valueModel().close();
    protocol.generateProtocol(first, 0);
    // The value dataset was closed before the run, so it has no rows after it.
    QCOMPARE(module.valueModel().rowCount(), 0);
    module.filterValues(0);
    protocol.generateProtocol(second, 0);
    QCOMPARE(module.valueModel().measurementId(), 0);
    // With no filter, all 4 rows are back: 3 from the first series and 1 from the second.
    QCOMPARE(module.valueModel().rowCount(), 4);

    // A data file that cannot be written: the error reaches the caller, the datasets are back.
    QDir(m_fixture.dataFolder()).removeRecursively();
    // A folder at the channel 0 file's path makes writing that file fail.
    QVERIFY(QDir().mkpath(m_fixture.dataFolder() + protocol::kChannel0File)); // a folder now
    module.filterValues(second);
    QVERIFY_THROWS_EXCEPTION(support::Error, protocol.generateProtocol(first, 0));
    QCOMPARE(module.valueModel().measurementId(), second);
    // Four returns: the three runs above plus this failing one, so the callback still runs when
    // the run throws.
    QCOMPARE(returnedTo.size(), 4);
}

// plain is the locale-dependent text used in common.csv; point always uses '.', as in the channel
// files.
void TestProtocolFiles::numberTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("point");

    QTest::newRow("comma") << "de_DE" << 12.5 << "12,5"
                           << "12.5";
    QTest::newRow("no group separator") << "de_DE" << 1234567.25 << "1234567,25"
                                        << "1234567.25";
    // 0.1 + 0.2 is stored as 0.30000000000000004; 15 significant digits turn it into "0,3".
    QTest::newRow("15 digits") << "de_DE" << 0.1 + 0.2 << "0,3"
                               << "0.3";
    QTest::newRow("integral") << "de_DE" << 100.0 << "100"
                              << "100";
    QTest::newRow("negative") << "de_DE" << -3.7 << "-3,7"
                              << "-3.7";
    QTest::newRow("smallest fixed") << "de_DE" << 0.00001 << "0,00001"
                                    << "0.00001";
    // 0.00001 still prints fixed, while 0.000001 switches to exponent form without a sign or
    // padding on the exponent.
    QTest::newRow("small") << "de_DE" << 0.000001 << "1E-6"
                           << "1E-6";
    QTest::newRow("large") << "de_DE" << 1.5e20 << "1,5E20"
                           << "1.5E20";
    // 123456789012345678 is rounded to 15 significant digits, giving mantissa 1.23456789012346 and
    // exponent 17.
    QTest::newRow("rounded to 15 digits")
        << "de_DE" << 123456789012345678.0 << "1,23456789012346E17"
        << "1.23456789012346E17";
    // Fifteen nines are still written in fixed form.
    QTest::newRow("largest fixed") << "en_US" << 999999999999999.0 << "999999999999999"
                                   << "999999999999999";
    QTest::newRow("point") << "en_US" << 12.5 << "12.5"
                           << "12.5";
    QTest::newRow("zero") << "de_DE" << 0.0 << "0"
                          << "0";
}

void TestProtocolFiles::numberTexts() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, plain);
    QFETCH(QString, point);
    // Only plainText depends on this locale; the point column is identical under de_DE and en_US.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(protocol::plainText(value), plain);
    QCOMPARE(protocol::floatToPointStr(value), point);
}

void TestProtocolFiles::windows1252() {
    const QString text = QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ äöüß°");
    const QByteArray bytes = support::toWindows1252(text);
    // Equal sizes show one byte per character, since every character here is a single UTF-16 unit.
    QCOMPARE(bytes.size(), text.size());
    QCOMPARE(bytes.left(3), QByteArray("\x80\x82\x83"));
    QCOMPARE(bytes.right(5), QByteArray("\xE4\xF6\xFC\xDF\xB0"));
    QCOMPARE(support::fromWindows1252(bytes), text);
    // Unmappable characters become '?'. The emoji is two UTF-16 units yet yields one '?', so 6
    // units give 5 bytes.
    QCOMPARE(support::toWindows1252(QStringLiteral("→ 😀 a")), QByteArray("? ? a"));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestProtocolFiles)
#include "tst_protocolfiles.moc"
