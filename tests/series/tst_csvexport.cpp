// The CSV export: fields and values as R, Python and spreadsheets read them, the same bytes in
// every language and regional format below the captions, the command line's exit codes and
// the window's action; LibreOffice Calc reading the file back.
#include "SeriesTestSupport.h"

#include "series/SeriesCsv.h"
#include "series/ui/SeriesOperations.h"
#include "support/Language.h"
#include "support/TranslationCatalogue.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QWidget>
#include <QXmlStreamReader>
#include <QtTest>

using data::MValue;
using data::Series;

namespace {

// The fields of a CSV text by RFC 4180: quoted fields may hold commas, doubled quotation
// marks and line breaks; lines end with CR LF.
QList<QStringList> parseCsv(const QString& text) {
    // Walks the text one character at a time, with a flag that tells whether it is inside
    // quotation marks. Outside quotes, a comma closes a field and CR LF closes a line, so commas
    // and line breaks inside quotes stay in the field. Only lines ended by CR LF are returned; any
    // text after the last CR LF is dropped, which is why callers add one.
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quotation mark stands for one: ++i consumes the first and
            // the second is appended, so "12"" board" reads back as 12" board.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            // A quotation mark outside quotes opens quoted mode even in mid-field, and the mark
            // itself is not kept.
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // Skips the LF of the CR LF pair. A lone CR outside quotes falls to the last branch
            // and stays in the field.
            ++i;
            // The last field is added before the line is stored, so an empty line gives one empty
            // field, as the "empty" row of fields_data expects.
            lines << (fields << field);
            fields.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return lines;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, so a missing output shows up as a failed
    // comparison later.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the file dialog with a path given by the test.
class SavingPrompts : public PromptRecorder {
public:
    // Ignores the dialog's arguments and returns savePath as the chosen file.
    QString chooseSaveFile(const QString&, const QString&, const QString&) override {
        return savePath;
    }
    QString savePath;
};

const QDateTime kStart(QDate(2024, 3, 14), QTime(8, 0));

// One cell of a spreadsheet saved as flat OpenDocument: its type and its value as stored.
struct SheetCell {
    QString type; // "float", "date", "string" or empty
    QString value; // office:value or office:date-value; the text for strings
};

// The paragraphs of the cell the reader stands on, one line each; leaves the reader at its end.
QString paragraphs(QXmlStreamReader& xml) {
    QStringList lines;
    // readNextStartElement walks the children of the current element and returns false at its end
    // tag, so the loop consumes the whole cell. Elements that are not paragraphs are skipped
    // together with their content.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"p")
            lines << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            xml.skipCurrentElement();
    }
    // Two paragraphs "Zeile 1" and "Zeile 2" give "Zeile 1\nZeile 2".
    return lines.join(u'\n');
}

// The cells of the first table of a flat OpenDocument spreadsheet, row by row (repeated cells
// expanded, trailing empty ones dropped).
QList<QList<SheetCell>> sheetRows(const QByteArray& fods) {
    QList<QList<SheetCell>> rows;
    QXmlStreamReader xml(fods);
    // Only start elements matter: a table-row opens a new row, and each table-cell after it is
    // added to that row.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"table-row") {
            rows.append(QList<SheetCell>());
        } else if (xml.name() == u"table-cell" && !rows.isEmpty()) {
            const QXmlStreamAttributes attributes = xml.attributes();
            // The date value is taken when present, otherwise the plain value. String cells have
            // neither and get their paragraph text below.
            SheetCell cell{attributes.value("office:value-type").toString(),
                           attributes.hasAttribute("office:date-value")
                               ? attributes.value("office:date-value").toString()
                               : attributes.value("office:value").toString()};
            // A missing repeat attribute reads as 0 and is raised to 1, so the cell counts once.
            const int repeated =
                qMax(1, attributes.value("table:number-columns-repeated").toInt());
            if (cell.type == u"string")
                cell.value = paragraphs(xml);
            // A repeat count of 100 or more adds no cell at all, so such a cell is dropped from
            // the row instead of being expanded.
            for (int i = 0; i < repeated && repeated < 100; ++i)
                rows.last().append(cell);
        } else if (xml.name() == u"table" && !rows.isEmpty()) {
            // The first table start comes before any row and is passed over. A later one, once
            // rows exist, ends the reading, so only the first table is returned.
            break;
        }
    }
    // Untyped cells are removed only from the end of each row, so empty cells between filled ones
    // keep their column positions.
    for (QList<SheetCell>& row : rows)
        while (!row.isEmpty() && row.last().type.isEmpty())
            row.removeLast();
    return rows;
}

} // namespace

