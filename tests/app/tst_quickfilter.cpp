// The quick filter above the series grid: what it lets pass, the grid following it as the user
// types (sorted, expanded series kept, changed and new series joining or leaving), the status
// bar's line, Esc, and the filter kept with the grid layout.
#include "BrowserFixture.h"

#include "app/GridView.h"
#include "app/MeasurementBrowser.h"
#include "app/ProfileFilterHint.h"
#include "app/QuickFilterBar.h"
#include "app/SeriesTreeModel.h"
#include "data/SeriesModel.h"
#include "series/SeriesFilter.h"
#include "support/Language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTreeView>

using data::Series;
using series::SeriesFilter;

namespace {

data::SeriesRow seriesRow(const QString& caption, const QDateTime& start, const QDateTime& end,
                          int manlog) {
    data::SeriesRow row;
    row.setValue(Series::MEASUREMENTID, 1);
    row.setValue(Series::SERIENNUMMER, QStringLiteral("SN-4711"));
    row.setValue(Series::CAPTION1, caption);
    row.setValue(Series::CAPTION3, QStringLiteral("Keller"));
    row.setValue(Series::SORTE, QStringLiteral("Eiche"));
    row.setValue(Series::SENSOR, QStringLiteral("MS1"));
    row.setValue(Series::STARTTIME, start);
    // An invalid end is stored as a null QVariant, so a series without an end carries no ENDTIME
    // value at all.
    row.setValue(Series::ENDTIME, end.isValid() ? QVariant(end) : QVariant());
    row.setValue(Series::MANLOG, manlog);
    return row;
}

SeriesFilter textFilter(const QString& text) {
    SeriesFilter filter;
    filter.text = text;
    return filter;
}

SeriesFilter period(const QDate& from, const QDate& to) {
    SeriesFilter filter;
    filter.from = from;
    filter.to = to;
    return filter;
}

SeriesFilter kind(SeriesFilter::Kind kind) {
    SeriesFilter filter;
    filter.kind = kind;
    return filter;
}

// Reads the CAPTION1 cell of each tree row in display order. The tree column is the master view's
// column index offset by SeriesTreeModel::kFirstColumn.
QStringList captions(const app::MeasurementBrowser& browser) {
    QStringList texts;
    const app::SeriesTreeModel& tree = browser.seriesTree();
    const int column = browser.masterView().indexOf("CAPTION1") + app::SeriesTreeModel::kFirstColumn;
    for (int row = 0; row < tree.rowCount(); ++row)
        texts << tree.displayText(row, column);
    return texts;
}

} // namespace

class TestQuickFilter : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;

