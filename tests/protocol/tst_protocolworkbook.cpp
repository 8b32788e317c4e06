/*
 * Checks the protocol export end to end. Each test adds a measurement series through
 * ProtocolFixture and calls the generator. It then unpacks the resulting .xlsx with the unzip
 * program and reads its XML parts with QXmlStreamReader, checking texts, cell values and types,
 * page setup and chart axes. OpenedFiles takes the place of the desktop's file handler, so
 * whatever the code would open is recorded instead of launched. Further cases cover generator
 * faults, a missing generator, the disabled main-window action, the success prompt, replacing an
 * existing workbook, and printing to PDF through soffice.
 */
#include "PdfText.h"
#include "ProtocolFixture.h"

#include "app/MainWindow.h"
#include "protocol/ProtocolGenerator.h"
#include "protocol/ui/GenerateProtocol.h"
#include "protocol/ProtocolDestination.h"
#include "support/Error.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

using protocol::ExcelProtocol;

namespace {

// Receives the files handed to the desktop's default handler.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    // Registering this object for the file scheme sends every QDesktopServices::openUrl on a local
    // path to open() instead of the desktop. The destructor removes the handler again, so it never
    // outlives the object.
    OpenedFiles() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler("file"); }
    // Local paths in the order they were opened. Tests compare the whole list, so a second open of
    // the same file would make them fail.
    QStringList paths;
public slots:
    void open(const QUrl& url) { paths << url.toLocalFile(); }
};

// One entry of a zip archive, read by the unzip program.
QByteArray unzipEntry(const QString& archive, const QString& entry) {
    // unzip -p writes the entry's bytes to standard output. A timeout after 30 seconds or a
    // non-zero exit gives an empty array, and the contains() and XML checks that follow then find
    // nothing.
    QProcess unzip;
    unzip.start("unzip", {"-p", archive, entry});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// unzip -tq tests every entry quietly. The result is true only when unzip finishes within 30
// seconds with exit code 0.
bool archiveIsSound(const QString& archive) {
    QProcess unzip;
    unzip.start("unzip", {"-tq", archive});
    return unzip.waitForFinished(30000) && unzip.exitCode() == 0;
}

// The value axes of a chart part: position, limits and title, e.g. "l 8..16 Feuchte".
QStringList valueAxes(const QByteArray& chart) {
    // The four fields are cleared at each valAx start and joined at its end, so values of one axis
    // never leak into the next.
    QStringList axes;
    QXmlStreamReader xml(chart);
    QString pos, min, max, title;
    bool inAxis = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // name() is the local name, so the chart's prefixed elements such as c:valAx match the
        // plain names below.
        const QString name = xml.name().toString();
        if (xml.isStartElement() && name == "valAx") {
            inAxis = true;
            pos = min = max = title = {};
        } else if (xml.isEndElement() && name == "valAx") {
            inAxis = false;
            if (pos != "b") // the time axes
                axes << QStringLiteral("%1 %2..%3 %4").arg(pos, min, max, title);
        } else if (inAxis && xml.isStartElement()) {
            // Position and limits sit in a val attribute of child elements. The title is the text
            // of a t element, read whole by readElementText; a later t overwrites an earlier one.
            const QString val = xml.attributes().value("val").toString();
            if (name == "axPos")
                pos = val;
            else if (name == "min")
                min = val;
            else if (name == "max")
                max = val;
            else if (name == "t")
                title = xml.readElementText();
        }
    }
    return axes;
}

// Cell values of a worksheet by reference ("A12" → "45356.59..."); with `types`, their
// types instead ("s" shared string, "n" number).
QHash<QString, QString> cellValues(const QByteArray& sheet, bool types = false) {
    // Each c start element sets the current reference and type, and the text of the following v
    // element is stored under that reference. Cells without v never get an entry. For a shared
    // string such as <c r="B3" t="s"><v>4</v></c> the value is the index 4, not the text; with
    // types it is "s".
    QHash<QString, QString> cells;
    QXmlStreamReader xml(sheet);
    QString ref, type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"c") {
            ref = xml.attributes().value("r").toString();
            type = xml.attributes().value("t").toString();
        } else if (xml.isStartElement() && xml.name() == u"v") {
            const QString value = xml.readElementText();
            cells.insert(ref, !types ? value : type.isEmpty() ? QStringLiteral("n") : type);
        }
    }
    return cells;
}

