/*
 * Profile p stands for bit p-1 of a mask, as the masks case and the sensors.ini rows bear out,
 * e.g. 6 has bits 1 and 2 set and gives profile 2. The cases apply a profile to a browser's master
 * and detail grid views, or start a MainWindow through BrowserCase over series and program files
 * they add, and then compare the result. The helpers turn per-column grid state into sorted lists
 * of component names so that whole sets compare with one QCOMPARE.
 */
#include "BrowserFixture.h"

#include "app/GridView.h"
#include "app/IndustryDialog.h"
#include "app/IndustryProfiles.h"
#include "app/MainActions.h"
#include "app/MeasurementBrowser.h"
#include "app/SeriesTreeModel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

// Industry profiles: the column sets of branches.ini, the profile the newest series' sensor
// gives at start-up (sensors.ini), and the industry selection window.
class TestProfiles : public QObject {
    Q_OBJECT

private:
    // One sandbox serves every case; each BrowserCase is built on it.
    TestSandbox m_sandbox;

    // Every industry-dependent column, by component name.
    static QStringList industryColumns() {
        // Eight groups of three columns each, plus BARCODE, make 25 names: value and unit in
        // View3, average in View1; ATRO's unit column is spelt ATROIUNIT.
        QStringList names;
        for (const char* group :
             {"BULK", "ATRO", "HEKTOLITER", "WEIGHT", "VOC", "LUFTDRUCK", "CO2", "TAUPUNKT"}) {
            const QString g = QString::fromLatin1(group);
            names << "cxgrid1DBTableView3" + g
                  << "cxgrid1DBTableView3" + (g == "ATRO" ? QString("ATROIUNIT") : g + "UNIT")
                  << "cxgrid1DBTableView1AVG" + g;
        }
        return names << "cxgrid1DBTableView3BARCODE";
    }

    // The industry columns for which a property of their view holds, sorted.
    static QStringList industryColumnsWhere(const app::MeasurementBrowser& browser,
                                            bool (app::GridView::*property)(int) const) {
        // Names starting with View1 are looked up in the master view, the rest in the detail view;
        // the member pointer picks which per-column property is tested.
        QStringList names;
        for (const QString& name : industryColumns()) {
            const app::GridView& view = name.startsWith("cxgrid1DBTableView1")
                                            ? browser.masterView()
                                            : browser.detailView();
            if ((view.*property)(view.indexOf(name)))
                names << name;
        }
        // Sorted so that the result compares equal to a sorted expected list whatever the column
        // order.
        names.sort();
        return names;
    }
    static QStringList offered(const app::MeasurementBrowser& browser) {
        return industryColumnsWhere(browser, &app::GridView::isOffered);
    }
    static QStringList visible(const app::MeasurementBrowser& browser) {
        return industryColumnsWhere(browser, &app::GridView::isVisible);
    }
    static QStringList columns(const QString& groups) {
        // A group matches its value, unit and AVG columns, e.g. "LUFTDRUCK" gives
        // cxgrid1DBTableView3LUFTDRUCK, cxgrid1DBTableView3LUFTDRUCKUNIT and
        // cxgrid1DBTableView1AVGLUFTDRUCK; ATRO's unit column needs its own check because of its
        // spelling.
        QStringList names;
        for (const QString& name : industryColumns())
            for (const QString& group : groups.split(' ', Qt::SkipEmptyParts))
                if (name.endsWith("View3" + group) || name.endsWith("View1AVG" + group) ||
                    name.endsWith("View3" + group + "UNIT") ||
                    (group == "ATRO" && name.endsWith("ATROIUNIT")))
                    names << name;
        names.sort();
        return names;
    }