private slots:
    // The default locale is fixed to English (United States) so that formatted dates and numbers
    // in the grid and the hint do not depend on the machine running the test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Every row is checked against the same series, which starts 2024-03-14 at 23:00 and ends two
    // days later with a MANLOG of 2. Each helper filter sets a single part, so a row tests that
    // part alone.
    void filterParts_data() {
        QTest::addColumn<SeriesFilter>("filter");
        QTest::addColumn<bool>("accepted");
        const QDate day(2024, 3, 14);
        QTest::newRow("empty") << SeriesFilter() << true;
        QTest::newRow("blanks only") << textFilter("  ") << true;
        // Text matches as a case-insensitive substring of the serial number, captions, material or
        // sensor, or of the customer and supplier names handed to accepts.
        QTest::newRow("serial number, letter case aside") << textFilter("sn-47") << true;
        QTest::newRow("caption") << textFilter("Halle") << true;
        QTest::newRow("third caption") << textFilter("kell") << true;
        QTest::newRow("material") << textFilter("EICHE") << true;
        QTest::newRow("sensor") << textFilter("ms1") << true;
        QTest::newRow("customer's name") << textFilter("Sägewerk") << true;
        QTest::newRow("supplier's name") << textFilter("Holzhof") << true;
        QTest::newRow("text found nowhere") << textFilter("Buche") << false;
        // Periods compare by calendar day with both ends included. A period ending 03-14 still
        // holds a start at 23:00 that day, one starting 03-16 still holds the end, and one
        // starting 03-17 does not.
        QTest::newRow("period holding the series") << period(day, day.addDays(1)) << true;
        QTest::newRow("period ending on its start day") << period(day.addDays(-5), day) << true;
        QTest::newRow("period starting on its end day")
            << period(day.addDays(2), day.addDays(9)) << true;
        QTest::newRow("period before it") << period(day.addDays(-5), day.addDays(-1)) << false;
        QTest::newRow("period after it") << period(day.addDays(3), QDate()) << false;
        QTest::newRow("open start") << period(QDate(), day) << true;
        // The row's MANLOG of 2 passes Kind::Automatic and is refused by Manual and Merged.
        QTest::newRow("automatic") << kind(SeriesFilter::Kind::Automatic) << true;
        QTest::newRow("manual") << kind(SeriesFilter::Kind::Manual) << false;
        QTest::newRow("merged") << kind(SeriesFilter::Kind::Merged) << false;
        // Parts combine with AND: the same text and start day pass together with Automatic but
        // fail once the kind becomes Manual.
        SeriesFilter all = textFilter("eiche");
        all.from = day;
        all.kind = SeriesFilter::Kind::Automatic;
        QTest::newRow("every part") << all << true;
        all.kind = SeriesFilter::Kind::Manual;
        QTest::newRow("every part, one failing") << all << false;
    }
    void filterParts() {
        QFETCH(SeriesFilter, filter);
        QFETCH(bool, accepted);
        const QDateTime start(QDate(2024, 3, 14), QTime(23, 0));
        const data::SeriesRow row = seriesRow("Halle 3", start, start.addDays(2), 2);
        QCOMPARE(filter.accepts(row, "Sägewerk Nord", "Holzhof"), accepted);
        // Besides acceptance, every filter must come back equal after toBytes and fromBytes, which
        // relies on SeriesFilter's operator==.
        QCOMPARE(SeriesFilter::fromBytes(filter.toBytes()), filter);
    }

    // Typing narrows the grid at once; the sort order and expanded series stay; series that
    // change or arrive join or leave it; Esc shows all again.
    void gridFollowsTheFilter() {
        // English is set so the hint text can be matched. German is restored at the end because
        // lineNamesWhatTheProfileHides compares German texts.
        support::setActiveLanguage(support::English);
        BrowserCase testCase(m_sandbox);
        const int oak = testCase.addSeries("S", "Oak hall", {10, 11}, "Eiche");
        testCase.addSeries("S", "Beech cellar", {12}, "Buche", 2);
        const int barn = testCase.addSeries("S", "Oak barn", {13}, "Eiche", 2);
        app::MainWindow& window = testCase.start();
        app::MeasurementBrowser& browser = window.browser();
        app::QuickFilterBar& bar = browser.quickFilter();
        auto* text = bar.findChild<QLineEdit*>("QuickFilterText");
        QVERIFY(text);
        // Oak hall is expanded before filtering so the test can check that its expansion and value
        // table survive the narrowing.
        browser.setExpanded(oak, true);
        // Unfiltered, the grid lists all three series sorted by caption.
        QCOMPARE(captions(browser), (QStringList{"Beech cellar", "Oak barn", "Oak hall"}));

        QTest::keyClicks(text, "eich");
        QCOMPARE(captions(browser), (QStringList{"Oak barn", "Oak hall"}));
        QVERIFY(browser.isExpanded(oak) && browser.valueTable(oak));
        // The current series stays among the rows still listed.
        QVERIFY(browser.seriesTree().rowOfSeries(browser.currentSeriesId()) >= 0);
        auto* hint = window.findChild<app::ProfileFilterHint*>();
        QVERIFY(hint);
        QVERIFY2(hint->text().startsWith("2 of 3 series shown"), qPrintable(hint->text()));
        // The combo index is the Kind value cast to int, so this relies on the combo items
        // following the enum's order; index 0 then clears the kind again.
        bar.findChild<QComboBox*>()->setCurrentIndex(int(SeriesFilter::Kind::Automatic));
        QCOMPARE(captions(browser), (QStringList{"Oak barn"}));
        bar.findChild<QComboBox*>()->setCurrentIndex(0);

        // A series changed elsewhere leaves the list; a new one that matches joins in order.
        data::SeriesRow changed = *testCase.dm().store().refreshSeries(barn);
        changed.setValue(Series::SORTE, QStringLiteral("Buche"));
        testCase.dm().store().updateSeries(barn, changed);
        testCase.dm().seriesModel().refreshSeries({barn});
        QCOMPARE(captions(browser), (QStringList{"Oak hall"}));
        // The new series only reaches the grid after loadNewSeries. Sorted ascending by caption,
        // it lands before Oak hall.
        testCase.addSeries("S", "Oak attic", {9}, "Eiche");
        testCase.dm().seriesModel().loadNewSeries();
        QCOMPARE(captions(browser), (QStringList{"Oak attic", "Oak hall"}));

        // Sorting by another column sorts the listed series.
        browser.tree()->sortByColumn(browser.masterView().indexOf("CAPTION1") +
                                         app::SeriesTreeModel::kFirstColumn,
                                     Qt::DescendingOrder);
        QCOMPARE(captions(browser), (QStringList{"Oak hall", "Oak attic"}));

        text->setFocus();
        QTest::keyClick(text, Qt::Key_Escape);
        QCOMPARE(text->text(), QString());
        // Four rows: the three first series plus Oak attic, with Oak barn back because no text
        // filters it any more.
        QCOMPARE(captions(browser).size(), 4);
        QVERIFY2(!hint->text().contains("shown"), qPrintable(hint->text()));
        // Clearing the filter keeps the expanded series' value table.
        QVERIFY(browser.valueTable(oak));
        support::setActiveLanguage(support::German);
    }

    // With the profile hiding series, the line names both; its link shows all series.
    void lineNamesWhatTheProfileHides() {
        BrowserCase testCase(m_sandbox);
        testCase.addSeries("S", "a", {1});
        testCase.addSeries("S", "b", {2});
        app::MainWindow& window = testCase.start();
        testCase.dm().setCurrentProfile(2); // hides both: their sensor is no climate sensor
        app::MeasurementBrowser& browser = window.browser();
        SeriesFilter filter = textFilter("a");
        browser.quickFilter().setFilter(filter);
        auto* hint = window.findChild<app::ProfileFilterHint*>();
        // The hint counts against all series and names how many the profile hides, even when the
        // text alone matches none.
        QVERIFY2(hint->text().startsWith("0 von 2 Messreihen angezeigt – 2 durch das Profil"),
                 qPrintable(hint->text()));
        // The "all" link lifts the profile, so the text filter alone leaves "a". The hint then
        // offers a "profile" link, and activating it brings the profile back and hides both again.
        emit hint->linkActivated("all");
        QCOMPARE(captions(browser), (QStringList{"a"}));
        QVERIFY2(hint->text().startsWith("1 von 2 Messreihen angezeigt – <a href=\"profile\">"),
                 qPrintable(hint->text()));
        emit hint->linkActivated("profile");
        QCOMPARE(captions(browser), QStringList());
    }

    // The filter is stored with the grid layout on close and in force at the next start.
    void filterKeptWithTheLayout() {
        BrowserCase testCase(m_sandbox);
        testCase.addSeries("S", "kept", {1});
        testCase.addSeries("S", "other", {2});
        // The filter mixes text with a period so that every part has to survive storage.
        SeriesFilter filter = textFilter("kep");
        filter.from = QDate(2024, 1, 1);
        filter.to = QDate(2030, 12, 31);
        {
            app::MainWindow& window = testCase.start();
            window.browser().quickFilter().setFilter(filter);
            testCase.stop();
        }
        app::MainWindow& window = testCase.start();
        app::MeasurementBrowser& browser = window.browser();
        QCOMPARE(browser.quickFilter().filter(), filter);
        // After the restart, the bar's first check box comes back checked along with the restored
        // filter.
        QVERIFY(browser.quickFilter().findChild<QCheckBox*>()->isChecked());
        QCOMPARE(captions(browser), (QStringList{"kept"}));
    }
};

// QTEST_MAIN provides the widget application these slots need for the browser and the quick filter
// bar.
QTEST_MAIN(TestQuickFilter)
#include "tst_quickfilter.moc"