// Runs a program to its end; its standard output, or a null array when it failed.
QByteArray runProgram(const QString& program, const QStringList& arguments) {
    // Unlike unzipEntry, this also rejects a crashed process (abnormal exit status), and it waits
    // up to 60 seconds.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// The second field is the offset in seconds from the fixture's start, as
// laterYearsAndNegativeMinimum computes it: readings one minute apart. Their moisture average is
// (12.5 + 13.25 + 11) / 3 = 12.25, which header cell B13 must hold.
const QList<ValueSpec> kThreeValues{{1, 0, 12.5, 20}, {2, 60, 13.25, 21.5}, {3, 120, 11, 19}};

} // namespace

// The protocol workbook that our generator builds, read back from the .xlsx archive.
class TestProtocolWorkbook : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls these before and after every test function, once per data row.
    void init() { m_fixture.init(); }
    void cleanup() { m_fixture.cleanup(); }

    void workbook_data();
    void workbook();
    void generatorRejects_data();
    void generatorRejects();
    void missingGeneratorIsReported();
    void mainWindowAction();
    void successSaysWhereAndOffersToOpen_data();
    void successSaysWhereAndOffersToOpen();
    void laterYearsAndNegativeMinimum();
    void existingWorkbookIsReplacedOnlyWhenAsked_data();
    void existingWorkbookIsReplacedOnlyWhenAsked();
    void libreOfficePrints_data();
    void libreOfficePrints();

private:
    ProtocolFixture m_fixture;
};

void TestProtocolWorkbook::workbook_data() {
    // language goes to setActiveLanguage; 1 expects the German sheet name in the chart check, any
    // other value the English one. file is the workbook's base name before "_<id>.xlsx".
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("German") << "de_DE" << 1 << "Messprotokoll"
                            << QStringList{"Messprotokoll",     "Seriennummer", "HM8-0815",
                                           "Messzeit",          "Feuchte [%]",  "Temperatur [°C]",
                                           "Mittelwert Feuchte"};
    // The short date has a two-digit year here: the time cells still land in 2024.
    QTest::newRow("English, US dates")
        << "en_US" << 2 << "Protocol"
        << QStringList{"Measurement protocol", "Serial number", "Moisture [%]", "Temperature [°C]",
                       "Average moisture"};
}

