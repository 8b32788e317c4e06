/*
 * Exercises the report engine on its own. Templates are parsed from XML text with
 * ReportTemplate::fromXml or loaded from files, then filled with TableDataset rows by
 * prepareReport. The prepared pages are checked as objects, exported as PDF or PNG, or rendered to
 * an image. initTestCase sets a German default locale once, so numbers are expected with decimal
 * commas and point grouping. The sandbox gives exported and saved files a folder of their own.
 * Error cases catch support::Error and look into its text.
 */
#include "PdfText.h"
#include "TestSandbox.h"
#include "report/DisplayFormat.h"
#include "report/ReportPainter.h"
#include "support/Error.h"
#include "support/Language.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

using namespace report;

namespace {

// Row pos holds pos, 8:00 plus pos minutes, 10 + pos / 8 and "%". Row 3, for example, gives 08:03
// and 10.375, shown with #0.00# as 10,375.
TableDataset valueRows(int count) {
    TableDataset values("Werte", {{"POS", {}}, {"MDATE", {}}, {"MVAL", "#0.00#"}, {"UNIT", {}}});
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
    for (int pos = 1; pos <= count; ++pos)
        values.addRow({pos, start.addSecs(60 * pos), 10 + pos / 8.0, QStringLiteral("%")});
    return values;
}

// One series row; its average 12.3456 prints as 12,35 under #0.##.
TableDataset seriesRow() {
    TableDataset series("Messung", {{"MEASUREMENTID", {}}, {"CAPTION1", {}}, {"AVGVAL", "#0.##"}});
    series.addRow({17, QStringLiteral("Halle 3"), 12.3456});
    return series;
}

// Title 30 mm, page header 8 mm, rows of 5 mm, page footer 8 mm on A4 with 10 mm margins:
// 46 rows fit on the first page and 52 on every further page.
const char* kListTemplate = R"(<?xml version="1.0"?>
<report version="1">
  <page>
    <band type="reportTitle" height="30">
      <text x="0" y="0" width="190" height="10" fontSize="20" bold="true">Liste [Messung."CAPTION1"]</text>
    </band>
    <band type="pageHeader" height="8">
      <text x="0" y="0" width="40" height="8">KOPF-Pos</text>
      <text x="40" y="0" width="40" height="8">KOPF-Feuchte</text>
    </band>
    <band type="masterData" dataset="Werte" height="5">
      <text name="Pos" x="0" y="0" width="40" height="5">Zeile [Werte."POS"]</text>
      <text name="Wert" x="40" y="0" width="40" height="5" align="right">[Werte."MVAL"] [Werte."UNIT"]</text>
    </band>
    <band type="summary" height="10">
      <text x="0" y="0" width="190" height="10">ENDE Mittel [Messung."AVGVAL"]</text>
    </band>
    <band type="pageFooter" height="8">
      <text x="0" y="0" width="190" height="8" align="right">Seite [Page#] von [TotalPages#]</text>
    </band>
  </page>
</report>)";

// Encodes a one-colour RGB32 image in the given format and returns the encoded bytes, for picture
// objects.
QByteArray imageOf(QSize size, QColor color, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pngOf(QSize size, QColor color) {
    return imageOf(size, color, "PNG");
}

// Only text objects, in the order of the page's object list; lines, rectangles, pictures and bar
// codes are left out.
QStringList textsOf(const PreparedPage& page) {
    QStringList texts;
    for (const ReportObject& object : page.objects)
        if (object.kind == ObjectKind::Text)
            texts << object.text;
    return texts;
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;

private slots:
    // Runs once before all tests, so every expected text here uses German number formatting.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void valuesRunAcrossPagesWithRepeatedHeader() {
        const TableDataset values = valueRows(250);
        const TableDataset series = seriesRow();
        const ReportTemplate report = ReportTemplate::fromXml(kListTemplate, "list");
        const PreparedReport prepared = prepareReport(report, {&series, &values});

        // 250 rows: 46 on page one and 52 on each of pages two to four make 202, leaving 48 for
        // page five along with the summary, so five pages.
        QCOMPARE(prepared.pages.size(), 5);
        QStringList rows;
        for (int page = 0; page < prepared.pages.size(); ++page) {
            const QStringList texts = textsOf(prepared.pages[page]);
            QCOMPARE(texts.count("KOPF-Pos"), 1);
            QCOMPARE(texts.contains("Liste Halle 3"), page == 0);
            QCOMPARE(texts.contains("ENDE Mittel 12,35"), page == 4);
            QVERIFY(texts.contains(QStringLiteral("Seite %1 von 5").arg(page + 1)));
            for (const ReportObject& object : prepared.pages[page].objects) {
                if (object.name != "Pos")
                    continue;
                rows << object.text;
                // Row bottoms must stay above the footer: 287 mm is the page bottom inside the 10
                // mm margin, less the 8 mm footer, with a small tolerance for summed floats.
                QVERIFY2(object.geometry.bottom() <= 287 - 8 + 1e-6, qPrintable(object.text));
            }
            // rows accumulates across pages, so the check for page two is the running total 98.
            if (page == 0)
                QCOMPARE(rows.size(), 46);
            else if (page == 1)
                QCOMPARE(rows.size(), 46 + 52);
        }
        QCOMPARE(rows.size(), 250);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i], QStringLiteral("Zeile %1").arg(i + 1));

