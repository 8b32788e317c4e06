/*
 * Checks that GridLayoutStore writes a grid's column widths, hidden columns and column order to a
 * section of an INI file and puts them back into a freshly built window. Each test builds a first
 * GridWindow in an inner block, lets the store save, and only then builds a second window on the
 * same file and restores. The stored key joins the form's object name and the view's name, so a
 * renamed form or an unusable stored length leaves the designed width of 80.
 */
#include "TestSandbox.h"
#include "support/IniFile.h"
#include "support/ui/GridLayoutStore.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

// A window with one grid, as the main window and the partner window have.
struct GridWindow {
    // Members are built in declaration order: the form must exist before the grid that takes it as
    // parent, and the grid before the StoredHeaderView that takes its horizontal header.
    QWidget form;
    QTableView grid{&form};
    QStandardItemModel model{3, 4};
    support::StoredHeaderView stored{"cxgrid1DBTableView1", grid.horizontalHeader()};

    // Every column starts at 80 pixels; the tests treat 80 as the designed layout that restore
    // must leave alone.
    GridWindow() {
        // The object name becomes the first part of the stored key, as keyOf later shows.
        form.setObjectName("Form1");
        grid.setModel(&model);
        for (int c = 0; c < 4; ++c)
            grid.setColumnWidth(c, 80);
    }
};

class TestGridLayout : public QObject {
    Q_OBJECT

private:
    // Gives each test its own paths for the INI files it writes.
    TestSandbox m_sandbox;

private slots:
    void layoutSurvivesARestart() {
        const QString ini = m_sandbox.filePath("Verholt/QD7.ini");
        {
            // The inner block destroys the first window and its store before the second is built,
            // so the second can only get the layout from the file.
            GridWindow first;
            support::GridLayoutStore storage(&first.form, ini, "MAINFORM");
            storage.addView(&first.stored);
            storage.restore(); // first run: nothing stored, designed layout stays
            QCOMPARE(first.grid.columnWidth(1), 80);
            first.grid.setColumnWidth(1, 217);
            first.grid.setColumnHidden(3, true);
            // Moves logical column 0 to visual position 2; the restored header must report
            // visualIndex(0) == 2.
            first.grid.horizontalHeader()->moveSection(0, 2);
            storage.save();
        }
        GridWindow second;
        support::GridLayoutStore storage(&second.form, ini, "MAINFORM");
        storage.addView(&second.stored);
        storage.restore();
        QCOMPARE(second.grid.columnWidth(1), 217);
        QVERIFY(second.grid.isColumnHidden(3));
        QCOMPARE(second.grid.horizontalHeader()->visualIndex(0), 2);
        QCOMPARE(storage.keyOf(&second.stored), QString("Form1_cxgrid1DBTableView1"));
    }

    // Each row puts an unusable value into the stored length entry: zero, a negative number, or
    // text that is not a number.
    void storedLengthOfZeroOrLessLeavesTheDesignedLayout_data() {
        QTest::addColumn<QString>("length");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-5";
        QTest::newRow("not a number") << "x";
    }
    void storedLengthOfZeroOrLessLeavesTheDesignedLayout() {
        QFETCH(QString, length);
        const QString ini = m_sandbox.filePath("zero.ini");
        {
            GridWindow first;
            support::GridLayoutStore storage(&first.form, ini, "MAINFORM");
            storage.addView(&first.stored);
            first.grid.setColumnWidth(1, 300);
            storage.save();
        }
        // Overwrites the entry named by the view's key plus "length" behind the store's back;
        // restore must then ignore the saved width of 300 and keep 80.
        support::IniFile edit(ini);
        edit.writeString("MAINFORM", "Form1_cxgrid1DBTableView1length", length);
        edit.save();
        GridWindow second;
        support::GridLayoutStore storage(&second.form, ini, "MAINFORM");
        storage.addView(&second.stored);
        storage.restore();
        QCOMPARE(second.grid.columnWidth(1), 80);
    }

    void renamedWindowFindsNoLayout() {
        const QString ini = m_sandbox.filePath("renamed.ini");
        {
            GridWindow first;
            support::GridLayoutStore storage(&first.form, ini, "MAINFORM");
            storage.addView(&first.stored);
            first.grid.setColumnWidth(1, 300);
            storage.save();
        }
        GridWindow second;
        // Renaming before the store is built changes the key to Form2_cxgrid1DBTableView1, which
        // the file does not hold.
        second.form.setObjectName("Form2");
        support::GridLayoutStore storage(&second.form, ini, "MAINFORM");
        storage.addView(&second.stored);
        storage.restore();
        QCOMPARE(second.grid.columnWidth(1), 80);
    }
};

QTEST_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
