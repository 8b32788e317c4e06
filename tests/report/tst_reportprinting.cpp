/*
 * Tests report printing against a real sandbox database that holds four partners and a growing set
 * of measurement series. The tests load the report datasets for one series, print it through
 * shipped or newly written templates, and read back the text of the exported PDF. File dialogs are
 * answered from queues in ScriptedPrompts, and ModalWatcher callbacks act on the preview or
 * designer dialog while it is open. One ReportDatabase serves every test: initTestCase creates it
 * after setting the German locale, and cleanupTestCase releases it. Series added by earlier tests
 * stay in the database, so each test works only with the id its own addSeries returned.
 */
#include "PdfText.h"
#include "ScriptedPrompts.h"
#include "TestSandbox.h"
#include "app/MainWindow.h"
#include "data/DataModule.h"
#include "report/SeriesDatasets.h"
#include "report/ui/DesignerItems.h"
#include "report/ui/ReportDesigner.h"
#include "report/ui/ReportPreview.h"
#include "report/ui/ReportPrinting.h"
#include "support/Language.h"

#include <QDoubleSpinBox>
#include <QGraphicsView>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace report;
using data::Customer;
using data::MValue;
using data::Series;

namespace {

// Shared start time of every series. Values are stamped one minute apart from it, and a series of
// count values ends 60 * count seconds later.
const QDateTime kStart(QDate(2024, 3, 1), QTime(8, 0));

// Path of a template shipped with the program, below the program directory that the build passes
// in.
QString shippedTemplate(const QString& name) {
    return QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/templates/" + name;
}

// A real database in the sandbox with partners and series to print.
class ReportDatabase {
public:
    ReportDatabase() {
        // Every test needs the database, so a failure to open it stops the whole run.
        if (!m_module.openDatabase())
            qFatal("cannot open the test database");
        m_module.commit(); // the upgrade steps created CUSTOMER
        // Type 1 partners act as customers and type 2 as suppliers: the dataset tests find 7 as a
        // supplier but not as a customer.
        addPartner(5, "Sägewerk Huber GmbH", 1, "Linz");
        addPartner(6, "Zimmerei Aigner", 1, "Wels");
        addPartner(7, "Forst Brandl KG", 2, "Steyr");
        addPartner(8, "Holzhandel Berger", 2, "Enns");
    }

    data::DataModule& module() { return m_module; }

    // Inserts one partner row. The street is derived from the id, so id 5 gets "Straße 5".
    void addPartner(int id, const QString& name, int type, const QString& city) {
        data::Statement insert(m_module.connection(),
                               "insert into customer (customerid, customername, customertype, "
                               "city, street1) values (?, ?, ?, ?, ?)");
        insert.setInt(0, id);
        insert.setString(1, name);
        insert.setInt(2, type);
        insert.setString(3, city);
        insert.setString(4, QStringLiteral("Straße %1").arg(id));
        insert.execute();
    }