// Tests series::SeriesCsv's field and value writing directly, then the program's --export-csv
// command line run as a child process, the window's export action, and the spreadsheet converter
// reading the result. The tests that need a fresh database renew the shared m_db with newDatabase.
class TestCsvExport : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test, so the next one starts from the C locale with German as the active
    // language, whatever the previous test set.
    void cleanup() {
        QLocale::setDefault(QLocale::c());
        support::setActiveLanguage(support::German);
    }
    void fields_data();
    void fields();
    void values_data();
    void values();
    void captionsInEveryLanguage();
    void commandLineWritesTheSameBytesInEveryRegion();
    void commandLineFailures_data();
    void commandLineFailures();
    void actionWritesTheSelectedSeries();
    void libreOfficeReadsDatesAndNumbers();

private:
    // Runs the program with the arguments, the language and LC_ALL given; its exit code.
    int runProgram(const QStringList& arguments, int language, const QString& lcAll,
                   QString* errors = nullptr);
    // A new database holding two series with texts that need quoting, closed for the program.
    QString twoSeriesDatabase(QList<int>& ids);

    // One for the test's life: the embedded engine keeps the lock folder of its first sandbox.
    SeriesDatabase m_db;
    QTemporaryDir m_files; // the files written
};

// Only commas, quotation marks and line breaks cause quoting, and a quoted field doubles its
// quotation marks. Semicolons and non-ASCII letters are written as they are.
void TestCsvExport::fields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Hall 3" << "Hall 3";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("comma") << "a,b" << "\"a,b\"";
    QTest::newRow("quotation marks") << "12\" board" << "\"12\"\" board\"";
    QTest::newRow("line feed") << "one\ntwo" << "\"one\ntwo\"";
    QTest::newRow("carriage return") << "one\r\ntwo" << "\"one\r\ntwo\"";
    QTest::newRow("semicolon and umlaut stay") << "Fußboden; Eiche" << "Fußboden; Eiche";
}

void TestCsvExport::fields() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(series::SeriesCsv::field(text), written);
    // Parsing the written field followed by CR LF gives back exactly one line holding the original
    // text, so a line break inside a quoted field does not split the line.
    QCOMPARE(parseCsv(written + "\r\n"), QList<QStringList>{{text}});
}

// Values are written the same in every locale: a dot as decimal sign, no grouping, and the
// shortest digits that read back exactly, so 0.1 + 0.2 needs 17 significant digits. Whole doubles
// lose ".0", and date-times are in ISO form, with milliseconds only when they are not zero.
void TestCsvExport::values_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("integer") << QVariant(4711) << "4711";
    QTest::newRow("decimal") << QVariant(12.3) << "12.3";
    QTest::newRow("whole double") << QVariant(20.0) << "20";
    QTest::newRow("negative") << QVariant(-3.25) << "-3.25";
    QTest::newRow("shortest exact") << QVariant(0.1 + 0.2) << "0.30000000000000004";
    QTest::newRow("large") << QVariant(1234567.5) << "1234567.5";
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(7, 4, 9)))
                               << "2024-03-05T07:04:09";
    QTest::newRow("with milliseconds")
        << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 250)))
        << "2024-12-31T23:59:59.250";
    QTest::newRow("text") << QVariant(QStringLiteral("%")) << "%";
}

void TestCsvExport::values() {
    QFETCH(QVariant, value);
    QFETCH(QString, written);
    // A comma-decimal locale and a point-decimal locale must give the same text.
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        QCOMPARE(series::SeriesCsv::value(value), written);
    }
    // For doubles, the text converts back to the identical double, not just a close one.
    if (value.typeId() == QMetaType::Double) // read back exactly
        QCOMPARE(written.toDouble(), value.toDouble());
}

