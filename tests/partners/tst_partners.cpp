/*
 * Drives the business-partner window and its PartnerTable against a database created anew for each
 * test, seeded with three partners, two of type 1 and one of type 2. Tests work the window through
 * navigator actions, mouse clicks on the grid and direct table calls, then check the CUSTOMER
 * table with SQL. Prompts go to m_prompts, whose recorded list the tests read and whose preset
 * answer they set. A window opened modally is driven from a zero-delay timer queued before the
 * triggering action, and has run by the time trigger returns.
 */
#include "SeriesTestSupport.h"

#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "partners/ui/PartnerWindow.h"
#include "series/ui/SeriesOperations.h"
#include "support/IniFile.h"
#include "support/Settings.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using data::Customer;
using partners::PartnerTable;
using partners::PartnerWindow;

// The business-partner window on a real database: the grid, the type buttons posted at once,
// required fields and unique numbers with readable messages, the pick lists reopened after the
// window, and the stored grid layout.
class TestPartners : public QObject {
    Q_OBJECT

private slots:
    void init();
    void windowLayout();
    void typeChangeMovesBetweenPickLists();
    void duplicateNumberIsRefused();
    void requiredFields_data();
    void requiredFields();
    void deleteAsksAndIgnoresReferences();
    void gridLayoutIsKept();
    void mainWindowOpensThePartnerWindow();

private:
    // Writes straight to CUSTOMER over the data module's connection, not through PartnerTable, so
    // the fixtures do not rest on the code under test; only number, name and type are set.
    void addPartner(int id, const QString& name, int type) {
        data::Statement insert(m_db.dm().connection(),
                               "insert into CUSTOMER (CUSTOMERID, "
                               "CUSTOMERNAME, CUSTOMERTYPE) values (?, ?, ?)");
        insert.setInt(0, id);
        insert.setString(1, name);
        insert.setInt(2, type);
        insert.execute();
    }
    // Names come in the model's row order, so expected lists check that order too: Abel before
    // Müller although Müller was inserted first.
    static QStringList names(const data::CustomerModel& list) {
        QStringList result;
        for (const data::CustomerRow& row : list.rows())
            result << row.toString(Customer::CUSTOMERNAME);
        return result;
    }
    // Linear search of the grid model by number; -1 when absent, which the delete test uses to see
    // a row gone.
    static int rowOf(PartnerTable& table, int id) {
        for (int r = 0; r < table.rowCount(); ++r)
            if (table.index(r, Customer::CUSTOMERID).data().toInt() == id)
                return r;
        return -1;
    }
    // A click on the "Kunde" (1) or "Lieferant" (2) button of a row's type cell.
    static void clickType(PartnerWindow& form, int row, int type) {
        QTableView* grid = form.grid();
        const QRect cell = grid->visualRect(form.partners().index(row, Customer::CUSTOMERTYPE));
        // The points at a quarter and three quarters of the cell width fall in its left and right
        // halves: a cell at x 100, 80 wide, is clicked at 120 for type 1 and 160 for type 2.
        const QPoint point(type == 1 ? cell.left() + cell.width() / 4
                                     : cell.left() + 3 * cell.width() / 4,
                           cell.center().y());
        // Item views take mouse input on their viewport, so the click goes there.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, point);
    }
    int storedType(int id) {
        data::Statement select(m_db.dm().connection(),
                               "select CUSTOMERTYPE from CUSTOMER where CUSTOMERID = ?");
        select.setInt(0, id);
        select.open();
        // 0 when the row is missing, a type neither 1 nor 2, so a lost row fails the comparison.
        return select.next() ? select.toInt(0) : 0;
    }

    SeriesDatabase m_db;
    PromptRecorder m_prompts;
};

// QtTest runs init before every slot and data row, so each starts from a new database and an empty
// prompt record; the preset answer No declines any question a test does not expect.
void TestPartners::init() {
    m_db.newDatabase();
    m_prompts.shown.clear();
    m_prompts.answer = support::UserPrompts::Answer::No;
    addPartner(1, "Müller", 1);
    addPartner(2, "Abel", 1);
    addPartner(3, "Zimmer", 2);
    m_db.dm().customers().open();
    m_db.dm().suppliers().open();
}