    // A series with `count` values; customer and supplier ids as given (null when invalid).
    int addSeries(int count, const QVariant& customer, const QVariant& supplier) {
        // Each series gets a fresh id from the module. Tests therefore never depend on how many
        // series earlier tests added.
        const int id = m_module.newMeasurementId();
        data::SeriesRow series;
        series.setValue(Series::MEASUREMENTID, id);
        series.setValue(Series::STARTTIME, kStart);
        // For count 3 the end time is 180 seconds after kStart.
        series.setValue(Series::ENDTIME, kStart.addSecs(60 * count));
        series.setValue(Series::MANLOG, 2);
        series.setValue(Series::SENSOR, QStringLiteral("Schnitzelsonde"));
        series.setValue(Series::SERIENNUMMER, QStringLiteral("HM-%1").arg(id));
        series.setValue(Series::CAPTION1, QStringLiteral("Halle 3"));
        series.setValue(Series::CUSTOMERID, customer);
        series.setValue(Series::SUPPLIERID, supplier);
        m_module.store().insertSeries(series);
        // Positions run from 1 to count, and the value is 10 + pos / 8. Position 12 gives 11.5 and
        // position 250 gives 41.25; later assertions look for both numbers in German format.
        for (int pos = 1; pos <= count; ++pos) {
            data::ValueRow value;
            value.setValue(MValue::MEASUREMENTID, id);
            value.setValue(MValue::POS, pos);
            value.setValue(MValue::MDATE, kStart.addSecs(60 * pos));
            value.setValue(MValue::MVAL, 10 + pos / 8.0);
            value.setValue(MValue::MTEMP, 20.5);
            value.setValue(MValue::UNIT, QStringLiteral("%"));
            value.setValue(MValue::UNITTEMP, QStringLiteral("°C"));
            m_module.store().insertValue(value);
        }
        // Reopens the series model once the series and all its values are stored.
        m_module.seriesModel().open();
        return id;
    }

private:
    // Owned by value, so it is destroyed together with the ReportDatabase in cleanupTestCase.
    data::DataModule m_module;
};

// Collects the CUSTOMERID of each row in dataset order, so partner datasets can be compared with
// expected id lists. An empty dataset gives an empty list.
QList<int> partnerIds(const report::RowDataset<Customer>& dataset) {
    QList<int> ids;
    for (const data::CustomerRow& row : dataset.rows())
        ids << row.toInt(Customer::CUSTOMERID);
    return ids;
}

} // namespace

class TestReportPrinting : public QObject {
    Q_OBJECT

private:
    // Directory for the PDF, PNG and template files the tests write.
    TestSandbox m_sandbox;
    // Held by pointer so it is built in initTestCase after the locale is set and released in
    // cleanupTestCase.
    std::unique_ptr<ReportDatabase> m_database;

    data::DataModule* database() const { return &m_database->module(); }

    // Prints the series through the template, exports the preview to `pdf` (and to PNG files
    // named after `png` when given) and returns the text of the PDF's pages.
    QStringList printAndExport(ReportPrinting& printing, ScriptedPrompts& prompts, int id,
                               const QString& templateFile, const QString& pdf,
                               const QString& png = {}) {
        // One open answer picks the template. Save answers are used in order, PDF first and PNG
        // second, which matches the order the export actions are triggered below.
        prompts.openFiles << templateFile;
        prompts.saveFiles << pdf;
        if (!png.isEmpty())
            prompts.saveFiles << png;
        // The callback exports from the open preview and then rejects it, which lets printReport
        // return.
        ModalWatcher<ReportPreviewDialog> watch([&](ReportPreviewDialog* preview) {
            preview->findChild<QAction*>("acExportPdf")->trigger();
            if (!png.isEmpty())
                preview->findChild<QAction*>("acExportPng")->trigger();
            preview->reject();
        });
        // The preview is shown from within printReport, so both exports are finished when it
        // returns and the PDF can be read.
        printing.printReport(database(), id);
        return pdfPageTexts(pdf);
    }

private slots:
    void initTestCase() {
        // A German locale makes numbers print with a decimal comma, as in "41,25" and "11,50"
        // checked below.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_database = std::make_unique<ReportDatabase>();
    }
    void cleanupTestCase() { m_database.reset(); }