void TestProtocolWorkbook::workbook() {
    QFETCH(QString, locale);
    QFETCH(int, language);
    QFETCH(QString, file);
    QFETCH(QStringList, texts);
    QLocale::setDefault(QLocale(locale));
    support::setActiveLanguage(language);
    const int id = m_fixture.addSeries(kThreeValues);
    OpenedFiles opened;

    // On success the generator opens the saved file through the desktop; OpenedFiles catches it,
    // so exactly one path is expected.
    protocol::generateProtocol(m_fixture.module(), id);

    // Saved where the user keeps documents; nothing of it is left in the data folder.
    const QString protocol =
        support::Folders::documentsDir() + QStringLiteral("/Quillbox/%1_%2.xlsx").arg(file).arg(id);
    // The expected file is the documents folder plus the fixed subfolder plus e.g.
    // Messprotokoll_1.xlsx for series 1 in German.
    QCOMPARE(protocol::protocolFolder(), support::Folders::documentsDir() + "/Quillbox");
    QCOMPARE(opened.paths, QStringList{protocol});
    // The *.xlsx* pattern also matches temporaries such as name.xlsx.partial, so none of those may
    // stay in the data folder either.
    QVERIFY(QDir(m_fixture.dataFolder()).entryList({"*.xlsx*"}).isEmpty());
    QVERIFY(m_fixture.prompts().messages.isEmpty());
    QVERIFY(archiveIsSound(protocol));
    QVERIFY(!QFile::exists(protocol + ".partial"));

    // Each text is looked for between > and <, so it must be a whole shared string, not part of a
    // longer one.
    const QString strings = QString::fromUtf8(unzipEntry(protocol, "xl/sharedStrings.xml"));
    for (const QString& text : texts)
        QVERIFY2(strings.contains(">" + text + "<"), qPrintable(text));

    // Time cells are date-times (Excel serials), values are numbers.
    const QHash<QString, QString> cells =
        cellValues(unzipEntry(protocol, "xl/worksheets/sheet1.xml"));
    // Hash order is arbitrary, so the loop takes any A cell that starts with the first reading's
    // serial. The checks after it assume the three readings lie on consecutive rows.
    QString firstTime;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.key().startsWith('A') && it.value().startsWith("45356.5987")) // 5.3.2024 14:22:10
            firstTime = it.key();
    QVERIFY2(!firstTime.isEmpty(), "no time cell of 5 March 2024 14:22:10");
    // The digits after the column letter give the row, e.g. A20 gives 20. That row holds the first
    // reading and row + 2 the third.
    const int row = firstTime.mid(1).toInt();
    QCOMPARE(cells.value(QStringLiteral("B%1").arg(row)), QStringLiteral("12.5"));
    QCOMPARE(cells.value(QStringLiteral("C%1").arg(row)), QStringLiteral("20"));
    QCOMPARE(cells.value(QStringLiteral("B%1").arg(row + 2)), QStringLiteral("11"));
    QCOMPARE(cells.value(QStringLiteral("C%1").arg(row + 2)), QStringLiteral("19"));
    QVERIFY(
        cells.value(QStringLiteral("A%1").arg(row + 2)).startsWith("45356.6001")); // two minutes on

    // Header fields: numbers and date-times as such, the serial number as text. The header
    // starts on the third row: serial number, sensor, characteristic, sort, three captions,
    // start, end, number of values, average moisture, …
    const QHash<QString, QString> types =
        cellValues(unzipEntry(protocol, "xl/worksheets/sheet1.xml"), true);
    QCOMPARE(types.value("B3"), QString("s"));
    QCOMPARE(types.value("B10"), QString("n"));
    QVERIFY(cells.value("B10").startsWith("45356.5987")); // 5.3.2024 14:22:10
    QCOMPARE(cells.value("B11"), QString("45357"));       // 6.3.2024, midnight
    QCOMPARE(cells.value("B12"), QString("3"));
    // 12.25 is the mean of the three moisture values. It must be a number cell, and the styles
    // part must carry the #0.## format that displays it.
    QCOMPARE(cells.value("B13"), QString("12.25"));
    QCOMPARE(types.value("B13"), QString("n"));
    QVERIFY(unzipEntry(protocol, "xl/styles.xml").contains("formatCode=\"#0.##\""));

    // The page: landscape A4, the whole protocol scaled to it.
    const QByteArray sheetXml = unzipEntry(protocol, "xl/worksheets/sheet1.xml");
    // Either attribute is accepted, since scaling to the page can be written as fitToWidth in the
    // page setup or as fitToPage in the sheet properties.
    QVERIFY(sheetXml.contains("orientation=\"landscape\""));
    QVERIFY(sheetXml.contains("fitToWidth") || sheetXml.contains("fitToPage=\"1\""));

    // The chart: readings over their times (an XY chart), moisture on the left, temperature
    // on the right axis, limits of common.csv.
    const QByteArray chart = unzipEntry(protocol, "xl/charts/chart1.xml");
    // Two scatter charts, each plotted against its own value axis, as valueAxes then shows with
    // one left and one right axis.
    QCOMPARE(chart.count("<c:scatterChart>"), 2);
    // The captions are looked up by name, so the expected axes hold in both languages.
    const QString humidity = support::namedString("strHUMAXISCAPTION");
    const QString temperature = support::namedString("strTEMPAXISCAPTION");
    QCOMPARE(valueAxes(chart), QStringList({"l 8..16 " + humidity, "r 16..25 " + temperature}));
    const QString sheet = language == 1 ? "Protokoll" : "Protocol";
    // The series ranges must cover exactly the three rows found above, e.g.
    // 'Protokoll'!$B$20:$B$22 for moisture and column C for temperature.
    QVERIFY(chart.contains(
        QStringLiteral("<c:f>'%1'!$B$%2:$B$%3</c:f>").arg(sheet).arg(row).arg(row + 2).toUtf8()));
    QVERIFY(chart.contains(
        QStringLiteral("<c:f>'%1'!$C$%2:$C$%3</c:f>").arg(sheet).arg(row).arg(row + 2).toUtf8()));
    QVERIFY(chart.contains("<a:srgbClr val=\"FF0000\"/>")); // colour 255: red
    QVERIFY(chart.contains("<a:srgbClr val=\"00FF00\"/>")); // colour $FF00: green
    // The sheet name in workbook.xml must match the one the chart formulas refer to, or the ranges
    // would point at no sheet.
    QVERIFY(unzipEntry(protocol, "xl/workbook.xml").contains(("name=\"" + sheet + "\"").toUtf8()));
}

