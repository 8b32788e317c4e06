/*
 * Drives the series editing and deleting actions of app::MainActions and series::SeriesOperations
 * against a new SeriesDatabase for every test. The tests set the current, selected and value
 * fields of a FakeBrowser and read its focused field, while a PromptRecorder keeps each question
 * shown and returns a preset answer. init builds the window, the action set and the operations,
 * then connects the operations to the data module, and cleanup destroys the window. Each test
 * triggers actions by name and then checks the enabled states of the actions, the model's flags,
 * the row read back from the database, and the counts in the MEASUREMENT and MEASUREMENTVALUE
 * tables.
 */
#include "SeriesTestSupport.h"

#include "app/MainActions.h"
#include "partners/ui/PartnerPickDelegate.h"
#include "series/ui/SeriesOperations.h"
#include "support/Language.h"
#include "support/RegionalFormat.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using data::Series;

// Edit mode and deleting on a real database: action states, locked columns, cancel and save,
// the confirmation before deleting series and value rows, the partner pick lists, and that
// closing the program keeps every change.
class TestSeriesEdit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void editThenCancelRestoresTheCaptions();
    void editThenSaveWritesTheRow();
    void lockedColumns_data();
    void lockedColumns();
    void entriesAsTheColumnStoresThem_data();
    void entriesAsTheColumnStoresThem();
    void deleteSelectedSeries_data();
    void deleteSelectedSeries();
    void deleteValueRow();
    void pickListsShowNamesAndStoreIds();
    void captionEditorOpensWithTheTextSelected();
    void everyActionCommitsAtItsEnd();

private:
    QAction* action(const char* name) { return m_actions->get(name); }
    // Edit mode is recognised only by the three enabled states: Edit off, Save and Cancel on.
    // browsing is the exact opposite, so a mixed state satisfies neither.
    bool editing() {
        return !action("acEdit")->isEnabled() && action("acSave")->isEnabled() &&
               action("acCancel")->isEnabled();
    }
    bool browsing() {
        return action("acEdit")->isEnabled() && !action("acSave")->isEnabled() &&
               !action("acCancel")->isEnabled();
    }
    // Writes through the model as an editor would, finding the row by series id. QVERIFY inside a
    // void helper returns only from the helper, so the calling test keeps running after a refused
    // write.
    void setCell(int id, int column, const QVariant& value) {
        data::SeriesModel& model = m_db.dm().seriesModel();
        QVERIFY(model.setData(model.index(model.rowOfId(id), column), value));
    }
    // Reads the row from the database, not the model, so comparisons show what was saved. The
    // result of refreshSeries is dereferenced, so this may only be called for an id that is still
    // stored.
    data::SeriesRow stored(int id) { return *m_db.dm().store().refreshSeries(id); }

    SeriesDatabase m_db;
    // Resets to No in init, so a confirmation is declined unless the test sets Yes.
    PromptRecorder m_prompts;
    FakeBrowser m_browser;
    // The actions and operations are given this window as parent and are destroyed with it in
    // cleanup, which is why they are held by raw pointers.
    std::unique_ptr<QWidget> m_window;
    app::MainActions* m_actions = nullptr;
    series::SeriesOperations* m_operations = nullptr;
};

// QtTest runs init before every test function and every data row, so each case starts from a new
// database and new actions.
void TestSeriesEdit::init() {
    m_db.newDatabase();
    m_prompts.shown.clear();
    m_prompts.answer = support::UserPrompts::Answer::No;
    m_browser = FakeBrowser();
    m_window = std::make_unique<QWidget>();
    m_actions = new app::MainActions(m_window.get());
    // The operations look actions up by name through this lambda, which reads m_actions at the
    // time of each call.
    m_operations = new series::SeriesOperations(
        [this](const QString& name) { return m_actions->get(name); }, m_browser, m_window.get());
    // everyActionCommitsAtItsEnd sets this back to nullptr before it reopens the database.
    m_operations->setDataModule(&m_db.dm());
}

void TestSeriesEdit::cleanup() {
    // The database is not reset here; the next init replaces it.
    m_window.reset();
}