        const QString pdf = m_sandbox.filePath("list.pdf");
        exportPdf(prepared, pdf);
        const QStringList pages = pdfPageTexts(pdf);
        QCOMPARE(pages.size(), 5);
        int expectedRow = 1;
        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY(pages[page].contains("KOPF-Pos"));
            QVERIFY(pages[page].contains(QStringLiteral("Seite %1 von 5").arg(page + 1)));
            // In the PDF text each row reads "Zeile n", its formatted value and "%". Rows must
            // come in order across all pages, and formatNumber supplies the expected value text,
            // e.g. 10,125 for row 1.
            const QRegularExpression row(QStringLiteral(R"(Zeile (\d+)\s+([\d,]+) %)"));
            for (auto match = row.globalMatch(pages[page]); match.hasNext();) {
                const auto found = match.next();
                QCOMPARE(found.captured(1).toInt(), expectedRow);
                QCOMPARE(found.captured(2), formatNumber(10 + expectedRow / 8.0, "#0.00#"));
                ++expectedRow;
            }
        }
        // 251 means each of the 250 rows was found once, in order.
        QCOMPARE(expectedRow, 251);
        QVERIFY(pages[0].contains("Liste Halle 3"));
        QVERIFY(pages[4].contains("ENDE Mittel 12,35"));
    }

    void emptyDatasetPrintsNoRowsAndEmptyFields() {
        const TableDataset values = valueRows(0);
        // A series dataset without rows: its fields print as empty strings, leaving "Liste " and
        // "ENDE Mittel " with their trailing space. One page is still made.
        TableDataset series("Messung", {{"MEASUREMENTID", {}}, {"CAPTION1", {}}, {"AVGVAL", {}}});
        const PreparedReport prepared =
            prepareReport(ReportTemplate::fromXml(kListTemplate, "list"), {&series, &values});
        QCOMPARE(prepared.pages.size(), 1);
        const QStringList texts = textsOf(prepared.pages[0]);
        QVERIFY(texts.contains("Liste "));
        QVERIFY(texts.contains("ENDE Mittel "));
        QVERIFY(!texts.join(' ').contains("Zeile"));
    }

    void unknownNamesAreReportedWhenPreparing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("message");
        QTest::newRow("field") << "[Werte.\"NOSUCH\"]"
                               << "Werte"
                               << "kein Feld \"NOSUCH\"";
        QTest::newRow("dataset in text") << "[Kasse.\"POS\"]"
                                         << "Werte"
                                         << "\"Kasse\"";
        QTest::newRow("dataset of a band") << "x"
                                           << "Kasse"
                                           << "\"Kasse\"";
    }
    void unknownNamesAreReportedWhenPreparing() {
        QFETCH(QString, text);
        QFETCH(QString, dataset);
        QFETCH(QString, message);
        // The template is built in code rather than parsed, so the unknown names can only be
        // caught by prepareReport.
        ReportTemplate report;
        Band band;
        band.dataset = dataset;
        ReportObject object;
        object.name = "Feld1";
        object.geometry = QRectF(0, 0, 50, 5);
        object.text = text;
        band.objects << object;
        report.bands << band;
        const TableDataset values = valueRows(3);
        try {
            prepareReport(report, {&values});
            // Reached only if prepareReport returned normally, which fails the row.
            QFAIL("no error");
        } catch (const support::Error& error) {
            QVERIFY2(error.text().contains(message), qPrintable(error.text()));
        }
    }

    void malformedTemplatesAreReportedClearly_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        // head and tail wrap a fragment in a valid root and page, so each row tests one fault. The
        // message column is the part of the error text that must point at the fault, such as a
        // line number or the offending value.
        const QByteArray head = "<report version=\"1\"><page>";
        const QByteArray tail = "</page></report>";
        QTest::newRow("not xml") << QByteArray("object frxReport: TfrxReport") << "Zeile 1";
        QTest::newRow("empty file") << QByteArray() << "Zeile";
        QTest::newRow("cut off") << head + "<band type=\"summary\" height=\"5\">"
                                 << "Zeile 1";
        QTest::newRow("wrong root") << QByteArray("<TfrxReport/>") << "<report>";
        QTest::newRow("no page") << QByteArray("<report/>") << "<page>";
        QTest::newRow("newer version")
            << QByteArray("<report version=\"2\"><page/></report>") << "Version 2";
        QTest::newRow("script") << head + "<script>ShowMessage(1)</script>" + tail << "<script>";
        QTest::newRow("unknown band")
            << head + "<band type=\"groupHeader\"/>" + tail << "groupHeader";
        QTest::newRow("unknown attribute")
            << head + "<band type=\"summary\" onBeforePrint=\"x\"/>" + tail << "onBeforePrint";
        QTest::newRow("bad number")
            << head + "<band type=\"summary\" height=\"zehn\"/>" + tail << "zehn";
        QTest::newRow("negative size")
            << head + "<band type=\"summary\"><text width=\"-3\"/></band>" + tail << "-3";
        QTest::newRow("height not a number")
            << head + "<band type=\"summary\" height=\"nan\"/>" + tail << "\"nan\"";
        QTest::newRow("size not a number")
            << head + "<band type=\"summary\"><line width=\"NaN\"/></band>" + tail << "\"NaN\"";
        QTest::newRow("two page headers")
            << head + "<band type=\"pageHeader\"/><band type=\"pageHeader\"/>" + tail
            << "pageHeader";
        QTest::newRow("data band without dataset")
            << head + "<band type=\"masterData\"/>" + tail << "dataset";
        QTest::newRow("unclosed bracket")
            << head + "<band type=\"summary\">\n<text>[Werte.\"MVAL\"</text></band>" + tail
            << "Zeile 2";
        QTest::newRow("expression is code")
            << head + "<band type=\"summary\"><text>[IIF(1=1,'a','b')]</text></band>" + tail
            << "IIF";
        QTest::newRow("unknown bar code")
            << head + "<band type=\"summary\"><barcode type=\"maxicode\"/></band>" + tail
            << "maxicode";
        QTest::newRow("bad colour")
            << head + "<band type=\"summary\"><rect color=\"blau\"/></band>" + tail << "blau";
        QTest::newRow("bad picture")
            << head + "<band type=\"summary\"><picture>**</picture></band>" + tail << "Base64";
        QTest::newRow("picture neither PNG nor JPEG")
            << head + "<band type=\"summary\"><picture>" +
                   imageOf(QSize(2, 2), Qt::blue, "BMP").toBase64() + "</picture></band>" + tail
            << "PNG";
        QTest::newRow("margins too wide") << QByteArray("<report><page marginLeft=\"150\" "
                                                        "marginRight=\"60\"/></report>")
                                          << "Ränder";
    }
    void malformedTemplatesAreReportedClearly() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        try {
            ReportTemplate::fromXml(xml, "kaputt.fr3");
            QFAIL("no error");
        } catch (const support::Error& error) {
            // Every error text starts with "Druckvorlage" and the name passed to fromXml, here
            // kaputt.fr3.
            QVERIFY2(error.text().startsWith("Druckvorlage kaputt.fr3"), qPrintable(error.text()));
            QVERIFY2(error.text().contains(message), qPrintable(error.text()));
        }
    }

    void messagesFollowTheInterfaceLanguage() {
        support::setActiveLanguage(support::English);
        QString text;
        try {
            ReportTemplate::fromXml("<report><page><band type=\"masterData\"/></page></report>",
                                    "x.fr3");
        } catch (const support::Error& error) {
            text = error.text();
        }
        // German is restored before the compare, so a failing compare leaves no English behind.
        // Column 39 lies just after the self-closing band tag: 8 + 6 + 25 characters in.
        support::setActiveLanguage(support::German);
        QCOMPARE(text, QString("Report template x.fr3, line 1, column 39: A data band needs the "
                               "attribute \"dataset\""));
    }

    void missingFileIsReported() {
        try {
            ReportTemplate::load(m_sandbox.filePath("fehlt.fr3"));
            QFAIL("no error");
        } catch (const support::Error& error) {
            QVERIFY2(error.text().contains("fehlt.fr3"), qPrintable(error.text()));
        }
    }

    void saveAndReloadKeepsEverything() {
        // Every field set below differs from the defaults. The text holds <, &, quotes, a newline,
        // a format after | and [[, and the line has a negative height. A field lost or changed by
        // save or load therefore shows as a difference.
        ReportTemplate report;
        report.page.paper = QPageSize::Letter;
        report.page.orientation = QPageLayout::Landscape;
        report.page.margins = QMarginsF(12.5, 7, 8, 9.25);
        report.page.fontFamily = "DejaVu Sans";
        report.page.fontSize = 11;
        Band title{BandType::ReportTitle, "Titel", 22.5, {}, {}};
        ReportObject text;
        text.name = "Memo1";
        text.geometry = QRectF(1.5, 2, 80, 12.25);
        text.text = "Zeile 1 <&> \"Anführung\"\nZeile 2: [Messung.\"CAPTION1\"|x] [[ [Page#]";
        text.fontFamily = "Liberation Serif";
        text.fontSize = 17;
        text.bold = text.italic = text.underline = true;
        text.alignment = Qt::AlignRight | Qt::AlignBottom;
        text.wordWrap = false;
        text.color = QColor("#123456");
        text.fill = QColor("#fedcba");
        text.frame = FrameLeft | FrameBottom;
        text.lineWidth = 0.5;
        ReportObject line;
        line.kind = ObjectKind::Line;
        line.geometry = QRectF(0, 20, 100, -5);
        line.lineWidth = 1;
        ReportObject rect;
        rect.kind = ObjectKind::Rect;
        rect.geometry = QRectF(3, 3, 10, 10);
        rect.fill = Qt::yellow;
        title.objects << text << line << rect;
        Band data{BandType::MasterData, "Daten", 6, "Werte", {}};
        ReportObject picture;
        picture.kind = ObjectKind::Picture;
        picture.geometry = QRectF(0, 0, 20, 6);
        picture.imageData = pngOf(QSize(4, 3), Qt::red);
        picture.keepAspect = false;
        ReportObject barcode;
        barcode.kind = ObjectKind::Barcode;
        barcode.geometry = QRectF(30, 0, 20, 20);
        barcode.barcodeType = "qr";
        barcode.showText = false;
        barcode.text = "[Werte.\"BARCODE\"]";
        data.objects << picture << barcode;
        report.bands << title << data << Band{BandType::PageFooter, {}, 5, {}, {}};

        const QString file = m_sandbox.filePath("rund.fr3");
        report.save(file);
        const ReportTemplate reloaded = ReportTemplate::load(file);
        // Comparing the XML first makes a failure show the differing text; == then compares the
        // structures themselves.
        QCOMPARE(reloaded.toXml(), report.toXml());
        QVERIFY(reloaded == report);
    }

    void emptyReportHasTheDesignerDefaults() {
        // The defaults must hold and survive an XML round trip unchanged.
        const ReportTemplate report = ReportTemplate::empty();
        QCOMPARE(report.page.paper, QPageSize::A4);
        QCOMPARE(report.page.orientation, QPageLayout::Portrait);
        QCOMPARE(report.page.margins, QMarginsF(10, 10, 10, 10));
        QCOMPARE(report.page.fontFamily, QString("Arial"));
        QCOMPARE(report.page.fontSize, 13.0);
        QVERIFY(ReportTemplate::fromXml(report.toXml(), "leer") == report);
    }

    void displayFormats_data() {
        // # is an optional digit and 0 a required one. -0.001 rounds to zero and loses its sign, a
        // null value gives an empty string, and text passes through unchanged.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("optional decimals") << QVariant(12.5) << "#0.##"
                                           << "12,5";
        QTest::newRow("rounded") << QVariant(12.3456) << "#0.##"
                                 << "12,35";
        QTest::newRow("whole") << QVariant(7.0) << "#0.##"
                               << "7";
        QTest::newRow("two to three") << QVariant(7.0) << "#0.00#"
                                      << "7,00";
        QTest::newRow("third decimal") << QVariant(7.1234) << "#0.00#"
                                       << "7,123";
        QTest::newRow("no leading zero") << QVariant(0.5) << "#.##"
                                         << ",5";
        QTest::newRow("padded") << QVariant(3) << "000"
                                << "003";
        QTest::newRow("grouped") << QVariant(1234567.891) << "#,##0.0"
                                 << "1.234.567,9";
        QTest::newRow("negative") << QVariant(-2.345) << "#0.0"
                                  << "-2,3";
        QTest::newRow("negative zero") << QVariant(-0.001) << "#0.00"
                                       << "0,00";
        QTest::newRow("literal text") << QVariant(45.0) << "#0.0 %"
                                      << "45,0 %";
        QTest::newRow("integer field") << QVariant(250) << ""
                                       << "250";
        QTest::newRow("double default") << QVariant(2.5) << ""
                                        << "2,5";
        QTest::newRow("null") << QVariant() << "#0.00"
                              << "";
        QTest::newRow("text") << QVariant("abc") << "#0.00"
                              << "abc";
        QTest::newRow("date-time format")
            << QVariant(QDateTime(QDate(2024, 3, 1), QTime(8, 5, 9))) << "dd.MM.yy hh:mm"
            << "01.03.24 08:05";
    }
    void displayFormats() {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(formatValue(value, format), expected);
    }

    void barCodesAndPicturesAreDrawn() {
        ReportTemplate report;
        Band band{BandType::ReportTitle, {}, 60, {}, {}};
        ReportObject code;
        code.kind = ObjectKind::Barcode;
        code.geometry = QRectF(0, 0, 60, 20);
        code.text = "Serie [Messung.\"MEASUREMENTID\"]";
        // A copy of the first code, moved to the right. ean13 can't encode letters, so this object
        // must draw red instead of bars.
        ReportObject bad = code;
        bad.barcodeType = "ean13";
        bad.text = "keine Ziffern";
        bad.geometry = QRectF(100, 0, 60, 20);
        ReportObject picture;
        picture.kind = ObjectKind::Picture;
        picture.geometry = QRectF(0, 30, 20, 20);
        picture.imageData = pngOf(QSize(10, 10), Qt::blue);
        ReportObject jpeg = picture;
        jpeg.geometry = QRectF(30, 30, 20, 20);
        jpeg.imageData = imageOf(QSize(10, 10), Qt::blue, "JPEG");
        ReportObject bmp = picture; // only PNG and JPEG reach an image reader
        bmp.geometry = QRectF(60, 30, 20, 20);
        bmp.imageData = imageOf(QSize(10, 10), Qt::blue, "BMP");
        band.objects << code << bad << picture << jpeg << bmp;
        report.bands << band;
        const TableDataset series = seriesRow();

        // Page 0 rendered at 96 dpi; px converts millimetres to pixels, 96 / 25.4 ≈ 3.78.
        const QImage page = renderPage(prepareReport(report, {&series}), 0, 96);
        const double px = 96 / 25.4;
        auto count = [&](QRectF mm, auto&& test) {
            int hits = 0;
            // Object positions are relative to the band, so the 10 mm page margin is added before
            // converting. The picture at y 30 mm, for example, starts near pixel (30 + 10) × 3.78
            // ≈ 151.
            const QRect area(qRound((mm.x() + 10) * px), qRound((mm.y() + 10) * px),
                             qRound(mm.width() * px), qRound(mm.height() * px));
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    hits += test(page.pixelColor(x, y)) ? 1 : 0;
            return hits;
        };
        const int dark = count(code.geometry, [](QColor c) { return c.lightness() < 60; });
        QVERIFY2(dark > 500, qPrintable(QString::number(dark)));
        const int red =
            count(bad.geometry, [](QColor c) { return c.red() > 200 && c.green() < 100; });
        QVERIFY2(red > 20, qPrintable(QString::number(red)));
        const auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 50; };
        // A 20 mm square covers about 76 × 76 ≈ 5700 pixels, so more than 3000 blue ones means the
        // picture fills most of it.
        QVERIFY2(count(picture.geometry, blue) > 3000,
                 qPrintable(QString::number(count(picture.geometry, blue))));
        QVERIFY2(count(jpeg.geometry, blue) > 3000,
                 qPrintable(QString::number(count(jpeg.geometry, blue))));
        // The BMP must leave its area without a single blue pixel.
        QCOMPARE(count(bmp.geometry, blue), 0);
    }

    void shippedTemplatesLoad_data() {
        QTest::addColumn<QString>("file");
        // One data row per .fr3 found recursively under the program's templates folder, named by
        // its folder and file.
        QDirIterator files(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/templates", {"*.fr3"},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo file = files.nextFileInfo();
            QTest::newRow(qPrintable(file.dir().dirName() + '/' + file.fileName()))
                << file.filePath();
        }
    }
    void shippedTemplatesLoad() {
        QFETCH(QString, file);
        const ReportTemplate report = ReportTemplate::load(file);
        QVERIFY(!report.bands.isEmpty());
        // Every shipped template must parse, hold at least one band, and come back equal after
        // writing and reading its XML.
        QVERIFY(ReportTemplate::fromXml(report.toXml(), file) == report);
    }

    void pngExportWritesOneFilePerPage() {
        const TableDataset values = valueRows(60);
        const TableDataset series = seriesRow();
        const PreparedReport prepared =
            prepareReport(ReportTemplate::fromXml(kListTemplate, "list"), {&series, &values});
        // 60 rows need two pages, 46 + 14; each file gets _1, _2 before the extension.
        const QStringList files = exportPng(prepared, m_sandbox.filePath("seiten.png"), 50);
        QCOMPARE(files, QStringList({m_sandbox.filePath("seiten_1.png"),
                                     m_sandbox.filePath("seiten_2.png")}));
        const QImage first(files[0]);
        // At 50 dpi an A4 page is 413 × 585 pixels: 210 mm and 297 mm times 50 / 25.4, rounded.
        QCOMPARE(first.size(), QSize(qRound(210 * 50 / 25.4), qRound(297 * 50 / 25.4)));
        // Exporting into a folder that doesn't exist must throw.
        QVERIFY_THROWS_EXCEPTION(support::Error,
                                 exportPdf(prepared, m_sandbox.filePath("nicht/da/x.pdf")));
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