void TestProtocolWorkbook::generatorRejects_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("no generator file") << "no generator";
    QTest::newRow("not a generator") << "not a generator";
    QTest::newRow("unknown macro") << "unknown macro";
    QTest::newRow("common.csv cut short") << "short common";
    QTest::newRow("channel file cut short") << "short channel";
    QTest::newRow("no template copy") << "no template";
}

void TestProtocolWorkbook::generatorRejects() {
    QFETCH(QString, fault);
    const int id = m_fixture.addSeries(kThreeValues);
    // With 0 as the second argument, as its comment says, only the input files are written to the
    // data folder. The template is then copied next to them by hand, so each fault below changes
    // exactly one input.
    ExcelProtocol(m_fixture.module(), {}).generateProtocol(id, 0); // files only
    const QString folder = m_fixture.dataFolder();
    const QString templateName = ExcelProtocol::templateFileName(1);
    QVERIFY(QFile::copy(ExcelProtocol::templatesFolder() + templateName, folder + templateName));
    QString generator = ExcelProtocol::templatesFolder() + protocol::kGeneratorFile;
    QString macro = QStringLiteral("generator.ini!generateReport");

    // Rewrites a fixture file without its last line, keeping CRLF endings and Windows-1252 bytes,
    // so the file stays readable but is cut short. A failing QVERIFY in here leaves only the
    // lambda, not the test.
    auto dropLastLine = [&](const char* name) {
        QStringList lines = m_fixture.readLines(name);
        lines.removeLast();
        QFile file(folder + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(support::toWindows1252(lines.join("\r\n") + "\r\n"));
    };
    // The faults are: a generator path that doesn't exist, the template in the generator's place,
    // a macro name the generator lacks, a truncated CSV, or a deleted template.
    if (fault == "no generator")
        generator = folder + "generator.ini";
    if (fault == "not a generator")
        generator = ExcelProtocol::templatesFolder() + templateName;
    if (fault == "unknown macro")
        macro = "generator.ini!deleteEverything";
    if (fault == "short common")
        dropLastLine(protocol::kCommonFile);
    if (fault == "short channel")
        dropLastLine(protocol::kChannel1File);
    if (fault == "no template")
        QVERIFY(QFile::remove(folder + templateName));

    QStringList opened;
    // The callback records paths instead of opening them and reports success, so any attempt to
    // show a protocol ends up in opened.
    protocol::ProtocolGenerator excel([&opened](const QString& path) {
        opened << path;
        return true;
    });
    // Only the first two faults fail when opening the workbook; the rest must get as far as run()
    // and throw there.
    const bool openFails = fault == "no generator" || fault == "not a generator";
    if (openFails) {
        QVERIFY_THROWS_EXCEPTION(support::Error, excel.openWorkbook(generator));
        return;
    }
    excel.openWorkbook(generator);
    QVERIFY_THROWS_EXCEPTION(support::Error, excel.run(macro, folder, templateName));
    // After a failed run the generator must still close the workbook and become visible. It must
    // leave no protocol path, no opened file and no xlsx or partial file behind.
    excel.closeWorkbook();
    excel.setVisible(true);
    QVERIFY(opened.isEmpty());
    QVERIFY(excel.protocolFile().isEmpty());
    QVERIFY(QDir(folder).entryList({"*.xlsx*"}).isEmpty());
}

void TestProtocolWorkbook::missingGeneratorIsReported() {
    // A program folder whose templates hold the language templates but no generator.
    const QString program = m_fixture.dataFolder() + "../program";
    QVERIFY(QDir().mkpath(program + "/templates"));
    const QString templateName = ExcelProtocol::templateFileName(1);
    QVERIFY(QFile::copy(ExcelProtocol::templatesFolder() + templateName,
                        program + "/templates/" + templateName));
    // With the program folder pointing at this copy, the templates folder holds the language
    // template but no generator file.
    support::Folders::setProgramDir(program);
    const int id = m_fixture.addSeries(kThreeValues);
    OpenedFiles opened;

    protocol::generateProtocol(m_fixture.module(), id);

    // Exactly one message, the one named strERR_EXCL_OPEN, and nothing is opened. Yet common.csv
    // exists, so the input files are written before the generator fails to open.
    QCOMPARE(m_fixture.prompts().messages, QStringList{support::namedString("strERR_EXCL_OPEN")});
    QVERIFY(opened.paths.isEmpty());
    QVERIFY(QFile::exists(m_fixture.dataFolder() + protocol::kCommonFile));
}

void TestProtocolWorkbook::mainWindowAction() {
    m_fixture.addSeries(kThreeValues);
    app::MainWindow window;
    window.setDataModule(&m_fixture.module());
    QAction* action = window.action("acGenerateProtocol");
    QVERIFY(!action->isEnabled()); // no current series in the browser
    OpenedFiles opened;
    action->trigger(); // nothing happens
    QVERIFY(opened.paths.isEmpty());
    QVERIFY(m_fixture.prompts().messages.isEmpty());
    // Not even the data folder is created, so triggering the disabled action must not start
    // writing input files.
    QVERIFY(!QDir(m_fixture.dataFolder()).exists());
}

void TestProtocolWorkbook::successSaysWhereAndOffersToOpen_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("opensFile");
    QTest::addColumn<bool>("opensFolder");
    QTest::newRow("open the protocol") << 0 << true << false;
    QTest::newRow("open its folder") << 1 << false << true;
    QTest::newRow("close") << -1 << false << false;
}