    void datasetsExposeTheirNames() {
        const report::SeriesDatasets datasets;
        QStringList names;
        for (const report::ReportDataset* dataset : datasets.all())
            names << dataset->name();
        // The datasets come in this order, which is also the order the designer's field picker
        // lists them.
        QCOMPARE(names, QStringList({"Messung", "Werte", "Kunden", "Lieferanten"}));
        const QStringList partner{"CUSTOMERTYPE", "UID",     "PLZ",      "CITY",
                                  "COUNTRY",      "STREET1", "STREET2",  "CONTACTNAME",
                                  "TELEPHONE",    "EMAIL",   "COMMENT1", "COMMENT2"};
        // Customers and suppliers share the twelve address and contact fields. Only their first
        // two field names differ, and they differ in case as well as in wording.
        QCOMPARE(datasets.customers.fieldNames(), QStringList({"Nr", "Kunde"}) + partner);
        QCOMPARE(datasets.suppliers.fieldNames(), QStringList({"NR", "LIEFERANT"}) + partner);
        const QStringList series = datasets.series.fieldNames();
        // Checks the total of 51 series fields plus a sample of names. AVG1 and FIELD7 must be
        // absent.
        QCOMPARE(series.size(), 51);
        for (const char* name : {"CAPTION1", "AVGVAL", "AVGPOS", "FIELD8", "FIELD14", "CUSTVAL14",
                                 "AVGVOC", "BRANCHE", "RESULT_GAUGED", "VERSION", "SDVAL",
                                 "RANGEVAL", "SDTEMP", "RANGETEMP"})
            QVERIFY2(series.contains(name), name);
        QVERIFY(!series.contains("AVG1") && !series.contains("FIELD7"));
        const QStringList values = datasets.values.fieldNames();
        // The values dataset has 38 fields, sampled by name.
        QCOMPARE(values.size(), 38);
        for (const char* name : {"ATRO", "BARCODE", "CUSTCAPTION6", "MDATE", "MVAL", "POS",
                                 "VOCUNIT", "TAUTEMP", "ABSFEUCHTE"})
            QVERIFY2(values.contains(name), name);
    }

    void datasetsHoldTheSeriesAndItsPartners_data() {
        QTest::addColumn<QVariant>("customer");
        QTest::addColumn<QVariant>("supplier");
        QTest::addColumn<QList<int>>("customers");
        QTest::addColumn<QList<int>>("suppliers");
        QTest::newRow("no partners") << QVariant() << QVariant() << QList<int>() << QList<int>();
        // An id of 0 behaves like a null id and yields no partner rows.
        QTest::newRow("ids 0") << QVariant(0) << QVariant(0) << QList<int>() << QList<int>();
        QTest::newRow("both") << QVariant(6) << QVariant(7) << QList<int>{6} << QList<int>{7};
        QTest::newRow("customer only")
            << QVariant(5) << QVariant() << QList<int>{5} << QList<int>();
        // A supplier id used as customer is no customer; an unknown id finds nobody.
        QTest::newRow("wrong type, unknown")
            << QVariant(7) << QVariant(99) << QList<int>() << QList<int>();
    }
    void datasetsHoldTheSeriesAndItsPartners() {
        QFETCH(QVariant, customer);
        QFETCH(QVariant, supplier);
        QFETCH(QList<int>, customers);
        QFETCH(QList<int>, suppliers);
        const int id = m_database->addSeries(3, customer, supplier);
        // Stored with partners 5 and 8 after the tested series, so any rows of it in the datasets
        // would show up as wrong counts or ids.
        m_database->addSeries(2, 5, 8); // a neighbour that must not leak in

        report::SeriesDatasets datasets;
        // Loading by id must select only this series, its three values in position order, and its
        // own partners.
        datasets.load(m_database->module(), id);
        QCOMPARE(datasets.series.rowCount(), 1);
        QCOMPARE(datasets.series.rows()[0].toInt(Series::MEASUREMENTID), id);
        QCOMPARE(datasets.series.rows()[0].toInt(Series::AVGPOS), 3);
        QCOMPARE(datasets.values.rowCount(), 3);
        for (int pos = 0; pos < 3; ++pos)
            QCOMPARE(datasets.values.rows()[pos].toInt(MValue::POS), pos + 1);
        QCOMPARE(partnerIds(datasets.customers), customers);
        QCOMPARE(partnerIds(datasets.suppliers), suppliers);

        // Loading id 0 leaves every dataset empty, which also shows that load replaces the rows of
        // the previous call.
        datasets.load(m_database->module(), 0);
        for (const report::ReportDataset* dataset : datasets.all())
            QCOMPARE(dataset->rowCount(), 0);
    }