// Every caption exists in all five languages, and a language shows its own.
void TestCsvExport::captionsInEveryLanguage() {
    // Keys are the column names and captions their translated headings. Both lists must have the
    // same length and order, which the MVAL lookup at the end relies on.
    const QStringList keys = series::SeriesCsv::keys();
    QCOMPARE(keys.first(), "MEASUREMENTID");
    QVERIFY(keys.contains("MVAL") && keys.contains("MDATE") && keys.contains("SORTE"));
    const support::TranslationCatalogue& catalogue = support::translations();
    support::setActiveLanguage(support::German);
    const QStringList german = series::SeriesCsv::captions();
    QCOMPARE(german.size(), keys.size());
    // Every language from support::English up to support::kLanguageCount inclusive must have its
    // own catalogue text for every German caption.
    for (const QString& caption : german)
        for (int language = support::English; language <= support::kLanguageCount; ++language)
            QVERIFY2(!catalogue.ownText("series::SeriesCsv", caption, language).isEmpty(),
                     qPrintable(QString("\"%1\" lacks language %2").arg(caption).arg(language)));
    support::setActiveLanguage(support::English);
    QCOMPARE(series::SeriesCsv::captions().at(keys.indexOf("MVAL")), "Moisture");
}

// Starts a new database and appends the two new ids to ids. The first series holds two readings 90
// seconds apart, with a SORTE that holds a comma and quotation marks. The second holds one reading
// of 0.1 + 0.2 a day later, and its CAPTION1 is rewritten with a CR LF inside.
QString TestCsvExport::twoSeriesDatabase(QList<int>& ids) {
    m_db.newDatabase();
    SeriesDatabase& db = m_db;
    ids << db.addSeries({{kStart, 12.3, 20.5}, {kStart.addSecs(90), 11.75, -1.25}},
                        QStringLiteral("Eiche, \"geölt\""), QStringLiteral("SN 1"));
    ids << db.addSeries({{kStart.addDays(1), 0.1 + 0.2}}, QStringLiteral("Buche"),
                        QStringLiteral("SN 2"));
    data::SeriesRow row = *db.dm().store().refreshSeries(ids[1]);
    row.setValue(Series::CAPTION1, QStringLiteral("Zeile 1\r\nZeile 2"));
    db.dm().store().updateSeries(ids[1], row);
    const QString path = db.dm().login().databaseName;
    db.close();
    return path;
}