void TestProtocolWorkbook::successSaysWhereAndOffersToOpen() {
    QFETCH(int, choice);
    QFETCH(bool, opensFile);
    QFETCH(bool, opensFolder);
    support::setActiveLanguage(support::English);
    const int id = m_fixture.addSeries(kThreeValues);
    RecordingPrompts& prompts = m_fixture.prompts();
    // Offers from earlier tests are skipped by taking only those after this index.
    const qsizetype offered = prompts.offers.size();
    // choice is the button the recording prompt answers with: 0 opens the file, 1 its folder, -1
    // closes, as the data rows pair them.
    prompts.choice = choice;
    OpenedFiles opened;

    protocol::generateProtocol(m_fixture.module(), id);
    // Language and choice are put back right after generating, before any check can fail, so later
    // tests start from German and choice 0.
    support::setActiveLanguage(support::German);
    prompts.choice = 0;

    const QString protocol =
        QDir(protocol::protocolFolder()).absoluteFilePath(QStringLiteral("Protocol_%1.xlsx").arg(id));
    // Exactly one offer, in English, naming the path with native separators.
    QCOMPARE(prompts.offers.mid(offered),
             QStringList{"The protocol has been saved:\n" + QDir::toNativeSeparators(protocol)});
    QStringList expected;
    if (opensFile)
        expected << protocol;
    // Opening the folder goes through the same file URL handler, so it also lands in opened.
    if (opensFolder)
        expected << QFileInfo(protocol).absolutePath();
    QCOMPARE(opened.paths, expected);
    QVERIFY(prompts.messages.isEmpty());
}