    void printingShowsThePreparedSeriesAndExportsIt() {
        // 250 values are enough to spread the protocol over more than four pages.
        const int id = m_database->addSeries(250, 5, 7);
        ScriptedPrompts prompts;
        ReportPrinting printing(nullptr);
        // "protokoll" is the PNG base name. The export writes one file per page, named
        // protokoll_<page>.png.
        const QStringList texts =
            printAndExport(printing, prompts, id, shippedTemplate("ger/Messprotokoll.fr3"),
                           m_sandbox.filePath("protokoll.pdf"), m_sandbox.filePath("protokoll"));

        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(printing.fileName(), shippedTemplate("ger/Messprotokoll.fr3"));
        const int pages = int(texts.size());
        QVERIFY(pages > 4);
        QVERIFY(texts[0].contains("Messprotokoll"));
        QVERIFY(texts[0].contains("Sägewerk Huber GmbH"));
        QVERIFY(texts[0].contains("Forst Brandl KG"));
        QVERIFY(texts[0].contains(QStringLiteral("HM-%1").arg(id)));
        QVERIFY(texts.last().contains("41,25")); // value 250: 10 + 250 / 8
        // Every page repeats the column header and its own "Seite n von N" footer with the total
        // page count.
        for (int page = 0; page < pages; ++page) {
            QVERIFY(texts[page].contains("Datum / Uhrzeit"));
            QVERIFY(
                texts[page].contains(QStringLiteral("Seite %1 von %2").arg(page + 1).arg(pages)));
        }
        // A PNG exists for the last page but none for the page after it, so the PNG export stops
        // at the page count of the PDF.
        QVERIFY(QFile::exists(m_sandbox.filePath(QStringLiteral("protokoll_%1.png").arg(pages))));
        QVERIFY(
            !QFile::exists(m_sandbox.filePath(QStringLiteral("protokoll_%1.png").arg(pages + 1))));
    }

