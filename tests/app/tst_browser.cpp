/*
 * Tests the main window's measurement browser on a real database that each case fills through the
 * data layer. Each slot builds a fresh BrowserCase in the shared sandbox, adds series, starts the
 * window and checks results through the browser's models and views and the window's actions.
 * initTestCase sets an English (United States) default locale so that number and date texts are
 * predictable. moistureDisplay switches the locale for each of its rows and calls initTestCase
 * again at its end.
 */
#include "BrowserFixture.h"

#include "app/GridView.h"
#include "import/BackgroundImport.h"
#include "app/MeasurementBrowser.h"
#include "app/SeriesTreeModel.h"
#include "app/ValueTableModel.h"
#include "support/RegionalFormat.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeView>

// The measurement browser on a real database: cell texts and sorting, value tables read on
// demand and kept open across reloads, the moisture display rule, selection, the Delete key,
// the pop-up and customisation menus and the stored layout.
class TestBrowser : public QObject {
    Q_OBJECT

private:
    // One sandbox serves the whole run; each BrowserCase takes its own numbered folder inside it.
    TestSandbox m_sandbox;

    // Turns a column name into the section the view shows it in, through the view's indexOf and
    // section.
    static int section(const app::GridView& view, const char* name) {
        return view.section(view.indexOf(name));
    }
    // The series tree's display text for one master row in the named column, so the checks see
    // what the grid shows.
    static QString masterText(const app::MainWindow& window, int row, const char* name) {
        return window.browser().seriesTree().displayText(
            row, section(window.browser().masterView(), name));
    }
    static QString valueText(QTableView* table, int row, const char* name) {
        // Finds the value table column whose detail-column suffix equals name. When there is none,
        // the -1 gives an invalid index and therefore an empty text.
        const int column = [name] {
            for (int c = 0; c < app::detailColumns().size(); ++c)
                if (app::detailColumns()[c].suffix == QLatin1String(name))
                    return c;
            return -1;
        }();
        return table->model()->index(row, column).data().toString();
    }
    // The CAPTION1 texts of all master rows from top to bottom, that is, in the tree's current
    // sort order.
    static QStringList captionsInOrder(const app::MainWindow& window) {
        QStringList captions;
        for (int row = 0; row < window.browser().seriesTree().rowCount(); ++row)
            captions << masterText(window, row, "CAPTION1");
        return captions;
    }

private slots:
    // A fixed locale keeps texts such as 12.35 and 2.33 stable whatever the machine's settings;
    // moistureDisplay calls this again to undo its own locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void cellTextsAndSortByDisplayText() {
        BrowserCase testCase(m_sandbox);
        testCase.addSeries("S", "Probe 2", {10, 20});
        // The extra arguments give the three series manlog 2 (Probe 10), 0 (Probe 1) and the
        // default 1 (Probe 2), for the MANLOG texts checked below.
        testCase.addSeries("S", "Probe 10", {12.3456}, "Fichte", 2);
        testCase.addSeries("S", "Probe 1", {1, 2, 4}, "Fichte", 0);
        app::MainWindow& window = testCase.start();

        // Sorted by the text of CAPTION1, ascending.
        QCOMPARE(captionsInOrder(window), (QStringList{"Probe 1", "Probe 10", "Probe 2"}));
        // After the text sort, row 0 is Probe 1 and row 1 is Probe 10. The expected DBColumn2
        // texts equal the mean of the values: 12.3456 rounded to 12.35, and (1 + 2 + 4) / 3 shown
        // as 2.33.
        QCOMPARE(masterText(window, 1, "DBColumn2"), QString("12.35")); // #0.##
        QCOMPARE(masterText(window, 0, "DBColumn2"), QString("2.33"));
        // The expected 3 matches the number of values of Probe 1, and MINVAL 10 is the smaller
        // value of Probe 2 in row 2.
        QCOMPARE(masterText(window, 0, "DBColumn1"), QString("3"));
        QCOMPARE(masterText(window, 2, "MINVAL"), QString("10"));
        // Pairs the manlog values with their texts: 2 shows as AUTO, 0 as MERGED and 1 as MAN.
        QCOMPARE(masterText(window, 1, "MANLOG"), QString("AUTO"));
        QCOMPARE(masterText(window, 0, "MANLOG"), QString("MERGED"));
        QCOMPARE(masterText(window, 2, "MANLOG"), QString("MAN"));
        // The test expects allSeries().first() to be Probe 2, shown in row 2, and compares that
        // row with its start time formatted the way the grid shows dates.
        const data::SeriesRow& first = testCase.dm().seriesModel().allSeries().first();
        QCOMPARE(masterText(window, 2, "STARTTIME"),
                 support::formatFullDateTime(first.toDateTime(data::Series::STARTTIME)));