void TestSeriesEdit::editThenCancelRestoresTheCaptions() {
    const int id = m_db.addSeries({{m_db.at(10, 0), 1}});
    const data::SeriesRow before = stored(id);
    QVERIFY(browsing());

    // The operations edit the series that the browser reports as current. Entering edit mode is
    // expected to open the caption editor exactly once.
    m_browser.current = id;
    action("acEdit")->trigger();
    QVERIFY(editing());
    QCOMPARE(m_browser.captionEditorOpened, 1);
    setCell(id, Series::CAPTION1, "changed 1");
    setCell(id, Series::CAPTION3, "changed 3");
    data::SeriesModel& model = m_db.dm().seriesModel();
    // The model shows the edit before anything is saved.
    QCOMPARE(model.row(model.rowOfId(id)).toString(Series::CAPTION1), QString("changed 1"));

    // Cancel must restore all three captions in the model, CAPTION2 included although it was never
    // touched, and leave the stored row equal to the one read before editing.
    action("acCancel")->trigger();
    QVERIFY(browsing());
    const data::SeriesRow shown = model.row(model.rowOfId(id));
    for (const int caption : {Series::CAPTION1, Series::CAPTION2, Series::CAPTION3})
        QCOMPARE(shown.value(caption), before.value(caption));
    QCOMPARE(stored(id), before);
    // Read-only again.
    QVERIFY(!(model.flags(model.index(model.rowOfId(id), Series::CAPTION1)) & Qt::ItemIsEditable));
}

void TestSeriesEdit::editThenSaveWritesTheRow() {
    // Two readings with the values 1 and 3; the test expects AVGPOS 2 in the model after the save,
    // so saving must not blank the aggregate columns.
    const int id = m_db.addSeries({{m_db.at(10, 0), 1}, {m_db.at(10, 1), 3}});
    m_browser.current = id;
    action("acEdit")->trigger();
    setCell(id, Series::CAPTION2, "Halle 4");
    setCell(id, Series::CAPTION5, "long text");
    // No customer row with id 12 is inserted, yet the id is expected to be stored as given.
    setCell(id, Series::CUSTOMERID, 12);
    setCell(id, Series::FIELD9, "f9");
    action("acSave")->trigger();
    QVERIFY(browsing());
    const data::SeriesRow row = stored(id);
    QCOMPARE(row.toString(Series::CAPTION2), QString("Halle 4"));
    QCOMPARE(row.toString(Series::CAPTION5), QString("long text"));
    QCOMPARE(row.value(Series::CUSTOMERID), QVariant(12));
    QCOMPARE(row.toString(Series::FIELD9), QString("f9"));
    data::SeriesModel& model = m_db.dm().seriesModel();
    QCOMPARE(model.row(model.rowOfId(id)).toInt(Series::AVGPOS), 2); // aggregates kept
}

void TestSeriesEdit::lockedColumns_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("editable");
    // Each column becomes a data row named from Series::names. The first list must stay read-only
    // in edit mode, the second must become editable.
    for (const int locked :
         {Series::MEASUREMENTID, Series::SERIENNUMMER, Series::SORTE, Series::SENSOR,
          Series::STARTTIME, Series::ENDTIME, Series::VAL1, Series::MANLOG, Series::KENNLINIE,
          Series::AVGVAL, Series::MINVAL, Series::MAXVAL, Series::AVGPOS, Series::AVGTEMP})
        QTest::newRow(Series::names[locked]) << locked << false;
    for (const int open :
         {Series::CAPTION1, Series::CAPTION3, Series::CAPTION6, Series::FIELD14, Series::CUSTVAL8,
          Series::CUSTOMERID, Series::SUPPLIERID, Series::RESULT_GAUGED, Series::VERSION})
        QTest::newRow(Series::names[open]) << open << true;
}

void TestSeriesEdit::lockedColumns() {
    QFETCH(int, column);
    QFETCH(bool, editable);
    const int id = m_db.addSeries({{m_db.at(10, 0), 1}});
    data::SeriesModel& model = m_db.dm().seriesModel();
    const QModelIndex cell = model.index(model.rowOfId(id), column);
    QVERIFY(!(model.flags(cell) & Qt::ItemIsEditable)); // browsing: nothing editable
    m_browser.current = id;
    action("acEdit")->trigger();
    QCOMPARE(bool(model.flags(cell) & Qt::ItemIsEditable), editable);
    // A locked column must refuse the write and keep its value. Editable columns are only checked
    // by their flag here.
    if (!editable) {
        const QVariant before = cell.data();
        QVERIFY(!model.setData(cell, QVariant(QStringLiteral("7"))));
        QCOMPARE(cell.data(), before);
    }
}