// US dates carry a two-digit year: 2031 must not come back as 1931. A negative temperature
// minimum (-3.7, truncated to -3 in common.csv) must not cut the curve off.
void TestProtocolWorkbook::laterYearsAndNegativeMinimum() {
    QLocale::setDefault(QLocale("en_US"));
    support::setActiveLanguage(support::English);
    // Seconds from the fixture's start to the same time of day on 5 March 2031. The readings thus
    // lie seven years later, while the series' own start stays in 2024, as B10 shows.
    const int later = int(ProtocolFixture::kStart.secsTo(
        QDateTime(QDate(2031, 3, 5), ProtocolFixture::kStart.time())));
    const int id = m_fixture.addSeries(
        {{1, later, 12.5, -3.7}, {2, later + 60, 13, 2}, {3, later + 120, 11, 5}});
    OpenedFiles opened;
    protocol::generateProtocol(m_fixture.module(), id);
    QCOMPARE(opened.paths.size(), 1);
    QVERIFY(m_fixture.readLines(protocol::kCommonFile).contains("{RIGHTAXISMINIMUM}|-3"));

    const QString protocol = opened.paths.first();
    // Serials count days from 30 December 1899, so each reading of that day must start with this
    // day count followed by a dot. A 1931 date would give a smaller count.
    const QString day = QString::number(QDate(1899, 12, 30).daysTo(QDate(2031, 3, 5)));
    const QHash<QString, QString> cells =
        cellValues(unzipEntry(protocol, "xl/worksheets/sheet1.xml"));
    int times = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        if (it.key().startsWith('A') && it.value().startsWith(day + '.'))
            ++times;
    QCOMPARE(times, 3);
    QVERIFY(cells.value("B10").startsWith("45356.5987")); // the series' own start, 2024
    const QByteArray chart = unzipEntry(protocol, "xl/charts/chart1.xml");
    // The right axis must run from -4 to 6 around readings from -3.7 to 5, so the lowest point
    // stays inside it.
    QCOMPARE(valueAxes(chart), QStringList({"l 8..16 Moisture", "r -4..6 Temperature"}));
}

void TestProtocolWorkbook::existingWorkbookIsReplacedOnlyWhenAsked_data() {
    QTest::addColumn<int>("choice");      // 0 replace, 1 save as, -1 close
    QTest::addColumn<QString>("saveAs");  // the save dialog's answer, relative to the case
    QTest::addColumn<QString>("savedAs"); // where the new workbook is, empty: nowhere
    QTest::newRow("replace") << 0 << ""
                             << "documents/Quillbox/Messprotokoll_1.xlsx";
    QTest::newRow("save as, a name without extension") << 1 << "elsewhere/Zweite"
                                                       << "elsewhere/Zweite.xlsx";
    QTest::newRow("save as, dialog cancelled") << 1 << ""
                                               << "";
    QTest::newRow("closed") << -1 << ""
                            << "";
}

// A workbook of the same name in the protocol folder (a user's edits, maybe) is replaced only
// when the user says so; "Save as…" keeps it and makes the chosen folder the protocol folder.
void TestProtocolWorkbook::existingWorkbookIsReplacedOnlyWhenAsked() {
    QFETCH(int, choice);
    QFETCH(QString, saveAs);
    QFETCH(QString, savedAs);
    const int id = m_fixture.addSeries(kThreeValues);
    // The existing file's name Messprotokoll_1 relies on this being the first series.
    QCOMPARE(id, 1);
    // root is the parent of the documents folder, so data rows can give paths relative to it, such
    // as elsewhere/Zweite.
    const QString root = QFileInfo(support::Folders::documentsDir()).absolutePath() + '/';
    const QString existing = root + "documents/Quillbox/Messprotokoll_1.xlsx";
    QVERIFY(QDir().mkpath(root + "documents/Quillbox"));
    QVERIFY(QDir().mkpath(root + "elsewhere"));
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("edited by the user");
    }
    RecordingPrompts& prompts = m_fixture.prompts();
    const qsizetype before = prompts.offers.size();
    prompts.choice = choice;
    // An empty saveAs makes the save dialog answer with a null string, which is the cancelled
    // case.
    prompts.saveFile = saveAs.isEmpty() ? QString() : root + saveAs;
    OpenedFiles opened;

    protocol::generateProtocol(m_fixture.module(), id);
    prompts.choice = 0;
    prompts.saveFile.clear();

    const QStringList offers = prompts.offers.mid(before);
    // The first offer is the question about the existing file and must name it.
    QVERIFY(!offers.isEmpty() && offers.first().contains(QDir::toNativeSeparators(existing)));
    QFile kept(existing);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The user's bytes must survive in every row except replace, the only one whose savedAs is the
    // existing path.
    QCOMPARE(kept.readAll() == "edited by the user",
             savedAs != "documents/Quillbox/Messprotokoll_1.xlsx");
    if (!savedAs.isEmpty()) {
        QVERIFY(archiveIsSound(root + savedAs));
        // Two offers when something was saved: the replace question and the saved notice. e.g.
        // elsewhere/Zweite.xlsx moves the protocol folder to root/elsewhere.
        QCOMPARE(offers.size(), 2); // then: saved, open it?
        QCOMPARE(protocol::protocolFolder(), QFileInfo(root + savedAs).absolutePath());
    } else {
        QCOMPARE(offers.size(), 1);
        QVERIFY(opened.paths.isEmpty());
    }
    QVERIFY(QDir(m_fixture.dataFolder()).entryList({"*.xlsx*"}).isEmpty());
    // No .partial temporary may stay in the protocol folder, however the dialog ends.
    QVERIFY(QDir(root + "documents/Quillbox").entryList({"*.partial"}).isEmpty());
}