int TestCsvExport::runProgram(const QStringList& arguments, int language, const QString& lcAll,
                              QString* errors) {
    // The language reaches the child as activelanguage in the settings file under XDG_CONFIG_HOME,
    // rewritten before each run; if the file cannot be written, the run returns -1.
    const QString settings =
        qEnvironmentVariable("XDG_CONFIG_HOME") + "/verholt/Quillbox.conf";
    QDir().mkpath(QFileInfo(settings).path());
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write(QByteArray("[GENERAL]\nactivelanguage=") + QByteArray::number(language) + "\n");
    file.close();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these variables removed, the child finds no display in its environment.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert("LC_ALL", lcAll);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/quillbox", arguments);
    // waitForFinished counts milliseconds, so a run longer than 60 seconds returns -1. A crash,
    // where the exit status is not normal, also returns -1.
    if (!process.waitForFinished(60000))
        return -1;
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// German and English runs differ only in the captions; every other line reads back as stored.
void TestCsvExport::commandLineWritesTheSameBytesInEveryRegion() {
    QList<int> ids;
    const QString database = twoSeriesDatabase(ids);
    const QString german = m_files.filePath("de.csv");
    const QString english = m_files.filePath("en.csv");
    QCOMPARE(runProgram({"--export-csv", "all", german, "--database", database},
                        support::German, "de_DE.UTF-8"),
             0);
    QCOMPARE(runProgram({"--export-csv", QString::number(ids[0]) + "," + QString::number(ids[1]),
                         english, "--database", database},
                        support::English, "en_US.UTF-8"),
             0);
    const QByteArray germanBytes = readFile(german);
    const QByteArray englishBytes = readFile(english);
    QVERIFY(germanBytes.startsWith("\xEF\xBB\xBF")); // UTF-8 with its byte order mark
    // Each body starts two bytes past the first CR LF, after the caption line, which is the only
    // part allowed to differ.
    const qsizetype germanBody = germanBytes.indexOf("\r\n") + 2;
    const qsizetype englishBody = englishBytes.indexOf("\r\n") + 2;
    QCOMPARE(germanBytes.mid(germanBody), englishBytes.mid(englishBody));
    QVERIFY(germanBytes.left(germanBody) != englishBytes.left(englishBody));

    // mid(3) drops the three byte order mark bytes before decoding.
    const QList<QStringList> lines = parseCsv(QString::fromUtf8(germanBytes.mid(3)));
    QCOMPARE(lines.size(), 2 + 3); // captions, keys, three readings
    QCOMPARE(lines[0].first(), "Messreihe");
    QCOMPARE(lines[1], series::SeriesCsv::keys());
    auto cell = [&](int line, const char* key) {
        return lines[line].at(lines[1].indexOf(QLatin1String(key)));
    };
    QCOMPARE(cell(2, "MEASUREMENTID").toInt(), ids[0]);
    QCOMPARE(cell(2, "SORTE"), "Eiche, \"geölt\"");
    QCOMPARE(cell(2, "MVAL").toDouble(), 12.3);
    QCOMPARE(cell(3, "MTEMP").toDouble(), -1.25);
    // The ISO date-time reads back to the stored second.
    QCOMPARE(QDateTime::fromString(cell(3, "MDATE"), Qt::ISODate), kStart.addSecs(90));
    QCOMPARE(cell(3, "POS"), "2");
    // The CR LF inside the caption survives both quoting and parsing.
    QCOMPARE(cell(4, "CAPTION1"), "Zeile 1\r\nZeile 2");
    QCOMPARE(cell(4, "MVAL").toDouble(), 0.1 + 0.2);
    QCOMPARE(cell(4, "SERIENNUMMER"), "SN 2");
}

// Exit code 1 is expected when the arguments are well formed but the export fails, and 2 when the
// arguments themselves are wrong. The error output must name the offending argument, or FILE when
// the file argument is missing or doubled.
void TestCsvExport::commandLineFailures_data() {
    QTest::addColumn<QStringList>("arguments"); // ID stands for the first series' id
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown id") << QStringList{"--export-csv", "ID,99999", "out.csv"} << 1
                                << "99999";
    QTest::newRow("unwritable file")
        << QStringList{"--export-csv", "ID", "/nonexistent/folder/out.csv"} << 1
        << "/nonexistent/folder/out.csv";
    QTest::newRow("ids that are no numbers") << QStringList{"--export-csv", "1,x", "out.csv"}
                                             << 2 << "1,x";
    QTest::newRow("no file") << QStringList{"--export-csv", "ID"} << 2 << "FILE";
    QTest::newRow("two files") << QStringList{"--export-csv", "ID", "a.csv", "b.csv"} << 2
                               << "FILE";
}

void TestCsvExport::commandLineFailures() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QList<int> ids;
    const QString database = twoSeriesDatabase(ids);
    // The child starts in this process's current folder, so a relative out.csv lands in the
    // temporary folder.
    QDir::setCurrent(m_files.path());
    // Removes a file left by an earlier data row, so the last check sees only this run's result.
    QFile::remove("out.csv");
    // Replaces every "ID" inside each argument, so "ID,99999" becomes the first id followed by
    // ",99999".
    arguments.replaceInStrings("ID", QString::number(ids[0]));
    QString errors;
    QCOMPARE(runProgram(arguments + QStringList{"--database", database}, support::English,
                        "en_US.UTF-8", &errors),
             exitCode);
    QVERIFY2(errors.contains(error), qPrintable(errors));
    QVERIFY(!QFile::exists("out.csv")); // nothing half written
}

// The window's action writes the selected series in selection order, adding the suffix.
void TestCsvExport::actionWritesTheSelectedSeries() {
    m_db.newDatabase();
    SeriesDatabase& db = m_db;
    const int first = db.addSeries({{kStart, 10}});
    const int second = db.addSeries({{kStart, 20}, {kStart.addSecs(60), 21}});
    SavingPrompts prompts;
    prompts.savePath = m_files.filePath("window");
    // Without this removal, an old file would be read even if the action wrote nothing.
    QFile::remove(prompts.savePath + ".csv");
    QWidget window;
    QAction action;
    FakeBrowser browser;
    series::SeriesOperations operations(
        [&action](const QString& name) {
            // Only acExportCsv maps to the action triggered below. Every other name gets a new
            // child of that action, deleted together with it.
            return name == u"acExportCsv" ? &action : new QAction(&action);
        },
        browser, &window);
    operations.setDataModule(&db.dm());
    browser.current = first;
    // With both a current series and a selection, the selection decides: second is written first
    // with its two readings, then first with its one.
    browser.selected = {second, first};
    action.trigger();
    const QList<QStringList> lines =
        parseCsv(QString::fromUtf8(readFile(prompts.savePath + ".csv")));
    QCOMPARE(lines.size(), 2 + 3);
    const qsizetype id = lines[1].indexOf("MEASUREMENTID");
    QCOMPARE((QList<int>{lines[2][id].toInt(), lines[3][id].toInt(), lines[4][id].toInt()}),
             (QList<int>{second, second, first}));
    // No message was recorded during the export.
    QVERIFY(prompts.shown.isEmpty());
}