// What the user enters becomes what the column stores: numbers in the user's regional format
// (or plain), empty as null; an entry the column cannot store is refused where it is entered,
// so saving never fails on it.
void TestSeriesEdit::entriesAsTheColumnStoresThem_data() {
    // Each row gives the regional format set while editing, the column, the raw entry, whether
    // setData accepts it, and the value then read from the database.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("entry");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("expected");
    const QVariant null;
    // 32 characters is the longest caption these rows expect to be accepted; one more is refused.
    const QString c32(32, u'x');
    QTest::newRow("integer as text") << "de_DE" << int(Series::VERSION) << QVariant("12") << true
                                     << QVariant(12);
    QTest::newRow("empty integer is null")
        << "de_DE" << int(Series::RESULT_GAUGED) << QVariant("") << true << null;
    QTest::newRow("letters in an integer")
        << "de_DE" << int(Series::VERSION) << QVariant("abc") << false << null;
    QTest::newRow("fraction in an integer")
        << "en_US" << int(Series::RESULT_GAUGED) << QVariant("1.5") << false << null;
    QTest::newRow("German decimal comma")
        << "de_DE" << int(Series::CUSTVAL8) << QVariant("1,5") << true << QVariant(1.5);
    QTest::newRow("English decimal point")
        << "en_US" << int(Series::CUSTVAL9) << QVariant("2.25") << true << QVariant(2.25);
    QTest::newRow("caption of 32 characters")
        << "de_DE" << int(Series::CAPTION1) << QVariant(c32) << true << QVariant(c32);
    QTest::newRow("caption of 33 characters")
        << "de_DE" << int(Series::CAPTION2) << QVariant(c32 + "y") << false
        << QVariant("second"); // as it was
    // 32 umlauts are accepted just like 32 plain letters, so the limit counts characters, not
    // encoded bytes.
    QTest::newRow("umlauts count as characters")
        << "de_DE" << int(Series::CAPTION2) << QVariant(QString(32, u'ä')) << true
        << QVariant(QString(32, u'ä'));
    // 129 characters are refused in a FIELD column, so the new series keeps null there.
    QTest::newRow("field of 129 characters")
        << "de_DE" << int(Series::FIELD8) << QVariant(QString(129, u'f')) << false << null;
}

void TestSeriesEdit::entriesAsTheColumnStoresThem() {
    QFETCH(QString, locale);
    QFETCH(int, column);
    QFETCH(QVariant, entry);
    QFETCH(bool, accepted);
    QFETCH(QVariant, expected);
    // The entry is read in the default locale, which is set for each row and put back after the
    // save.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const int id = m_db.addSeries({{m_db.at(10, 0), 1}});
    m_browser.current = id;
    action("acEdit")->trigger();
    data::SeriesModel& model = m_db.dm().seriesModel();
    // A refused entry still goes on to Save, to show that the refusal leaves nothing that makes
    // saving fail.
    QCOMPARE(model.setData(model.index(model.rowOfId(id), column), entry), accepted);
    action("acSave")->trigger();
    QLocale::setDefault(before);
    QVERIFY(m_prompts.shown.isEmpty()); // saved without a failure
    QVERIFY(browsing());
    QCOMPARE(stored(id).value(column), expected);
}

void TestSeriesEdit::deleteSelectedSeries_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("selected"); // indexes of the four series
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("remaining");
    // Three series of two readings each give the counts 3 and 6 in the question.
    const QString many("Wollen Sie die 3 markierten Messreihen mit zusammen 6 Messwerten "
                       "wirklich löschen?");
    QTest::newRow("three, yes") << int(support::UserPrompts::Answer::Yes) << QList<int>{3, 0, 2}
                                << many << 1;
    // Answering No deletes nothing: all 4 series remain.
    QTest::newRow("three, no") << int(support::UserPrompts::Answer::No) << QList<int>{3, 0, 2}
                               << many << 4;
    // One series is named with its serial number, start and readings.
    QTest::newRow("one, yes") << int(support::UserPrompts::Answer::Yes) << QList<int>{2}
                              << "Wollen Sie die Messreihe %1 (SN 4711, Start %2, Messwerte: 2) "
                                 "wirklich löschen?"
                              << 3;
}