void TestPartners::windowLayout() {
    PartnerWindow form(m_db.dm().store());
    form.partners().open();
    QCOMPARE(form.windowTitle(), QString("Geschäftspartner"));
    QStringList headers;
    for (int c = 0; c < Customer::ColumnCount; ++c)
        headers << form.partners().headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Nummer", "Name", "Typ", "UID-Nr.", "Postleitzahl", "Ort",
                                   "Land", "Adresse 1", "Adresse 2", "Kontaktname", "Telefon",
                                   "E-Mail", "Kommentar", "Kommentar 2"}));
    QCOMPARE(form.grid()->columnWidth(Customer::CUSTOMERNAME), 187);
    QCOMPARE(form.grid()->columnWidth(Customer::UID), 175);
    QCOMPARE(form.grid()->columnWidth(Customer::CITY), 200);
    QCOMPARE(form.partners().rowCount(), 3);
    for (const char* button :
         {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel"})
        QVERIFY2(form.navigatorAction(button), button);
    // Post is disabled until a row is being edited.
    QVERIFY(!form.navigatorAction("Post")->isEnabled());
    QVERIFY(form.navigatorAction("Next")->isEnabled());
    QVERIFY(!form.navigatorAction("Prior")->isEnabled()); // the first row is current
}

void TestPartners::typeChangeMovesBetweenPickLists() {
    data::DataModule& dm = m_db.dm();
    QWidget window;
    app::MainActions actions(&window);
    FakeBrowser browser;
    // The action lookup lets SeriesOperations reach acCustomerEdit on the MainActions, which opens
    // the partner window modally.
    series::SeriesOperations operations(
        [&](const QString& name) { return actions.get(name); }, browser, &window);
    operations.setDataModule(&dm);
    QCOMPARE(names(dm.customers()), (QStringList{"Abel", "Müller"}));

    bool ran = false;
    // QVERIFY and QCOMPARE inside the lambda return from the lambda only; ran is set after the
    // form check, so a missing window shows as the QVERIFY(ran) failure below.
    QTimer::singleShot(0, this, [&] {
        auto* form = qobject_cast<PartnerWindow*>(QApplication::activeModalWidget());
        QVERIFY(form);
        ran = true;
        QCOMPARE(dm.customers().rowCount(), 0); // closed while the window is open
        PartnerTable& table = form->partners();
        clickType(*form, rowOf(table, 1), 2); // Müller becomes a supplier, posted at once
        QCOMPARE(table.state(), PartnerTable::State::Browse);
        QCOMPARE(storedType(1), 2);

        form->navigatorAction("Insert")->trigger();
        const int row = table.editingRow();
        QCOMPARE(table.state(), PartnerTable::State::Insert);
        QCOMPARE(table.index(row, Customer::CUSTOMERTYPE).data(), QVariant(1)); // default
        table.setData(table.index(row, Customer::CUSTOMERID), "44");
        table.setData(table.index(row, Customer::CUSTOMERNAME), "Baum");
        // A type click on the inserted row posts it like an edit.
        clickType(*form, row, 2);
        QCOMPARE(table.state(), PartnerTable::State::Browse);
        form->accept();
    });
    actions.get("acCustomerEdit")->trigger();
    QVERIFY(ran);
    QVERIFY(m_prompts.shown.isEmpty());
    // After the window closes both pick lists are reopened and show Müller and the new Baum as
    // suppliers; no prompt appeared.
    QCOMPARE(names(dm.customers()), QStringList{"Abel"});
    QCOMPARE(names(dm.suppliers()), (QStringList{"Baum", "Müller", "Zimmer"}));
    QCOMPARE(storedType(44), 2);
}

void TestPartners::duplicateNumberIsRefused() {
    PartnerWindow form(m_db.dm().store());
    PartnerTable& table = form.partners();
    table.open();
    form.navigatorAction("Insert")->trigger();
    const int row = table.editingRow();
    table.setData(table.index(row, Customer::CUSTOMERID), 2);
    table.setData(table.index(row, Customer::CUSTOMERNAME), "Doppelt");
    form.navigatorAction("Post")->trigger();
    // Number 2 is Abel's; the navigator turns the refusal into one error prompt.
    QCOMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_prompts.shown[0].text, QString("Die Nummer 2 ist bereits vergeben."));
    QCOMPARE(m_prompts.shown[0].icon, support::UserPrompts::Icon::Error);
    QCOMPARE(table.state(), PartnerTable::State::Insert); // the row stays in the editor
    QCOMPARE(table.editingRow(), row);

    // Changing an existing partner's number to a taken one is refused the same way.
    table.setData(table.index(row, Customer::CUSTOMERID), 8);
    // Number 8 is free, so the row posts and the table returns to browsing before Zimmer is
    // edited.
    form.navigatorAction("Post")->trigger();
    QCOMPARE(table.state(), PartnerTable::State::Browse);
    const int zimmer = rowOf(table, 3);
    table.setData(table.index(zimmer, Customer::CUSTOMERID), 1);
    // Called directly, post throws support::Error instead of prompting, and the row stays in the
    // editor.
    QVERIFY_THROWS_EXCEPTION(support::Error, table.post());
    QCOMPARE(table.editingRow(), zimmer);
    table.cancel();
    QCOMPARE(table.index(zimmer, Customer::CUSTOMERID).data(), QVariant(3));
    // Three seeded partners plus the posted one; the cancel left Zimmer at 3.
    QCOMPARE(m_db.count("CUSTOMER"), 4);
}

void TestPartners::requiredFields_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");
    QTest::newRow("number") << int(Customer::CUSTOMERID)
                            << "Das Feld \"Nummer\" muss einen Wert haben.";
    QTest::newRow("name") << int(Customer::CUSTOMERNAME)
                          << "Das Feld \"Name\" muss einen Wert haben.";
    QTest::newRow("type") << int(Customer::CUSTOMERTYPE)
                          << "Das Feld \"Typ\" muss einen Wert haben.";
}