// A German desktop opening the file in LibreOffice Calc with the import language English (USA),
// as the README says: date-times become dates, numbers numbers, texts stay whole.
void TestCsvExport::libreOfficeReadsDatesAndNumbers() {
    QList<int> ids;
    const QString database = twoSeriesDatabase(ids);
    const QString csv = m_files.filePath("calc.csv");
    QCOMPARE(runProgram({"--export-csv", "all", csv, "--database", database}, support::German,
                        "de_DE.UTF-8"),
             0);

    // A private profile, so that parallel runs do not share LibreOffice's user folder.
    QTemporaryDir out;
    QProcess soffice;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "de_DE.UTF-8");
    soffice.setProcessEnvironment(environment);
    // Comma, quotation mark, UTF-8, from line 1, standard columns, language 1033 (English, USA).
    soffice.start("soffice", {"-env:UserInstallation=" +
                                  QUrl::fromLocalFile(out.filePath("profile")).toString(),
                              "--headless", "--infilter=CSV:44,34,76,1,,1033", "--convert-to",
                              "fods", "--outdir", out.path(), csv});
    // waitForFinished counts milliseconds, so 240000 allows four minutes.
    QVERIFY2(soffice.waitForFinished(240000), "soffice did not finish");
    QCOMPARE(soffice.exitCode(), 0);
    // The converter names its output after the input, so calc.csv becomes calc.fods in the output
    // folder.
    const QList<QList<SheetCell>> rows = sheetRows(readFile(out.filePath("calc.fods")));
    QCOMPARE(rows.size(), 2 + 3);
    QStringList keys;
    for (const SheetCell& cell : rows[1])
        keys << cell.value;
    QCOMPARE(keys, series::SeriesCsv::keys());
    auto cell = [&](int row, const char* key) {
        // QList::value returns an empty SheetCell for a missing column, so an absent key fails the
        // type check instead of reading out of range.
        return rows[row].value(keys.indexOf(QLatin1String(key)));
    };
    struct Expected {
        int row;
        const char* key;
        const char* type;
        QString value;
    };
    // Each entry gives a line, a key, the cell type Calc must assign and the stored value.
    // Date-times must become date cells with ISO values, and numbers float cells.
    const QList<Expected> expected = {
        {2, "MEASUREMENTID", "float", QString::number(ids[0])},
        {2, "MDATE", "date", "2024-03-14T08:00:00"},
        {3, "MDATE", "date", "2024-03-14T08:01:30"},
        {2, "MVAL", "float", "12.3"},
        {3, "MVAL", "float", "11.75"},
        {3, "MTEMP", "float", "-1.25"},
        {4, "MVAL", "float", "0.3"}, // 0.30000000000000004 at Calc's 15 digits
        {2, "SORTE", "string", "Eiche, \"geölt\""},
    };
    // On a mismatch, reports the key, the line and the type and value found.
    for (const Expected& e : expected) {
        const SheetCell found = cell(e.row, e.key);
        QVERIFY2(found.type == QLatin1String(e.type) && found.value == e.value,
                 qPrintable(QStringLiteral("%1 of line %2: %3 %4").arg(e.key).arg(e.row)
                                .arg(found.type, found.value)));
    }
    QCOMPARE(cell(4, "CAPTION1").type, "string");
    // The CR LF inside the quoted field became two paragraphs in the cell, joined here by a line
    // feed.
    QCOMPARE(cell(4, "CAPTION1").value, "Zeile 1\nZeile 2");
}

QTEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
