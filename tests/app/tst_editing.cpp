#include "BrowserFixture.h"
#include "ScriptedPrompts.h"

#include "app/GridView.h"
#include "app/MainActions.h"
#include "app/MeasurementBrowser.h"
#include "app/ProfileFilterHint.h"
#include "app/SeriesTreeModel.h"
#include "app/StartupSequence.h"
#include "data/EditRecovery.h"
#include "support/RegionalFormat.h"
#include "support/RegionalFormat.h"
#include "support/Settings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeView>

using data::Series;

// Ends the program from outside (as a signal does) while a question is open, which closes the
// question the way a Yes/No box closes: with No.
struct EndedDuringQuestion : ScriptedPrompts {
    Answer ask(const QString& caption, const QString& text, Icon icon, bool withCancel) override {
        ScriptedPrompts::ask(caption, text, icon, withCancel);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<app::MainWindow*>(widget);
                window && window->isVisible()) {
                window->endFromOutside();
                window->close();
            }
        return Answer::No;
    }
};

// Editing in the window as a user does it: the cell editors take what the columns store, an
// unsaved edit is never lost silently (closing asks, a signal keeps it for the next start),
// the grid sorts by value, and the actions on series are enabled only when they can act.
class TestEditing : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;

    static QModelIndex cell(app::MainWindow& window, int measurementId, const char* name) {
        const app::GridView& master = window.browser().masterView();
        return window.browser().seriesTree().index(
            window.browser().seriesTree().rowOfSeries(measurementId),
            master.section(master.indexOf(QString::fromLatin1(name))));
    }
    static QLineEdit* openEditor(app::MainWindow& window, const QModelIndex& index) {
        QTreeView* tree = window.browser().tree();
        tree->setCurrentIndex(index);
        tree->edit(index);
        return qobject_cast<QLineEdit*>(tree->indexWidget(index));
    }
    static QVariant storedValue(BrowserCase& testCase, int id, int column) {
        return testCase.dm().store().refreshSeries(id)->value(column);
    }
    static void startEditing(app::MainWindow& window, int id) {
        window.focusSeries(id);
        window.action("acEdit")->trigger();
        QVERIFY(window.dataModule()->seriesModel().isEditing());
    }
    // How a question about an edit names a series of BrowserCase::addSeries: the user sees no
    // ids in the grid, so serial number, caption and start come with it.
    static QString namedInMessages(int id, const QString& caption) {
        return QStringLiteral("%1 (SN 4711, %2, Beginn %3)")
            .arg(QString::number(id), caption,
                 support::formatDateTime(QDateTime(QDate(2024, 3, 1), QTime(8, 0)).addDays(id)));
    }
    static QStringList column(app::MainWindow& window, const char* name) {
        const app::GridView& master = window.browser().masterView();
        QStringList texts;
        for (int row = 0; row < window.browser().seriesTree().rowCount(); ++row)
            texts << window.browser().seriesTree().displayText(
                row, master.section(master.indexOf(QString::fromLatin1(name))));
        return texts;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // Tab runs through every editable cell of the row: nothing the user did not type changes,
    // and the edit saves.
    void tabThroughTheRowAndSave() {
        BrowserCase testCase(m_sandbox);
        const int id = testCase.addSeries("S", "Probe", {10, 12});
        app::MainWindow& window = testCase.start();
        ScriptedPrompts prompts;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        startEditing(window, id);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), "Halle 7");
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        window.action("acSave")->trigger();
        QVERIFY(prompts.messages.isEmpty());
        QVERIFY(!window.dataModule()->seriesModel().isEditing());
        QCOMPARE(storedValue(testCase, id, Series::CAPTION1), QVariant("Halle 7"));
        for (const int untouched : {int(Series::CAPTION2), int(Series::CAPTION3),
                                    int(Series::RESULT_GAUGED), int(Series::VERSION)})
            QVERIFY2(storedValue(testCase, id, untouched).isNull(), Series::names[untouched]);
        testCase.stop();
    }

    // Each editor takes what its column stores: up to 32 characters of a caption, digits of
    // an integer; what it cannot store never reaches the save.
    void editorsTakeWhatTheColumnStores_data() {
        QTest::addColumn<QByteArray>("columnName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        const QString longCaption = QStringLiteral("Buche Kammer 3, Charge 2024-117, Lage oben");
        QTest::newRow("caption cut at 32") << QByteArray("CAPTION2") << longCaption
                                           << QVariant(longCaption.left(32));
        QTest::newRow("version") << QByteArray("VERSION") << "12" << QVariant(12);
        QTest::newRow("letters in a version") << QByteArray("VERSION") << "zwoelf" << QVariant();
        QTest::newRow("result") << QByteArray("RESULT_GAUGED") << "-3" << QVariant(-3);
    }
    void editorsTakeWhatTheColumnStores() {
        QFETCH(QByteArray, columnName);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        BrowserCase testCase(m_sandbox);
        const int id = testCase.addSeries("S", "Probe", {10});
        app::MainWindow& window = testCase.start();
        ScriptedPrompts prompts;
        startEditing(window, id);
        const QModelIndex index = cell(window, id, columnName.constData());
        QLineEdit* editor = openEditor(window, index);
        QVERIFY(editor);
        editor->clear();
        QTest::keyClicks(editor, typed);
        window.action("acSave")->trigger(); // takes the open editor's text
        QVERIFY(prompts.messages.isEmpty());
        const int column = data::SeriesRow::columnIndex(QString::fromLatin1(columnName));
        QCOMPARE(storedValue(testCase, id, column), stored);
        testCase.stop();
    }

    // Closing the window with an unsaved edit asks: Save writes it, Discard drops it, Cancel
    // keeps the window open and the edit going.
    void closingWithAnUnsavedEdit_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("save") << int(support::UserPrompts::Answer::Yes) << true
                              << QVariant("neu");
        QTest::newRow("discard") << int(support::UserPrompts::Answer::No) << true
                                 << QVariant("alt");
        QTest::newRow("cancel") << int(support::UserPrompts::Answer::Cancel) << false
                                << QVariant("alt");
    }
    void closingWithAnUnsavedEdit() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QVariant, stored);
        BrowserCase testCase(m_sandbox);
        const int id = testCase.addSeries("S", "alt", {10});
        app::MainWindow& window = testCase.start();
        ScriptedPrompts prompts;
        startEditing(window, id);
        QLineEdit* editor = openEditor(window, cell(window, id, "CAPTION1"));
        QVERIFY(editor);
        editor->setText("neu"); // typed, not yet committed

        prompts.answers = {support::UserPrompts::Answer(answer)};
        QCOMPARE(window.close(), closed);
        QCOMPARE(prompts.messages.size(), 1);
        // Named as the grid shows it, with the caption being typed.
        QVERIFY2(prompts.messages[0].text.contains(namedInMessages(id, "neu")),
                 qPrintable(prompts.messages[0].text));
        QCOMPARE(window.isVisible(), !closed);
        QCOMPARE(window.dataModule()->seriesModel().isEditing(), !closed);
        QCOMPARE(storedValue(testCase, id, Series::CAPTION1), stored);
        if (!closed)
            window.action("acCancel")->trigger();
        testCase.stop();
    }

    // Ended from outside (logout, shutdown), the program asks nothing and writes nothing: the
    // edit is kept in a file and offered at the next start, where taking it up puts the series
    // back in editing with the user's values, still unsaved.
    void editKeptWhenEndedFromOutside() {
        BrowserCase testCase(m_sandbox);
        const int id = testCase.addSeries("S", "alt", {10});
        const int other = testCase.addSeries("S", "zweite", {11});
        app::MainWindow& window = testCase.start();
        ScriptedPrompts prompts;
        startEditing(window, id);
        QLineEdit* editor = openEditor(window, cell(window, id, "CAPTION3"));
        QVERIFY(editor);
        editor->setText("Kammer 2");
        window.endFromOutside();
        QVERIFY(window.close());
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(storedValue(testCase, id, Series::CAPTION3), QVariant());
        testCase.stop();
        QVERIFY(QFile::exists(app::StartupSequence::editRecoveryFile()));

        // Ended from outside again while the question is open, which closes the question: no
        // one answered, so the edit stays kept for the start after.
        {
            EndedDuringQuestion ending;
            testCase.start();
            QTRY_COMPARE(ending.messages.size(), 1);
            QVERIFY(!testCase.window().isVisible());
            testCase.stop();
        }
        support::setPrompts(&prompts);
        QVERIFY(QFile::exists(app::StartupSequence::editRecoveryFile()));

        prompts.answers = {support::UserPrompts::Answer::Yes};
        app::MainWindow& again = testCase.start();
        QTRY_COMPARE(prompts.messages.size(), 1);
        QVERIFY2(prompts.messages[0].text.contains(namedInMessages(id, "alt")),
                 qPrintable(prompts.messages[0].text));
        data::SeriesModel& model = again.dataModule()->seriesModel();
        QVERIFY(model.isEditing());
        QCOMPARE(again.currentSeriesId(), id);
        QCOMPARE(model.row(model.rowOfId(id)).value(Series::CAPTION3), QVariant("Kammer 2"));
        QCOMPARE(storedValue(testCase, id, Series::CAPTION3), QVariant()); // still unsaved
        QVERIFY(!QFile::exists(app::StartupSequence::editRecoveryFile())); // offered once
        again.action("acSave")->trigger();
        QCOMPARE(storedValue(testCase, id, Series::CAPTION3), QVariant("Kammer 2"));
        QCOMPARE(storedValue(testCase, other, Series::CAPTION1), QVariant("zweite"));
        testCase.stop();
    }

    // Deleting series while an edit is open asks about the edit first; Cancel deletes nothing.
    void deletingWhileEditingAsksAboutTheEditFirst() {
        BrowserCase testCase(m_sandbox);
        const int id = testCase.addSeries("S", "alt", {10});
        const int other = testCase.addSeries("S", "weg", {11});
        app::MainWindow& window = testCase.start();
        ScriptedPrompts prompts;
        startEditing(window, id);
        QVERIFY(window.dataModule()->seriesModel().setData(
            window.dataModule()->seriesModel().index(
                window.dataModule()->seriesModel().rowOfId(id), Series::CAPTION1),
            "neu"));
        window.browser().tree()->selectionModel()->select(
            cell(window, other, "CAPTION1"),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        prompts.answers = {support::UserPrompts::Answer::Cancel};
        window.action("acDeleteMeasurement")->trigger();
        QCOMPARE(prompts.messages.size(), 1); // the edit's question, no deletion question
        QVERIFY(window.dataModule()->seriesModel().isEditing());
        QCOMPARE(storedValue(testCase, id, Series::CAPTION1), QVariant("alt"));
        QVERIFY(testCase.dm().store().refreshSeries(other));
        window.action("acCancel")->trigger();
        testCase.stop();
    }

    // Dates, times and numbers sort by value, texts by the user's collation.
    void sortsByValue() {
        BrowserCase testCase(m_sandbox);
        const QList<int> counts{1, 10, 12, 3, 9};
        for (int i = 0; i < counts.size(); ++i) {
            QList<double> moisture;
            for (int n = 0; n < counts[i]; ++n)
                moisture << 10 + n;
            testCase.addSeries("S", QStringLiteral("Probe %1").arg(i), moisture);
        }
        app::MainWindow& window = testCase.start();
        const app::GridView& master = window.browser().masterView();
        QTreeView* tree = window.browser().tree();
        tree->sortByColumn(master.section(master.indexOf("DBColumn1")), Qt::AscendingOrder);
        QCOMPARE(column(window, "DBColumn1"), (QStringList{"1", "3", "9", "10", "12"}));
        tree->sortByColumn(master.section(master.indexOf("DBColumn1")), Qt::DescendingOrder);
        QCOMPARE(column(window, "DBColumn1"), (QStringList{"12", "10", "9", "3", "1"}));

        // Start times a day apart, a month apart: "02.04." before "03.04." before "02.05.".
        data::SeriesModel& model = window.dataModule()->seriesModel();
        const QDateTime april(QDate(2018, 4, 2), QTime(9, 0));
        const QList<QDateTime> starts{april.addMonths(1), april, april.addDays(1),
                                      april.addMonths(2), april.addYears(1)};
        QList<QDateTime> expected = starts;
        std::sort(expected.begin(), expected.end());
        QList<int> ids;
        {
            data::Operation operation(testCase.dm().connection());
            for (int row = 0; row < model.rowCount(); ++row) {
                data::SeriesRow series = *testCase.dm().store().refreshSeries(
                    model.row(row).toInt(Series::MEASUREMENTID));
                series.setValue(Series::STARTTIME, starts[row]);
                ids << series.toInt(Series::MEASUREMENTID);
                testCase.dm().store().updateSeries(ids.last(), series);
            }
            operation.commit();
        }
        model.refreshSeries(ids);
        tree->sortByColumn(master.section(master.indexOf("STARTTIME")), Qt::AscendingOrder);
        QStringList expectedTexts;
        for (const QDateTime& start : expected)
            expectedTexts << support::formatDateTime(start);
        QCOMPARE(column(window, "STARTTIME"), expectedTexts);
        testCase.stop();
    }

    // The profile in force says how many series it hides and shows them all with one click;
    // a profile the user chose is still in force after a restart.
    void profileSaysWhatItHides() {
        BrowserCase testCase(m_sandbox);
        testCase.writeProgramFile("maintenance/sensors.ini",
                                  "[sensors]\r\nWOOD=1\r\nAIR=4\r\n");
        for (const char* sensor : {"WOOD", "WOOD", "AIR", "AIR", "AIR"})
            testCase.addSeries(sensor, sensor, {10});
        app::MainWindow& window = testCase.start();
        QCOMPARE(window.currentProfile(), 3); // the newest series' sensor
        QCOMPARE(window.browser().seriesTree().rowCount(), 3);
        auto* hint = window.findChild<app::ProfileFilterHint*>();
        QVERIFY(hint);
        QVERIFY2(hint->text().contains("blendet 2 von 5"), qPrintable(hint->text()));
        emit hint->linkActivated("all");
        QCOMPARE(window.browser().seriesTree().rowCount(), 5);
        QVERIFY2(hint->text().contains("Alle 5"), qPrintable(hint->text()));
        emit hint->linkActivated("profile");
        QCOMPARE(window.browser().seriesTree().rowCount(), 3);
        testCase.stop();

        support::Settings::writeInteger("GENERAL", "INDUSTRYPROFILE", 1); // chosen before
        app::MainWindow& again = testCase.start();
        QCOMPARE(again.currentProfile(), 1);
        QCOMPARE(again.browser().seriesTree().rowCount(), 2);
        testCase.stop();
    }

    // On an empty database nothing that needs a series is enabled; with series, the actions
    // follow the current and selected rows.
    void actionsOnlyWhenTheyCanAct() {
        const QStringList onCurrent{"acShowGraph", "acGenerateProtocol", "acPrint",
                                    "acCopyMeasurementToClipboard", "acEdit"};
        {
            BrowserCase testCase(m_sandbox);
            app::MainWindow& window = testCase.start();
            for (const QString& name : onCurrent + QStringList{"acMergeMeasurements",
                                                               "acDeleteMeasurement",
                                                               "acMesswertkopieren"})
                QVERIFY2(!window.action(name)->isEnabled(), qPrintable(name));
            testCase.stop();
        }
        BrowserCase testCase(m_sandbox);
        const int first = testCase.addSeries("S", "a", {10});
        const int second = testCase.addSeries("S", "b", {11});
        app::MainWindow& window = testCase.start();
        QCOMPARE(window.currentSeriesId(), first); // the first row is focused at start
        for (const QString& name : onCurrent + QStringList{"acDeleteMeasurement"})
            QVERIFY2(window.action(name)->isEnabled(), qPrintable(name));
        QVERIFY(!window.action("acMergeMeasurements")->isEnabled()); // needs two
        QVERIFY(!window.action("acMesswertkopieren")->isEnabled());  // no reading current
        window.browser().tree()->selectionModel()->select(
            cell(window, second, "CAPTION1"),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(window.action("acMergeMeasurements")->isEnabled());
        window.browser().tree()->selectionModel()->clear();
        for (const QString& name : onCurrent + QStringList{"acDeleteMeasurement"})
            QVERIFY2(!window.action(name)->isEnabled(), qPrintable(name));
        testCase.stop();
    }
};

QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