void TestProtocolWorkbook::libreOfficePrints_data() {
    QTest::addColumn<int>("readings");
    // Readings 20 seconds apart, as an instrument logs them.
    QTest::newRow("seven readings: one page") << 7;
    QTest::newRow("200 readings: one page wide") << 200;
}

void TestProtocolWorkbook::libreOfficePrints() {
    QFETCH(int, readings);
    QList<ValueSpec> values;
    for (int i = 0; i < readings; ++i)
        values.append({i + 1, 20 * i, 12.0 + 0.5 * (i % 7), 20.0 + 0.25 * (i % 7)});
    const int id = m_fixture.addSeries(values);
    OpenedFiles opened;
    protocol::generateProtocol(m_fixture.module(), id);
    QCOMPARE(opened.paths.size(), 1);

    // A private profile, so that parallel runs do not share LibreOffice's user folder.
    QTemporaryDir out;
    // soffice takes the profile location as a file URL, hence fromLocalFile.
    const QString profile = QUrl::fromLocalFile(out.filePath("profile")).toString();
    QProcess soffice;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "en_US.UTF-8"); // the spreadsheet's own number format
    soffice.setProcessEnvironment(environment);
    soffice.start("soffice", {"-env:UserInstallation=" + profile, "--headless", "--convert-to",
                              "pdf", "--outdir", out.path(), opened.paths.first()});
    QVERIFY2(soffice.waitForFinished(240000), "soffice did not finish");
    QCOMPARE(soffice.exitCode(), 0);
    // Headless conversion writes <base name>.pdf into outdir. If it is missing, soffice's standard
    // error becomes the failure text.
    const QString pdf = out.filePath(QFileInfo(opened.paths.first()).completeBaseName() + ".pdf");
    QVERIFY2(QFile::exists(pdf), soffice.readAllStandardError().constData());

    // Landscape pages: one for a short series; a long table goes on, heading repeated.
    const QString info = QString::fromUtf8(runProgram("pdfinfo", {pdf}));
    // pdfinfo prints "Pages: N" and "Page size: W x H pts"; a width above the height means
    // landscape.
    const QRegularExpressionMatch pageCount = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    QVERIFY2(pageCount.hasMatch(), qPrintable(info));
    const int pages = pageCount.captured(1).toInt();
    QVERIFY(readings == 7 ? pages == 1 : pages > 1);
    const QRegularExpressionMatch size =
        QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
    QVERIFY(size.hasMatch());
    QVERIFY(size.captured(1).toDouble() > size.captured(2).toDouble());
    // One text per page, so the count must match pdfinfo's, and every page must repeat the
    // Messzeit heading.
    const QStringList pageTexts = pdfPageTexts(pdf);
    QCOMPARE(pageTexts.size(), pages);
    for (const QString& page : pageTexts)
        QVERIFY(page.contains("Messzeit"));

    const QString text = pageTexts.first();
    for (const char* expected : {"Messprotokoll", "Seriennummer", "HM8-0815", "Feuchte [%]",
                                 "05.03.2024 14:22:10", "05.03.2024 14:24:10"})
        QVERIFY2(text.contains(expected), expected);
    // The checks below depend on the seven-reading values, so the long series stops here.
    if (readings != 7)
        return;
    // Header numbers are numbers, shown in the spreadsheet's own format: 13.5, not the text
    // "13,5" of common.csv.
    QVERIFY2(text.contains(QRegularExpression("Mittelwert Feuchte\\s+13\\.5\\b")),
             qPrintable(text));
    // The time axis spreads the readings over their seconds: labels 15 seconds apart, which
    // no reading carries.
    for (const char* label : {"14:22:15", "14:23:45", "14:24:00"})
        QVERIFY2(text.contains(label), label);
}

QTEST_MAIN(TestProtocolWorkbook)
#include "tst_protocolworkbook.moc"