    // Every language has its own protocol template, and the template dialog starts in the
    // folder of the interface language until the user picks a template elsewhere.
    void templatesInTheInterfaceLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("pageOne");
        QTest::newRow("English") << int(support::English) << "eng/Measurement_protocol.fr3"
                                 << "Measurement Protocol" << "Page 1 of";
        QTest::newRow("French") << int(support::French) << "fre/Protocole_de_mesure.fr3"
                                << "Protocole de mesure" << "Page 1 sur";
        QTest::newRow("Italian") << int(support::Italian) << "ita/Protocollo_di_misura.fr3"
                                 << "Protocollo di misura" << "Pagina 1 di";
        QTest::newRow("Spanish") << int(support::Spanish) << "spa/Protocolo_de_medicion.fr3"
                                 << "Protocolo de medición" << "Página 1 de";
    }
    void templatesInTheInterfaceLanguage() {
        QFETCH(int, language);
        QFETCH(QString, protocol);
        QFETCH(QString, title);
        QFETCH(QString, pageOne);
        support::setActiveLanguage(language);
        // With no previous template, the folder is the one of the active interface language.
        const QString folder = ReportPrinting::templateFolder(QString());
        QCOMPARE(QDir(folder).absolutePath(), QFileInfo(shippedTemplate(protocol)).absolutePath());
        // Each language folder ships exactly two templates.
        QCOMPARE(QDir(folder).entryList({"*.fr3"}).size(), 2);
        // After a shipped template of another language: this language's folder again.
        QCOMPARE(ReportPrinting::templateFolder(shippedTemplate("ger/Messprotokoll.fr3")), folder);
        // A template outside the shipped folders keeps its own folder.
        QCOMPARE(ReportPrinting::templateFolder(m_sandbox.filePath("own.fr3")),
                 QFileInfo(m_sandbox.filePath("own.fr3")).absolutePath());

        const int id = m_database->addSeries(20, 5, 7);
        ScriptedPrompts prompts;
        ReportPrinting printing(nullptr);
        const QStringList texts = printAndExport(printing, prompts, id, shippedTemplate(protocol),
                                                 m_sandbox.filePath("protocol.pdf"));
        // The German language is restored before any check, because a failing QVERIFY returns
        // early and would leave the language switched for later tests.
        support::setActiveLanguage(support::German);
        QVERIFY(prompts.messages.isEmpty());
        QVERIFY(texts[0].contains(title));
        QVERIFY(texts[0].contains(pageOne));
        QVERIFY(!texts[0].contains("Seite"));
    }

    void summaryFitsOnePage() {
        // Customer 6 with no supplier. Forty values still fit the summary onto one page, which
        // shows the customer's name and city but no supplier.
        const int id = m_database->addSeries(40, 6, QVariant());
        ScriptedPrompts prompts;
        ReportPrinting printing(nullptr);
        const QStringList texts =
            printAndExport(printing, prompts, id, shippedTemplate("ger/Zusammenfassung.fr3"),
                           m_sandbox.filePath("bericht.pdf"));
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts[0].contains("Zimmerei Aigner"));
        QVERIFY(texts[0].contains("Wels"));
        QVERIFY(!texts[0].contains("Forst Brandl"));
    }

    void cancelledOrBrokenTemplatesShowNoPreview() {
        const QString broken = m_sandbox.filePath("kaputt.fr3");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The band element sits on the second line, and the error message must point to that line.
        file.write("<report><page>\n<band type=\"masterData\"/></page></report>");
        file.close();

        ScriptedPrompts prompts;
        // The empty first answer cancels the template choice. The second answer returns the broken
        // file.
        prompts.openFiles << QString() << broken;
        ModalWatcher<ReportPreviewDialog> watch(
            [](ReportPreviewDialog* dialog) { dialog->reject(); });
        ReportPrinting printing(nullptr);
        // Without a template nothing is printed, so neither a message nor a preview appears.
        printing.printReport(database(), 1); // cancelled
        QVERIFY(prompts.messages.isEmpty());
        printing.printReport(database(), 1); // broken
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY2(prompts.messages[0].text.contains("kaputt.fr3, Zeile 2"),
                 qPrintable(prompts.messages[0].text));
        // After the load error the printing object keeps no file name and falls back to the empty
        // template.
        QVERIFY(printing.fileName().isEmpty());
        QVERIFY(printing.report() == report::ReportTemplate::empty());
        // The short wait gives a queued preview the chance to open before the check that none was
        // seen.
        QTest::qWait(50);
        QVERIFY(!watch.seen());
    }

    void designerMakesAndSavesANewTemplate() {
        const int id = m_database->addSeries(12, 5, 8);
        data::CustomerModel& customers = m_database->module().customers();
        customers.open();
        // Remembered so the test can check that the designer leaves the customer model's row count
        // unchanged.
        const int allCustomers = customers.rowCount();
        QVERIFY(allCustomers >= 2);

        ScriptedPrompts prompts;
        const QString file = m_sandbox.filePath("neu.fr3");
        // The save answer has no extension, and the template is still expected at neu.fr3 below.
        prompts.saveFiles << m_sandbox.filePath("neu");
        QStringList pickerDatasets;
        QList<int> designerCustomers;
        bool startedEmpty = false;
        bool previewShown = false;
        // Scripts a whole designer session: it records the start state, builds two bands with
        // text, previews, saves and closes.
        ModalWatcher<ReportDesigner> designerWatch([&](ReportDesigner* designer) {
            startedEmpty = designer->report() == report::ReportTemplate::empty();
            designerCustomers = partnerIds(designer->datasets().customers);
            auto* picker = designer->findChild<QTreeWidget*>("fieldPicker");
            for (int i = 0; i < picker->topLevelItemCount(); ++i)
                pickerDatasets << picker->topLevelItem(i)->text(0);

            // The page footer is added before the master data band, so the footer is band 1 and
            // the data band is band 0.
            designer->findChild<QAction*>("acAddPageFooter")->trigger();
            designer->findChild<QAction*>("acAddMasterData")->trigger();
            designer->findChild<QAction*>("acAddText")->trigger();
            auto* text = designer->findChild<QPlainTextEdit*>("objectText");
            text->setPlainText("Wert ");
            // The cursor goes to the end so the reference inserted by the double-click follows
            // "Wert ", giving "Wert [Werte.\"MVAL\"]".
            text->moveCursor(QTextCursor::End);
            // Double-clicking a field in the picker inserts its reference.
            QTreeWidgetItem* mval =
                picker->findItems("MVAL", Qt::MatchExactly | Qt::MatchRecursive)[0];
            emit picker->itemDoubleClicked(mval, 0);
            designer->select(0); // the data band was placed before the page footer
            designer->findChild<QAction*>("acAddText")->trigger();
            designer->findChild<QPlainTextEdit*>("objectText")
                ->setPlainText("Kunde [Kunden.\"Kunde\"]");
            // Sets X to 60 and width to 100 on the second text. The saved geometry (60, 0, 100, 6)
            // shows it keeps Y 0 and height 6.
            designer->findChild<QDoubleSpinBox*>("objectX")->setValue(60);
            designer->findChild<QDoubleSpinBox*>("objectWidth")->setValue(100);

            // The preview is opened from inside the designer, so it needs its own watcher. Twelve
            // value lines are expected to fit on one page.
            ModalWatcher<ReportPreviewDialog> previewWatch([&](ReportPreviewDialog* preview) {
                previewShown = preview->prepared().pages.size() == 1;
                preview->reject();
            });
            designer->findChild<QAction*>("acPreview")->trigger();
            // Saves after the preview and then closes the designer, which ends designReportLayout.
            designer->findChild<QAction*>("acSave")->trigger();
            designer->reject();
        });
        ReportPrinting printing(nullptr);
        printing.designReportLayout(database(), id);

        QVERIFY(startedEmpty);
        // The designer's datasets belong to the chosen series, whose only customer is 5.
        QCOMPARE(designerCustomers, QList<int>{5});
        QCOMPARE(pickerDatasets,
                 QStringList({"Messung", "Werte", "Kunden", "Lieferanten", "Variablen"}));
        QVERIFY(previewShown);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.value(0).text));
        QCOMPARE(customers.rowCount(), allCustomers);

        QCOMPARE(printing.fileName(), file);
        const report::ReportTemplate saved = report::ReportTemplate::load(file);
        QVERIFY(saved == printing.report());
        // Two bands: the master data band first, then the page footer.
        QCOMPARE(saved.bands.size(), 2);
        QCOMPARE(saved.bands[0].type, report::BandType::MasterData);
        QCOMPARE(saved.bands[0].dataset, QString("Werte"));
        QCOMPARE(saved.bands[0].objects.size(), 2);
        QCOMPARE(saved.bands[0].objects[0].text, QString("Wert [Werte.\"MVAL\"]"));
        QCOMPARE(saved.bands[0].objects[1].geometry, QRectF(60, 0, 100, 6));

        // Printing through the new template: one line per value and the series' customer.
        const QString text =
            printAndExport(printing, prompts, id, file, m_sandbox.filePath("neu.pdf")).join('\n');
        // The master data band prints once per value, so both texts appear 12 times. Position 12
        // gives 10 + 12 / 8 = 11.5, printed as "11,50".
        QCOMPARE(text.count("Kunde Sägewerk Huber GmbH"), 12);
        QVERIFY(text.contains("Wert 11,50"));
    }

    void designerOpensOnTheTemplatePrintedLast() {
        // Printing first makes the printing object remember the template, and the designer then
        // opens on that template.
        const int id = m_database->addSeries(5, QVariant(), QVariant());
        ScriptedPrompts prompts;
        prompts.openFiles << shippedTemplate("ger/Messprotokoll.fr3");
        ModalWatcher<ReportPreviewDialog> watch(
            [](ReportPreviewDialog* preview) { preview->reject(); });
        ReportPrinting printing(nullptr);
        printing.printReport(database(), id);

        report::ReportTemplate opened;
        QRectF moved;
        ModalWatcher<ReportDesigner> designerWatch([&](ReportDesigner* designer) {
            opened = designer->report();
            // Drag the first object of the title 10 mm right and 5 mm down.
            auto* view = designer->findChild<QGraphicsView*>("DesignerCanvas");
            ObjectItem* item = nullptr;
            for (QGraphicsItem* candidate : view->scene()->items())
                if (auto* object = dynamic_cast<ObjectItem*>(candidate);
                    object && object->band() == 0 && object->index() == 0)
                    item = object;
            // The press point lies 10 units inside the object's own coordinates, mapped through
            // the scene into viewport pixels.
            const QPoint start = view->mapFromScene(item->mapToScene(QPointF(10, 10)));
            const QPoint end =
                start + QPoint(qRound(10 * kDesignUnitsPerMm * view->transform().m11()),
                               qRound(5 * kDesignUnitsPerMm * view->transform().m22()));
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
            // The drag passes a midpoint before reaching its end point.
            QTest::mouseMove(view->viewport(), (start + end) / 2);
            QTest::mouseMove(view->viewport(), end);
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
            moved = designer->report().bands[0].objects[0].geometry;
            // The queued No answers the prompt about unsaved changes, so nothing is written to the
            // shipped file.
            prompts.answers << support::UserPrompts::Answer::No; // discard on closing
            designer->reject();
        });
        printing.designReportLayout(database(), id);
        // The designer opened exactly the template that was printed last.
        QVERIFY(opened == report::ReportTemplate::load(shippedTemplate("ger/Messprotokoll.fr3")));
        const QRectF original = opened.bands[0].objects[0].geometry;
        // Geometry is stored in millimetres, so the drag of 10 mm by 5 mm shows up as a
        // translation by (10, 5).
        QCOMPARE(moved, original.translated(10, 5));
        // Unsaved changes stay with the shared report, not in the file.
        QCOMPARE(printing.report().bands[0].objects[0].geometry, moved);
    }

    // Closing the designer deletes its scene last, which reports the selection it loses while
    // the designer's members are already gone (a use after free the sanitizer build reports).
    void designerClosesWithObjectsSelected() {
        const report::SeriesDatasets datasets;
        // The designer is built directly, with no file name and empty datasets, so no dialog is
        // shown.
        auto designer = std::make_unique<ReportDesigner>(
            report::ReportTemplate::load(shippedTemplate("ger/Messprotokoll.fr3")), QString(),
            datasets);
        auto* view = designer->findChild<QGraphicsView*>("DesignerCanvas");
        int selected = 0;
        for (QGraphicsItem* item : view->scene()->items())
            if (dynamic_cast<ObjectItem*>(item) && selected < 3) {
                item->setSelected(true);
                ++selected;
            }
        QCOMPARE(view->scene()->selectedItems().size(), 3);
        // Destroys the designer while the three objects are still selected.
        designer.reset();
    }

    void mainWindowActionsReachPrintingAndDesigner() {
        ScriptedPrompts prompts; // the template choice is cancelled
        app::MainWindow window;
        // The disabled print action is triggered anyway: its file name must stay empty.
        QVERIFY(!window.action("acPrint")->isEnabled()); // no series to print
        QVERIFY(window.action("acPrintLayout")->isEnabled());
        window.action("acPrint")->trigger();
        QVERIFY(window.printing().fileName().isEmpty());

        // The layout action must reach the designer, which the callback closes at once.
        ModalWatcher<ReportDesigner> watch([](ReportDesigner* designer) { designer->reject(); });
        window.action("acPrintLayout")->trigger();
        QVERIFY(watch.seen());
    }
};

// Generates main to run the private slots in declaration order. The moc include below is needed
// because the QObject class is declared in this file.
QTEST_MAIN(TestReportPrinting)
#include "tst_reportprinting.moc"