    static QStringList listedSensors(const app::MainWindow& window) {
        const app::SeriesTreeModel& tree = window.browser().seriesTree();
        // The SENSOR column is found in the master view and mapped through section() to the column
        // the tree model is read with, one row per listed series.
        const int sensor = window.browser().masterView().indexOf("SENSOR");
        QStringList sensors;
        for (int row = 0; row < tree.rowCount(); ++row)
            sensors << tree.displayText(row, window.browser().masterView().section(sensor));
        // Sorted so that the order of series in the tree does not matter.
        sensors.sort();
        return sensors;
    }

private slots:
    // Without branches.ini every group has its default mask.
    void defaultColumnSets_data() {
        QTest::addColumn<int>("profile");
        QTest::addColumn<QStringList>("expected");
        // Profile 0 and, without branches.ini, profiles 5 and 6 offer no industry column.
        QTest::newRow("none") << 0 << QStringList();
        QTest::newRow("biomass") << 1 << columns("BULK ATRO WEIGHT");
        QTest::newRow("building") << 2 << columns("VOC LUFTDRUCK CO2 TAUPUNKT");
        QTest::newRow("climate") << 3 << columns("VOC LUFTDRUCK CO2 TAUPUNKT");
        // Food is the only profile with BARCODE, so it is appended and the list sorted again.
        QStringList food = columns("HEKTOLITER WEIGHT") << "cxgrid1DBTableView3BARCODE";
        food.sort();
        QTest::newRow("food") << 4 << food;
        QTest::newRow("material") << 5 << QStringList();
        QTest::newRow("paper") << 6 << QStringList();
    }
    void defaultColumnSets() {
        QFETCH(int, profile);
        QFETCH(QStringList, expected);
        // A folder without ini files makes every group fall back to its default mask.
        support::Folders::setProgramDir(m_sandbox.filePath("no-ini-files"));
        QObject owner;
        app::MainActions actions(&owner);
        app::MeasurementBrowser browser(actions);
        // A freshly built browser with the profile applied offers and shows exactly the same
        // columns.
        app::applyProfileColumns(browser.masterView(), browser.detailView(), profile);
        QCOMPARE(offered(browser), expected);
        QCOMPARE(visible(browser), expected);
        support::Folders::setProgramDir(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR));
    }

    // LUFTDRUCK = 16 allows profile 5 for the air pressure values; their unit and average
    // columns keep their visibility but are offered in profiles 2 and 3 only. A profile change
    // never shows a column again.
    void airPressureMaskAndHiddenColumnsStayHidden() {
        BrowserCase testCase(m_sandbox);
        // 16 is bit 4, so the air pressure value column is allowed in profile 5 only.
        testCase.writeProgramFile("branches.ini", "[BRANCHES]\r\nLUFTDRUCK=16\r\n");
        QObject owner;
        app::MainActions actions(&owner);
        app::MeasurementBrowser browser(actions);
        app::applyProfileColumns(browser.masterView(), browser.detailView(), 5);
        // In profile 5 only the value column is offered, yet all three LUFTDRUCK columns are
        // visible.
        QCOMPARE(offered(browser), QStringList{"cxgrid1DBTableView3LUFTDRUCK"});
        QCOMPARE(visible(browser), columns("LUFTDRUCK"));

        // In climate the value column is no longer allowed, the unit and average columns are
        // offered again, and nothing is visible.
        app::applyProfileColumns(browser.masterView(), browser.detailView(), 3);
        QStringList climate = columns("VOC CO2 TAUPUNKT") << "cxgrid1DBTableView1AVGLUFTDRUCK"
                                                          << "cxgrid1DBTableView3LUFTDRUCKUNIT";
        climate.sort();
        QCOMPARE(offered(browser), climate);
        QCOMPARE(visible(browser), QStringList());
    }

    void masks() {
        // 6 = bits 1 and 2 gives 2 and 32 = bit 5 gives 6; 0 has no bit and 256 = bit 8 lies past
        // profile 6, so both give 0.
        QCOMPARE(app::profileOfMask(6), 2);
        QCOMPARE(app::profileOfMask(32), 6);
        QCOMPARE(app::profileOfMask(0), 0);
        QCOMPARE(app::profileOfMask(256), 0);
        // 9 = bits 0 and 3 allows profiles 1 and 4 but not 2; even with every bit set (-1),
        // profiles 0 and 9 are refused.
        QVERIFY(app::maskAllows(9, 4) && app::maskAllows(9, 1) && !app::maskAllows(9, 2));
        QVERIFY(!app::maskAllows(-1, 0) && !app::maskAllows(-1, 9));
    }

    // Start-up: the newest series' sensor gives the profile, its picture and columns, and the
    // browser lists the series of that profile only.
    void startupProfileFromNewestSensor_data() {
        QTest::addColumn<QString>("newest");
        QTest::addColumn<int>("profile");
        QTest::addColumn<QStringList>("listed");
        // HM-KLIMA=4 is bit 2, profile 3, which lists both HM-KLIMA series; HM-NEU has no entry in
        // sensors.ini and is listed with HM-BIO under biomass.
        QTest::newRow("climate sensor") << "HM-KLIMA" << 3 << QStringList{"HM-KLIMA", "HM-KLIMA"};
        QTest::newRow("mask 6: lowest bit") << "HM-BAU" << 2 << QStringList{"HM-BAU"};
        QTest::newRow("unlisted: biomass") << "HM-NEU" << 1 << QStringList{"HM-BIO", "HM-NEU"};
        // HM-NULL's mask 0 gives no profile, so 0 stays and no series is listed.
        QTest::newRow("mask 0: profile kept") << "HM-NULL" << 0 << QStringList();
    }
    void startupProfileFromNewestSensor() {
        QFETCH(QString, newest);
        QFETCH(int, profile);
        QFETCH(QStringList, listed);
        BrowserCase testCase(m_sandbox);
        testCase.writeProgramFile(
            "maintenance/sensors.ini",
            "[sensors]\r\nHM-KLIMA=4\r\nHM-BIO=1\r\nHM-BAU=6\r\nHM-NULL=0\r\n");
        testCase.addSeries("HM-BIO", "a", {10});
        testCase.addSeries("HM-KLIMA", "b", {11});
        // Added last, so this is the newest series start-up reads.
        testCase.addSeries(newest, "c", {12});
        app::MainWindow& window = testCase.start();

        QCOMPARE(testCase.dm().currentProfile(), profile);
        QCOMPARE(listedSensors(window), listed);
        // An empty picture path means no picture is shown; otherwise the shown pixmap must equal
        // the file's image.
        const QString picture = app::industryPicturePath(profile);
        if (picture.isEmpty())
            QVERIFY(window.industryPicture()->pixmap().isNull());
        else
            QCOMPARE(window.industryPicture()->pixmap().toImage(), QPixmap(picture).toImage());
        const app::GridView& master = window.browser().masterView();
        // AVGVOC belongs to the building and climate profiles, AVGBULK to biomass.
        QCOMPARE(master.isVisible(master.indexOf("AVGVOC")), profile == 2 || profile == 3);
        QCOMPARE(master.isVisible(master.indexOf("AVGBULK")), profile == 1);
    }

    // An empty database keeps profile 0: every industry column is hidden and withdrawn.
    void emptyDatabase() {
        BrowserCase testCase(m_sandbox);
        app::MainWindow& window = testCase.start();
        QCOMPARE(testCase.dm().currentProfile(), 0);
        QCOMPARE(offered(window.browser()), QStringList());
        QCOMPARE(visible(window.browser()), QStringList());
        QCOMPARE(window.browser().seriesTree().rowCount(), 0);
        QVERIFY(window.industryPicture()->pixmap().isNull());
        // Without sensors.ini there is no hidebutton entry, so the selection button stays shown.
        QVERIFY(!window.findChild<QToolButton*>("btn_acSelectBranchen")->isHidden());
    }

    void hideButton_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("shown");
        // Only the exact value 1 hides the button; 0 and any other text leave it shown.
        QTest::newRow("1 hides") << QByteArray("1") << false;
        QTest::newRow("0 shows") << QByteArray("0") << true;
        QTest::newRow("other shows") << QByteArray("yes") << true;
    }
    void hideButton() {
        QFETCH(QByteArray, value);
        QFETCH(bool, shown);
        BrowserCase testCase(m_sandbox);
        testCase.writeProgramFile("maintenance/sensors.ini",
                                  "[sensors]\nhidebutton=" + value + "\n");
        testCase.addSeries("HM-BIO", "a", {10});
        app::MainWindow& window = testCase.start();
        QCOMPARE(!window.findChild<QToolButton*>("btn_acSelectBranchen")->isHidden(), shown);
    }

    // The industry selection window: a choice sets the profile, its picture, its columns and
    // the series filter; closing it without a choice gives profile 0 and keeps the picture.
    void selectionWindow_data() {
        QTest::addColumn<QString>("button"); // empty: closed with the close box
        QTest::addColumn<int>("profile");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("biomass chosen") << "branche1" << 1 << QStringList{"HM-BIO"};
        QTest::newRow("closed") << QString() << 0 << QStringList();
    }
    void selectionWindow() {
        QFETCH(QString, button);
        QFETCH(int, profile);
        QFETCH(QStringList, listed);
        BrowserCase testCase(m_sandbox);
        // HM-BAU=2 is bit 1, so the newest series starts the window in profile 2.
        testCase.writeProgramFile("maintenance/sensors.ini", "[sensors]\nHM-BAU=2\n");
        testCase.addSeries("HM-BIO", "a", {10});
        testCase.addSeries("HM-BAU", "b", {11});
        app::MainWindow& window = testCase.start();
        QCOMPARE(testCase.dm().currentProfile(), 2);
        const QImage before = window.industryPicture()->pixmap().toImage();

        // Queued before the trigger, the timer fires from the event loop once the dialog is the
        // active modal widget, then closes it or clicks the named button.
        QTimer::singleShot(0, [button] {
            auto* form = qobject_cast<app::IndustryDialog*>(QApplication::activeModalWidget());
            QVERIFY(form);
            if (button.isEmpty())
                form->close();
            else
                form->findChild<QPushButton*>(button)->click();
        });
        window.action("acSelectBranchen")->trigger();

        // branche1 gives profile 1, which lists only HM-BIO, since HM-BAU's mask allows profile 2
        // alone; closing gives profile 0, which lists nothing.
        QCOMPARE(testCase.dm().currentProfile(), profile);
        QCOMPARE(listedSensors(window), listed);
        const QString picture = app::industryPicturePath(profile);
        // When the profile has no picture, the earlier picture stays.
        QCOMPARE(window.industryPicture()->pixmap().toImage(),
                 picture.isEmpty() ? before : QPixmap(picture).toImage());
        // Profile 2 hid the biomass columns; choosing biomass offers them but shows none.
        QCOMPARE(offered(window.browser()),
                 profile == 1 ? columns("BULK ATRO WEIGHT") : QStringList());
        QCOMPARE(visible(window.browser()), QStringList());
    }

    // The rest of the start-up: columns, focus and actions as the window opens.
    void startupSteps() {
        BrowserCase testCase(m_sandbox);
        // addSeries returns the new series' id, kept to check focus and selection.
        const int first = testCase.addSeries("HM-BIO", "a", {10});
        testCase.addSeries("HM-BIO", "b", {11});
        app::MainWindow& window = testCase.start();
        const app::GridView& master = window.browser().masterView();
        for (const char* name : {"CAPTION4", "CAPTION5", "CAPTION6"})
            QVERIFY(!master.isVisible(master.indexOf(name)));
        QVERIFY(master.isVisible(master.indexOf("SERIENNUMMER")));
        for (const char* name : {"CAPTION1", "CAPTION2", "CAPTION3"})
            QVERIFY(master.isReadOnly(master.indexOf(name)));
        // The first series added is focused and is the only one selected.
        QCOMPARE(window.currentSeriesId(), first);
        QCOMPARE(window.selectedSeriesIds(), QList<int>{first});
        // What acts on the focused series is enabled; merging waits for a second series,
        // deleting a reading for a reading.
        for (const char* name : {"acDeleteMeasurement", "acEdit"})
            QVERIFY(window.action(name)->isEnabled());
        for (const char* name : {"acDeleteMPoint", "acMergeMeasurements"})
            QVERIFY(!window.action(name)->isEnabled());
        // The title names the product and the database in use.
        QVERIFY(window.windowTitle().endsWith(QGuiApplication::applicationDisplayName()));
        QVERIFY(window.windowTitle().contains("DATA.gdb"));
    }
};

QTEST_MAIN(TestProfiles)
#include "tst_profiles.moc"