void TestPartners::requiredFields() {
    QFETCH(int, column);
    QFETCH(QString, message);
    PartnerWindow form(m_db.dm().store());
    PartnerTable& table = form.partners();
    table.open();
    form.show();
    form.navigatorAction("Insert")->trigger();
    const int row = table.editingRow();
    table.setData(table.index(row, Customer::CUSTOMERID), 50);
    table.setData(table.index(row, Customer::CUSTOMERNAME), "Neu");
    table.setData(table.index(row, column), QString()); // an empty text is no value

    // Leaving the row posts it; refused, the cursor returns to it.
    form.grid()->setCurrentIndex(table.index(row == 0 ? 1 : 0, Customer::CUSTOMERNAME));
    QCOMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_prompts.shown[0].text, message);
    QCOMPARE(form.grid()->currentIndex().row(), table.editingRow());

    // Closing the window is refused the same way until the row is cancelled.
    form.accept();
    QVERIFY(form.isVisible());
    // The close attempt adds a second prompt.
    QCOMPARE(m_prompts.shown.size(), 2);
    form.navigatorAction("Cancel")->trigger();
    form.accept();
    QVERIFY(!form.isVisible());
    // Nothing of the refused row was stored.
    QCOMPARE(m_db.count("CUSTOMER"), 3);
}

void TestPartners::deleteAsksAndIgnoresReferences() {
    const int series = m_db.addSeries({{m_db.at(9, 0), 1}});
    m_db.dm().connection().execute(
        QStringLiteral("update MEASUREMENT set CUSTOMERID = 1 where MEASUREMENTID = %1")
            .arg(series));
    PartnerWindow form(m_db.dm().store());
    PartnerTable& table = form.partners();
    table.open();
    form.grid()->setCurrentIndex(table.index(rowOf(table, 1), Customer::CUSTOMERNAME));
    // The preset answer No keeps all three rows.
    form.navigatorAction("Delete")->trigger(); // answered No
    QCOMPARE(table.rowCount(), 3);
    m_prompts.answer = support::UserPrompts::Answer::Yes;
    form.navigatorAction("Delete")->trigger();
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(rowOf(table, 1), -1);
    QCOMPARE(m_db.count("CUSTOMER"), 2);
    // The series still holds CUSTOMERID 1 after the partner is deleted; the reference neither
    // blocks the delete nor is cleared.
    QCOMPARE(m_db.dm().store().refreshSeries(series)->value(data::Series::CUSTOMERID), QVariant(1));
}

void TestPartners::gridLayoutIsKept() {
    {
        PartnerWindow form(m_db.dm().store());
        form.partners().open();
        form.show();
        form.grid()->setColumnWidth(Customer::PLZ, 333);
        form.grid()->horizontalHeader()->moveSection(Customer::EMAIL, 0);
        form.accept();
    }
    const support::IniFile settings(support::Settings::filePath());
    // Only the presence of the stored entries is checked; the second window checks what they
    // restore.
    QVERIFY(settings.readInteger("FCustomerData", "FCustomerData_cxGrid1DBTableView1length", 0) >
            0);
    QVERIFY(!settings.readString("FCustomerData", "FCustomerData_cxGrid1DBTableView1").isEmpty());

    PartnerWindow again(m_db.dm().store());
    again.partners().open();
    QCOMPARE(again.grid()->columnWidth(Customer::PLZ), 333);
    QCOMPARE(again.grid()->horizontalHeader()->visualIndex(Customer::EMAIL), 0);
}

void TestPartners::mainWindowOpensThePartnerWindow() {
    // Committing and closing hand the database to MainWindow's own DataModule, which opens it on
    // show.
    m_db.dm().commit();
    m_db.close();
    data::DataModule module;
    app::MainWindow window;
    window.setDataModule(&module);
    window.show(); // opens the database
    QVERIFY(module.connection().isOpen());
    QVERIFY(!window.action("acSave")->isEnabled());
    QCOMPARE(names(module.suppliers()), QStringList{"Zimmer"});

    bool shown = false;
    // The window must be parented to the main window and show all three partners; reject closes it
    // without accepting.
    QTimer::singleShot(0, this, [&] {
        auto* form = qobject_cast<PartnerWindow*>(QApplication::activeModalWidget());
        QVERIFY(form);
        shown = form->parentWidget() == &window && form->partners().rowCount() == 3;
        form->reject();
    });
    window.action("acCustomerEdit")->trigger();
    QVERIFY(shown);
    // After the window closes the customer pick list is reopened with both type-1 partners.
    QCOMPARE(names(module.customers()), (QStringList{"Abel", "Müller"}));
}

// QTEST_MAIN with widgets in use starts a QApplication, which the windows need.
QTEST_MAIN(TestPartners)
#include "tst_partners.moc"