void TestSeriesEdit::deleteSelectedSeries() {
    QFETCH(int, answer);
    QFETCH(QList<int>, selected);
    QFETCH(QString, question);
    QFETCH(int, remaining);
    QList<int> ids;
    // Four series with two readings each; ids keeps the creation order so data rows can pick
    // series by index.
    for (int i = 0; i < 4; ++i)
        ids << m_db.addSeries({{m_db.at(9, i), 1.0 + i}, {m_db.at(9, i, 30), 2.0 + i}});
    m_browser.selected.clear();
    for (const int index : selected)
        m_browser.selected << ids[index];
    m_prompts.answer = support::UserPrompts::Answer(answer);

    action("acDeleteMeasurement")->trigger();
    QCOMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_prompts.shown[0].caption, support::dialogText("Confirm")); // "Bestätigung"
    // For a single series the expected text is filled with its id and the time of its first
    // reading, formatted by support::formatDateTime.
    QCOMPARE(m_prompts.shown[0].text,
             question.contains("%1")
                 ? question.arg(ids[selected[0]])
                       .arg(support::formatDateTime(m_db.at(9, selected[0])))
                 : question);
    QCOMPARE(m_prompts.shown[0].icon, support::UserPrompts::Icon::Question);
    // Counted in both the database and the model; each remaining series still has its two
    // readings.
    QCOMPARE(m_db.count("MEASUREMENT"), remaining);
    QCOMPARE(m_db.dm().seriesModel().rowCount(), remaining);
    QCOMPARE(m_db.count("MEASUREMENTVALUE"), 2 * remaining);
    // ids[1] is in no selection, so it must survive every row.
    QVERIFY(m_db.dm().seriesModel().rowOfId(ids[1]) >= 0);

    // Nothing selected: nothing asked.
    m_browser.selected = {};
    action("acDeleteMeasurement")->trigger();
    // The count stays at the one prompt of the first trigger.
    QCOMPARE(m_prompts.shown.size(), 1);
}

void TestSeriesEdit::deleteValueRow() {
    const int id = m_db.addSeries({{m_db.at(8, 0), 1}, {m_db.at(8, 1), 5.5}});
    data::SeriesModel& model = m_db.dm().seriesModel();
    // A reading is addressed by series id and position; position 2 is the reading with value 5.5.
    m_browser.value = {id, 2};
    action("acDeleteMPoint")->trigger(); // answered No
    QCOMPARE(m_db.count("MEASUREMENTVALUE"), 2);
    QCOMPARE(m_prompts.shown.last().caption, support::dialogText("Confirm"));
    // The question names the reading: value and unit, position, time and series.
    QCOMPARE(m_prompts.shown.last().text,
             QString("Wollen Sie den Messwert %1 % (Pos. 2, %2) der Messreihe %3 wirklich löschen?")
                 .arg(support::formatFloat(5.5), support::formatDateTime(m_db.at(8, 1)))
                 .arg(id));

    m_prompts.answer = support::UserPrompts::Answer::Yes;
    action("acDeleteMPoint")->trigger();
    QCOMPARE(m_db.count("MEASUREMENTVALUE"), 1);
    // With only the value 1 left, AVGPOS and MAXVAL are both expected to be recalculated to 1.
    QCOMPARE(model.row(model.rowOfId(id)).toInt(Series::AVGPOS), 1);
    QCOMPARE(model.row(model.rowOfId(id)).toDouble(Series::MAXVAL), 1.0);

    // A reading no longer stored: nothing is asked.
    const int asked = m_prompts.shown.size();
    action("acDeleteMPoint")->trigger();
    QCOMPARE(m_prompts.shown.size(), asked);

    // The last value row gone: the series leaves the browser.
    m_browser.value = {id, 1};
    action("acDeleteMPoint")->trigger();
    QCOMPARE(model.rowOfId(id), -1);
}