        // Clicking another header sorts by it (descending on the second click).
        QTreeView* tree = window.browser().tree();
        // Descending by DBColumn1 orders the value counts 3, 2 and 1: Probe 1, then Probe 2, then
        // Probe 10.
        tree->sortByColumn(section(window.browser().masterView(), "DBColumn1"),
                           Qt::DescendingOrder);
        QCOMPARE(captionsInOrder(window), (QStringList{"Probe 1", "Probe 2", "Probe 10"}));
    }

    // Value rows are read when a series is expanded, page by page by POS; sorting by another
    // column reads them all. Expanded series stay expanded when the series are loaded again,
    // filtered again or joined by a new one.
    void valueTablesOnDemandAndKeptAcrossReloads() {
        BrowserCase testCase(m_sandbox);
        QList<double> many;
        // The values run from 1200 down to 1, so the smallest MVAL sits at the last POS.
        for (int i = 0; i < 1200; ++i)
            many << 1200 - i;
        const int big = testCase.addSeries("S", "b", many);
        const int small = testCase.addSeries("S", "d", {3, 1, 2});
        app::MainWindow& window = testCase.start();
        app::MeasurementBrowser& browser = window.browser();
        // No table exists before the series is expanded.
        QVERIFY(!browser.valueTable(big));

        browser.setExpanded(big, true);
        QTableView* table = browser.valueTable(big);
        QVERIFY(table);
        // Expanding reads only the first page of kPageRows rows, in POS order.
        QCOMPARE(table->model()->rowCount(), app::ValueTableModel::kPageRows);
        QCOMPARE(valueText(table, 0, "POS"), QString("1"));
        // Scrolling to the bottom makes more pages be read; QTRY_VERIFY lets the event loop run
        // until the row count grows.
        table->scrollToBottom();
        QTRY_VERIFY(table->model()->rowCount() > app::ValueTableModel::kPageRows);
        // Sorting by MVAL reads every row: the smallest value, 1, is at POS 1200.
        table->sortByColumn(2 /* MVAL */, Qt::AscendingOrder);
        QCOMPARE(table->model()->rowCount(), 1200);
        QCOMPARE(valueText(table, 0, "MVAL"), QString("1.00"));
        QCOMPARE(valueText(table, 0, "POS"), QString("1200"));
        // Back to POS order before the reload checks.
        table->sortByColumn(0 /* POS */, Qt::AscendingOrder);

        browser.setExpanded(small, true);
        data::SeriesModel& series = testCase.dm().seriesModel();
        // Opening the series model again must keep both series expanded and both tables in place.
        series.open();
        QVERIFY(browser.isExpanded(big) && browser.isExpanded(small));
        QVERIFY(browser.valueTable(big) && browser.valueTable(small));
        // Profile 2 shows no series from this case. Switching back to profile 1 must bring back
        // the tables of both expanded series.
        testCase.dm().setCurrentProfile(2);
        QCOMPARE(browser.seriesTree().rowCount(), 0);
        testCase.dm().setCurrentProfile(1);
        QVERIFY(browser.valueTable(big) && browser.valueTable(small));

        const int fresh = testCase.addSeries("S", "c", {7});
        // The new series c sorts in between b and d, at row 1, and is not expanded.
        series.loadNewSeries();
        QCOMPARE(captionsInOrder(window), (QStringList{"b", "c", "d"}));
        QCOMPARE(browser.seriesTree().rowOfSeries(fresh), 1);
        QVERIFY(browser.valueTable(big) && browser.valueTable(small));
        QVERIFY(!browser.valueTable(fresh));

        // A changed series reads its open value table again.
        testCase.dm().store().deleteValue(small, 1);
        // POS 1 of d was deleted in the store, and refreshSeries must read its open table again: 3
        // rows become 2.
        series.refreshSeries({small});
        QCOMPARE(browser.valueTable(small)->model()->rowCount(), 2);

        // Collapsing a series drops its value table.
        browser.setExpanded(small, false);
        QVERIFY(!browser.valueTable(small));
    }

    // Sorting before the rows are read takes every row by its key alone; a row is read whole
    // where it is shown or asked for, and pages read afterwards leave the order as it is.
    void sortBeforeEveryRowIsRead() {
        BrowserCase testCase(m_sandbox);
        constexpr int kCount = 1200;
        QList<double> moisture;
        for (int i = 0; i < kCount; ++i)
            moisture << (i * 37) % kCount; // every value once, out of POS order
        const int id = testCase.addSeries("S", "b", moisture);
        app::MainWindow& window = testCase.start();
        app::MeasurementBrowser& browser = window.browser();
        browser.setExpanded(id, true);
        QTableView* table = browser.valueTable(id);
        QCOMPARE(table->model()->rowCount(), app::ValueTableModel::kPageRows);

        // A descending MVAL sort while only one page is read must still give all 1200 rows in
        // order.
        table->sortByColumn(2 /* MVAL */, Qt::DescendingOrder);
        QCOMPARE(table->model()->rowCount(), kCount);
        // Each value occurs once, so its POS is its 1-based index in moisture.
        const auto posOf = [&](int value) { return 1 + int(moisture.indexOf(double(value))); };
        const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
        // Row r holds the value 1199 - r (row 0 is 1199, row 700 is 499). Rows far past the first
        // page must still show their MDATE and UNITTEMP in full.
        for (const int row : {0, 1, 700, kCount - 1}) {
            const int value = kCount - 1 - row;
            QCOMPARE(valueText(table, row, "MVAL"), QString::number(value) + ".00");
            QCOMPARE(valueText(table, row, "POS"), QString::number(posOf(value)));
            QCOMPARE(valueText(table, row, "MDATE"),
                     support::formatFullDateTime(start.addDays(id).addSecs(posOf(value) * 10)));
            QCOMPARE(valueText(table, row, "UNITTEMP"), QString("°C"));
        }
        // valueRow returns a whole row, UNIT included, even for row 900, which no page read has
        // reached yet.
        const data::ValueRow row =
            static_cast<app::ValueTableModel*>(table->model())->valueRow(900);
        QCOMPARE(row.toInt(data::MValue::POS), posOf(kCount - 1 - 900));
        QCOMPARE(row.toString(data::MValue::UNIT), QString("%"));

        // Another column reads its key; the pages read between events fill the rows in place.
        table->sortByColumn(0 /* POS */, Qt::DescendingOrder);
        // A descending POS sort puts 1200 first.
        QCOMPARE(valueText(table, 0, "POS"), QString::number(kCount));
        // Gives the event loop time to read pages between events, so the next sort runs on a table
        // that is partly filled in.
        QTest::qWait(200);
        table->sortByColumn(2 /* MVAL */, Qt::AscendingOrder);
        QCOMPARE(table->model()->rowCount(), kCount);
        // Sorted ascending by MVAL, row r holds the value r; every 111th row is checked against
        // its POS.
        for (int row = 0; row < kCount; row += 111) {
            QCOMPARE(valueText(table, row, "MVAL"), QString::number(row) + ".00");
            QCOMPARE(valueText(table, row, "POS"), QString::number(posOf(row)));
        }
    }

    // An imported series joins the grid without a reload: open value tables stay as they are.
    void importedSeriesJoinsTheGrid() {
        BrowserCase testCase(m_sandbox);
        // With this sensors.ini and a series on MS1, the window is expected to start in profile 3,
        // and the import must leave that profile unchanged.
        testCase.writeProgramFile("maintenance/sensors.ini", "[sensors]\nMS1=4\n");
        const int a = testCase.addSeries("MS1", "a", {1});
        app::MainWindow& window = testCase.start();
        app::MeasurementBrowser& browser = window.browser();
        QCOMPARE(testCase.dm().currentProfile(), 3);
        browser.setExpanded(a, true);
        const QTableView* table = browser.valueTable(a);

        const QString day = QStringLiteral("18.03.07");
        // A received log in the instrument's text form: a header line, then two readings, each
        // with its temperature written with the instrument's degree sign ø. The markers <1> and
        // <2> are then replaced by the control characters 1 and 2, and each line end by CR LF.
        QString log = "X4711Y<1>\tM1\t\t\tBuche\tMS1\t" + day + "\t11:00:00\t2logs\t" + day +
                      "\t11:05:00\n<2>" + day + "\t11:00:00\tNr.: 1\t12.4% 27.8\u00F8C\n<2>" + day +
                      "\t11:05:00\tNr.: 2\t13.0% 28.1\u00F8C\n";
        log.replace("<1>", QChar(1)).replace("<2>", QChar(2)).replace("\n", "\r\n");
        window.importReceivedText(log);
        // The import runs in the background, so the test waits until it is no longer busy.
        QTRY_VERIFY(!window.imports()->isBusy());

        const data::SeriesModel& series = testCase.dm().seriesModel();
        QCOMPARE(series.allSeries().size(), 2);
        const int imported = series.allSeries().last().toInt(data::Series::MEASUREMENTID);
        QVERIFY(browser.seriesTree().rowOfSeries(imported) >= 0);
        // The same table pointer shows that the open table was kept and not built again.
        QCOMPARE(browser.valueTable(a), table);
        QCOMPARE(testCase.dm().currentProfile(), 3);
    }

    // The moisture column formats by the series' curve in characteristics.ini, then DEFAULT.
    void moistureDisplay_data() {
        QTest::addColumn<QByteArray>("characteristics");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // both holds a Fichte curve and a DEFAULT section, so the rows below test which of the two
        // is looked up first.
        const QByteArray both = "[Fichte]\nHUM=#0.0\n[DEFAULT]\nHUM=#0\n";
        QTest::newRow("curve") << QByteArray("[Fichte]\nHUM=#0.0\n") << "Fichte"
                               << "en_US"
                               << "12.3";
        QTest::newRow("regional comma") << QByteArray("[Fichte]\nHUM=#0.0\n") << "Fichte"
                                        << "de_DE"
                                        << "12,3";
        QTest::newRow("curve before DEFAULT") << both << "Fichte"
                                              << "en_US"
                                              << "12.3";
        QTest::newRow("DEFAULT") << both << "Buche"
                                 << "en_US"
                                 << "12";
        // An empty HUM, and a material without a section, both leave the value at its full 12.345.
        QTest::newRow("empty HUM") << QByteArray("[Fichte]\nHUM=\n") << "Fichte"
                                   << "en_US"
                                   << "12.345";
        QTest::newRow("neither") << QByteArray("[Eiche]\nHUM=#0\n") << "Fichte"
                                 << "en_US"
                                 << "12.345";
        // With an empty characteristics.ini the value keeps its field format, using the regional
        // decimal comma.
        QTest::newRow("field format") << QByteArray() << "Fichte"
                                      << "de_DE"
                                      << "12,345";
    }
    void moistureDisplay() {
        QFETCH(QByteArray, characteristics);
        QFETCH(QString, material);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // The locale is set before the case starts, so the window formats with it.
        QLocale::setDefault(QLocale(locale));
        BrowserCase testCase(m_sandbox);
        // Replaces the copied characteristics.ini before the window starts and reads it.
        testCase.writeProgramFile("characteristics.ini", characteristics);
        const int id = testCase.addSeries("S", "a", {12.345}, material);
        app::MainWindow& window = testCase.start();
        window.browser().setExpanded(id, true);
        QCOMPARE(valueText(window.browser().valueTable(id), 0, "MVAL"), expected);
        // Restores the English default locale for the slots that follow.
        initTestCase();
    }

    // The focused and selected series, and a value table making its series the current one.
    void currentAndSelectedSeries() {
        BrowserCase testCase(m_sandbox);
        const int a = testCase.addSeries("S", "a", {1});
        const int b = testCase.addSeries("S", "b", {2, 3});
        const int c = testCase.addSeries("S", "c", {4});
        app::MainWindow& window = testCase.start();
        app::MeasurementBrowser& browser = window.browser();
        QTreeView* tree = browser.tree();
        // Makes the series' row current at column 1 and selects the whole row in the way given by
        // how.
        const auto select = [&](int id, QItemSelectionModel::SelectionFlags how) {
            tree->selectionModel()->setCurrentIndex(
                browser.seriesTree().index(browser.seriesTree().rowOfSeries(id), 1),
                how | QItemSelectionModel::Rows);
        };
        select(c, QItemSelectionModel::ClearAndSelect);
        select(a, QItemSelectionModel::Select);
        QCOMPARE(window.currentSeriesId(), a);
        // Selected ids come in the order the rows were selected: c first, then a.
        QCOMPARE(window.selectedSeriesIds(), (QList<int>{c, a}));

        browser.setExpanded(b, true);
        // Focus in a value table makes its series the current one and the only one selected.
        browser.valueTable(b)->setFocus();
        QCOMPARE(window.currentSeriesId(), b);
        QCOMPARE(window.selectedSeriesIds(), QList<int>{b});
        browser.valueTable(b)->selectRow(1);
        // Row 1 of b's table is the reading at POS 2.
        QCOMPARE(browser.currentValueRow()->toInt(data::MValue::POS), 2);

        QVERIFY(browser.setCurrentSeries(c));
        QCOMPARE(window.currentSeriesId(), c);
        // An id that is not in the grid returns false.
        QVERIFY(!browser.setCurrentSeries(4711));
    }

    // The keyboard leaves an expanded value table: Tab, Shift+Tab and Esc to its series row,
    // Ctrl+Tab and Ctrl+Shift+Tab out of the grid.
    void keysLeaveAValueTable_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("outOfTheGrid");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << false;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Shift+Tab")
            << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
    }
    void keysLeaveAValueTable() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, outOfTheGrid);
        BrowserCase testCase(m_sandbox);
        testCase.addSeries("S", "a", {1});
        const int b = testCase.addSeries("S", "b", {2, 3, 4});
        app::MainWindow& window = testCase.start();
        // The window must be active for the focus checks after the key press to mean anything.
        window.activateWindow();
        app::MeasurementBrowser& browser = window.browser();
        browser.setExpanded(b, true);
        QTableView* table = browser.valueTable(b);
        table->setFocus();
        table->selectRow(1);
        // Waits until the table really has focus before sending the key.
        QTRY_VERIFY(table->hasFocus());
        QTest::keyClick(table, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && focus != table);
        // The tree itself or any widget inside it counts as inside the grid.
        QCOMPARE(browser.tree()->isAncestorOf(focus) || focus == browser.tree(), !outOfTheGrid);
        if (!outOfTheGrid) {
            QCOMPARE(focus, browser.tree());
            QCOMPARE(window.currentSeriesId(), b);
        }
    }

    // acEdit unlocks the additional data and opens the CAPTION1 editor with its text selected;
    // saving or discarding locks them again. Locked columns never become editable.
    void editingTheAdditionalData() {
        BrowserCase testCase(m_sandbox);
        testCase.addSeries("S", "alt", {1});
        app::MainWindow& window = testCase.start();
        app::MeasurementBrowser& browser = window.browser();
        const app::GridView& master = browser.masterView();
        const app::SeriesTreeModel& tree = browser.seriesTree();
        // CAPTION1 is read-only while browsing.
        QVERIFY(master.isReadOnly(master.indexOf("CAPTION1")));

        // acEdit must unlock CAPTION2 and CAPTION3 but not SERIENNUMMER, and must leave focus in a
        // line edit holding the current CAPTION1 text, all of it selected.
        window.action("acEdit")->trigger();
        QVERIFY(!master.isReadOnly(master.indexOf("CAPTION2")));
        QVERIFY(tree.flags(tree.index(0, section(master, "CAPTION3"))) & Qt::ItemIsEditable);
        QVERIFY(!(tree.flags(tree.index(0, section(master, "SERIENNUMMER"))) & Qt::ItemIsEditable));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->selectedText(), QString("alt"));
        editor->setText("neu");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(masterText(window, 0, "CAPTION1"), QString("neu")); // committed queued

        // acCancel brings back the old caption and locks the columns again.
        window.action("acCancel")->trigger();
        QCOMPARE(masterText(window, 0, "CAPTION1"), QString("alt"));
        QVERIFY(master.isReadOnly(master.indexOf("CAPTION1")));
        QVERIFY(!(tree.flags(tree.index(0, section(master, "CAPTION1"))) & Qt::ItemIsEditable));
    }

    // While a row is edited it keeps its place, so Tab and the next keystrokes stay in the
    // same series; saving sorts it in.
    void editedRowKeepsItsPlaceUntilSaved() {
        BrowserCase testCase(m_sandbox);
        const int edited = testCase.addSeries("S", "a", {1});
        testCase.addSeries("S", "m", {1});
        testCase.addSeries("S", "z", {1});
        app::MainWindow& window = testCase.start();
        window.browser().setCurrentSeries(edited);
        window.action("acEdit")->trigger();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        // Typing replaces the selected caption, so CAPTION1 becomes zz.
        QTest::keyClicks(editor, "zz");
        QTest::keyClick(editor, Qt::Key_Tab);
        QTRY_COMPARE(masterText(window, 0, "CAPTION1"), QString("zz"));
        // zz stays in row 0 while the row is edited, although it sorts after z.
        QCOMPARE(captionsInOrder(window), (QStringList{"zz", "m", "z"}));
        QCOMPARE(window.currentSeriesId(), edited);
        // Tab moves the editor to CAPTION2 in the same row.
        auto* next = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(next);
        QTest::keyClicks(next, "Halle");
        QTest::keyClick(next, Qt::Key_Return);
        QTRY_COMPARE(masterText(window, 0, "CAPTION2"), QString("Halle"));

        window.action("acSave")->trigger();
        // Saving sorts zz after z, and the edited series stays current.
        QCOMPARE(captionsInOrder(window), (QStringList{"m", "z", "zz"}));
        QCOMPARE(window.currentSeriesId(), edited);
        // Reading the series back from the store shows that CAPTION2 was written.
        QCOMPARE(testCase.dm().store().refreshSeries(edited)->toString(data::Series::CAPTION2),
                 QString("Halle"));
    }

    // Delete in the master view runs the series deletion 10 ms later, only while browsing; in
    // a value table it deletes the reading under the cursor, never the series.
    void deleteKey_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("seriesDeletions");
        QTest::addColumn<int>("readingDeletions");
        QTest::newRow("browsing") << "master" << 1 << 0;
        QTest::newRow("row in editing") << "editing" << 0 << 0;
        QTest::newRow("value table") << "values" << 0 << 1;
    }
    void deleteKey() {
        QFETCH(QString, where);
        QFETCH(int, seriesDeletions);
        QFETCH(int, readingDeletions);
        BrowserCase testCase(m_sandbox);
        const int id = testCase.addSeries("S", "a", {1, 2});
        app::MainWindow& window = testCase.start();
        app::MeasurementBrowser& browser = window.browser();
        QSignalSpy series(window.action("acDeleteMeasurement"), &QAction::triggered);
        QSignalSpy reading(window.action("acDeleteMPoint"), &QAction::triggered);
        QWidget* target = browser.tree();
        // edit(0) puts row 0 into editing, where Delete must trigger nothing.
        if (where == "editing")
            testCase.dm().seriesModel().edit(0);
        if (where == "values") {
            browser.setExpanded(id, true);
            browser.valueTable(id)->selectRow(1);
            target = browser.valueTable(id);
        }
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Delete);
        // Neither deletion may trigger inside the key event itself.
        QCOMPARE(series.count() + reading.count(), 0); // not inside the key event
        // 60 ms leaves enough time for the 10 ms delay to run out.
        QTest::qWait(60);
        QCOMPARE(series.count(), seriesDeletions);
        QCOMPARE(reading.count(), readingDeletions);
        // Row 1 of the table is the reading at POS 2, the one the deletion applies to.
        if (readingDeletions)
            QCOMPARE(window.currentValueRow().pos, 2);
    }

    void popupAndCustomisationMenus() {
        BrowserCase testCase(m_sandbox);
        testCase.addSeries("S", "a", {1});
        app::MainWindow& window = testCase.start();
        app::MeasurementBrowser& browser = window.browser();
        // Lists a menu's action names, with "-" for each separator.
        const auto names = [](const QMenu* menu) {
            QStringList list;
            for (const QAction* action : menu->actions())
                list << (action->isSeparator() ? QString("-") : action->objectName());
            return list;
        };
        QCOMPARE(names(browser.findChild<QMenu*>("cxgrid1DBTableView1PopupMenu")),
                 (QStringList{"acShowGraph", "acGenerateProtocol", "-", "acEdit", "-",
                              "acDeleteMeasurement"}));
        QCOMPARE(names(browser.findChild<QMenu*>("cxgrid1DBTableView3PopupMenu")),
                 (QStringList{"acMesswertkopieren", "-", "acDeleteMPoint"}));

        // Only offered columns, checked while shown; choosing one shows it.
        app::GridView& master = browser.masterView();
        QMenu menu;
        master.fillCustomisationMenu(menu);
        const QStringList offered = names(&menu);
        // These columns exist in the master view but must not be offered in the menu.
        for (const char* name : {"KENNLINIE", "FIELD8", "CUSTVAL14", "BRANCHE", "AVGVOC"})
            QVERIFY2(!offered.contains(master.columnName(master.indexOf(name))), name);
        // Menu actions are named by the view's column names.
        QVERIFY(offered.contains("cxgrid1DBTableView1AVGBULK"));
        QAction* caption4 = menu.findChild<QAction*>("cxgrid1DBTableView1CAPTION4");
        QVERIFY(caption4 && !caption4->isChecked());
        // Triggering the unchecked action must show the column both in the view and in the tree
        // header.
        caption4->trigger();
        QVERIFY(master.isVisible(master.indexOf("CAPTION4")));
        QVERIFY(!browser.tree()->isColumnHidden(section(master, "CAPTION4")));
    }

    // Column layouts of both views are stored on close and restored at the next start; every
    // value table follows the detail view's layout.
    void layoutSurvivesARestart() {
        BrowserCase testCase(m_sandbox);
        const int a = testCase.addSeries("S", "a", {1});
        const int b = testCase.addSeries("S", "b", {2});
        {
            app::MainWindow& window = testCase.start();
            app::MeasurementBrowser& browser = window.browser();
            QHeaderView* header = browser.tree()->header();
            // CAPTION2 starts at width 116 and is widened to 222, a width the second start must
            // bring back.
            QCOMPARE(header->sectionSize(section(browser.masterView(), "CAPTION2")), 116);
            header->resizeSection(section(browser.masterView(), "CAPTION2"), 222);
            browser.setExpanded(a, true);
            browser.setExpanded(b, true);
            // Resizing MVAL in one value table changes it in b's table as well, because every
            // value table follows the detail view.
            browser.valueTable(a)->horizontalHeader()->resizeSection(2, 150); // MVAL
            QCOMPARE(browser.valueTable(b)->horizontalHeader()->sectionSize(2), 150);
            // stop closes the window, which stores the layout in this case's own user folder.
            testCase.stop();
        }
        // The second start uses the same case folders, so it reads the layout stored by the first.
        app::MainWindow& window = testCase.start();
        app::MeasurementBrowser& browser = window.browser();
        QCOMPARE(browser.tree()->header()->sectionSize(section(browser.masterView(), "CAPTION2")),
                 222);
        QCOMPARE(browser.detailView().header()->sectionSize(2), 150);
        browser.setExpanded(b, true);
        QCOMPARE(browser.valueTable(b)->horizontalHeader()->sectionSize(2), 150);
        // The sort indicator survives as well and stays on CAPTION1.
        QCOMPARE(browser.tree()->header()->sortIndicatorSection(),
                 section(browser.masterView(), "CAPTION1"));
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot in turn.
QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