void TestSeriesEdit::pickListsShowNamesAndStoreIds() {
    data::Connection& connection = m_db.dm().connection();
    // Two customers of type 1 and one of type 2. Their ids are chosen so that id order and name
    // order differ.
    connection.execute("insert into CUSTOMER (CUSTOMERID, CUSTOMERNAME, CUSTOMERTYPE) "
                       "values (5, 'Zeller', 1)");
    connection.execute("insert into CUSTOMER (CUSTOMERID, CUSTOMERNAME, CUSTOMERTYPE) "
                       "values (9, 'Abel', 1)");
    connection.execute("insert into CUSTOMER (CUSTOMERID, CUSTOMERNAME, CUSTOMERTYPE) "
                       "values (7, 'Lieferant A', 2)");
    // The customer list is opened after the inserts, so it holds all three rows.
    m_db.dm().customers().open();
    const int id = m_db.addSeries({{m_db.at(8, 0), 1}});
    data::SeriesModel& model = m_db.dm().seriesModel();
    QTableView view;
    view.setModel(&model);
    // The delegate is built on the customer list and set on the CUSTOMERID column only.
    partners::PartnerPickDelegate customers(m_db.dm().customers());
    view.setItemDelegateForColumn(Series::CUSTOMERID, &customers);

    QCOMPARE(customers.nameOf(9), QString("Abel"));
    QCOMPARE(customers.nameOf(7), QString()); // a supplier is no customer
    QCOMPARE(customers.nameOf(QVariant()), QString());

    m_browser.current = id;
    action("acEdit")->trigger();
    const QModelIndex cell = model.index(model.rowOfId(id), Series::CUSTOMERID);
    // In edit mode the view opens the delegate's combo box as the cell's index widget.
    view.edit(cell);
    auto* box = qobject_cast<QComboBox*>(view.indexWidget(cell));
    QVERIFY(box);
    // Only the two type-1 rows are offered, sorted by name. Nothing is preselected because the
    // series has no customer yet.
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QString("Abel")); // by name
    QCOMPARE(box->currentIndex(), -1);
    // Index 1 is the second name in sorted order, which has id 5. setModelData writes that id to
    // the cell, not the name.
    box->setCurrentIndex(1);
    customers.setModelData(box, &model, cell);
    QCOMPARE(cell.data(Qt::EditRole), QVariant(5));
    action("acSave")->trigger();
    QCOMPARE(stored(id).value(Series::CUSTOMERID), QVariant(5));
}

void TestSeriesEdit::captionEditorOpensWithTheTextSelected() {
    const int id = m_db.addSeries({{m_db.at(8, 0), 1}});
    data::SeriesModel& model = m_db.dm().seriesModel();
    QTableView view;
    view.setModel(&model);
    view.show();
    m_browser.current = id;
    action("acEdit")->trigger();
    const QModelIndex caption = model.index(model.rowOfId(id), Series::CAPTION1);
    series::openEditorWithTextSelected(view, caption);
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(caption));
    QVERIFY(editor);
    QCOMPARE(view.currentIndex(), caption);
    // The whole caption is expected to be selected; it is the caption the new series was created
    // with, which holds its id.
    QCOMPARE(editor->selectedText(), QStringLiteral("first %1").arg(id));
}

void TestSeriesEdit::everyActionCommitsAtItsEnd() {
    const int kept = m_db.addSeries({{m_db.at(7, 0), 1}});
    const int deleted = m_db.addSeries({{m_db.at(7, 1), 2}});
    // Commits both new series first, so the actions below start with no transaction open.
    m_db.dm().commit();
    m_browser.current = kept;
    action("acEdit")->trigger();
    setCell(kept, Series::CAPTION1, "saved");
    action("acSave")->trigger();
    m_browser.selected = {kept, deleted};
    // Merging the two selected series is expected to create a new series with a higher id, which
    // the operations report through the browser's focused field.
    action("acMergeMeasurements")->trigger();
    const int merged = m_browser.focused;
    QVERIFY(merged > deleted);
    // Deletes the second original series, while the merged series keeps its readings.
    m_prompts.answer = support::UserPrompts::Answer::Yes;
    m_browser.selected = {deleted};
    action("acDeleteMeasurement")->trigger();
    QVERIFY(!m_db.dm().connection().inTransaction()); // each action committed at its end
    m_db.dm().connection().rollback();                  // so a crash now would lose nothing

    // The operations are detached before the database is reopened, so none of their calls can
    // reach the data module while it is replaced.
    m_operations->setDataModule(nullptr);
    m_db.reopen();
    QCOMPARE(stored(kept).toString(Series::CAPTION1), QString("saved"));
    QVERIFY(m_db.dm().store().refreshSeries(merged));
    QVERIFY(!m_db.dm().store().refreshSeries(deleted));
    QCOMPARE(m_db.count("MEASUREMENTVALUE"), 3); // kept 1, merged 2
}

QTEST_MAIN(TestSeriesEdit)
#include "tst_seriesedit.moc"
