/*
 * Tests the chart's data layer against a database file copied into a sandbox. The tests check that
 * the rows of one series come back ordered by POS with their units, that the naming and object
 * columns are read, and that showChart opens a modal window for a chosen series. initTestCase
 * copies the empty database, opens the one shared connection and inserts two series before any
 * test runs. namesTheSeries then writes the naming columns of series 1, and that change stays in
 * the database for the later slots.
 */
#include "TestSandbox.h"
#include "data/Firebird.h"
#include "chart/ChartRows.h"
#include "chart/ui/ChartWindow.h"
#include "chart/ui/ShowChart.h"
#include "support/Folders.h"

#include <QApplication>
#include <QLineSeries>
#include <QValueAxis>
#include <QtTest>

using data::Connection;
using data::Statement;

// The chart's rows come from a real embedded database: one series, by POS, with its units.
class TestChartRows : public QObject {
    Q_OBJECT

private:
    // Holds the copied database file for the whole run; the connection below stays open on it.
    TestSandbox m_sandbox;
    Connection m_connection;
    // Base instant for every stored time; each row is given as an offset in seconds from it.
    const QDateTime m_start{QDate(2024, 6, 1), QTime(9, 30)};

    // Inserts one MEASUREMENT row spanning an hour from m_start. It then inserts one
    // MEASUREMENTVALUE row per tuple of (POS, seconds after m_start, moisture, temperature).
    // Series 1 gets "%" as unit, any other id "g/kg", and everything is committed at the end.
    void addSeries(int id, const QList<std::tuple<int, int, double, double>>& rows) {
        Statement series(m_connection, "insert into MEASUREMENT (MEASUREMENTID, STARTTIME, "
                                       "ENDTIME) values (?, ?, ?)");
        series.setInt(0, id);
        series.setDateTime(1, m_start);
        series.setDateTime(2, m_start.addSecs(3600));
        series.execute();
        // One prepared statement serves every row: each pass rebinds all seven parameters before
        // execute.
        Statement value(m_connection, "insert into MEASUREMENTVALUE (MEASUREMENTID, POS, MDATE, "
                                      "MVAL, MTEMP, UNIT, UNITTEMP) values (?, ?, ?, ?, ?, ?, ?)");
        for (const auto& [pos, seconds, mval, mtemp] : rows) {
            value.setInt(0, id);
            value.setInt(1, pos);
            value.setDateTime(2, m_start.addSecs(seconds));
            value.setDouble(3, mval);
            value.setDouble(4, mtemp);
            value.setString(5, id == 1 ? "%" : "g/kg");
            value.setString(6, "°C");
            value.execute();
        }
        // Commits so that the fetches in the test slots see the inserted rows.
        m_connection.commit();
    }

private slots:
    void initTestCase() {
        const QString path = m_sandbox.filePath("chart.gdb");
        // QFile::copy does not overwrite an existing file, so a left-over target fails this check
        // and stops the test case.
        QVERIFY(QFile::copy(support::Folders::programDir() + "/leer.gdb", path));
        // Gives the owner read and write access to the copy, which the inserts and updates need.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_connection.open(path, "sysdba", "any");
        // Stored out of POS order; the third value was taken before the second.
        addSeries(1, {{3, 60, 11.0, 19.0}, {1, 0, 12.5, 20.0}, {2, 120, 13.25, 21.5}});
        addSeries(2, {{1, 0, 40.0, 5.0}});
    }

    // The series' serial number, caption and material come along and name it; a part the
    // series lacks is left out of the name.
    void namesTheSeries() {
        Statement names(m_connection, "update MEASUREMENT set SERIENNUMMER = '4711', "
                                      "CAPTION1 = 'Halle 3', SORTE = 'Eiche' where MEASUREMENTID = 1");
        names.execute();
        m_connection.commit();
        // Read after the commit, so the fetch sees the three naming columns just set.
        const chart::ChartSeriesData named = chart::fetchChartSeries(m_connection, 1);
        QCOMPARE(named.serialNumber, QString("4711"));
        QCOMPARE(chart::chartSeriesName(named), QString("SN 4711 – Halle 3 – Eiche"));
        // Series 2 has none of the naming columns set, so its name is the empty string.
        QCOMPARE(chart::chartSeriesName(chart::fetchChartSeries(m_connection, 2)), QString());
        chart::ChartSeriesData partly;
        partly.material = "Buche";
        QCOMPARE(chart::chartSeriesName(partly), QString("Buche"));

        // The object of each series asked for, in that order; an unknown id is left out.
        const QList<chart::SeriesObject> objects =
            chart::fetchSeriesObjects(m_connection, {2, 99, 1});
        // Id 99 has no MEASUREMENT row, so two objects come back, for 2 and then 1, in the order
        // asked.
        QCOMPARE(objects.size(), 2);
        QCOMPARE(objects[0].measurementId, 2);
        QVERIFY(objects[0].caption.isEmpty());
        QCOMPARE(objects[1].measurementId, 1);
        QCOMPARE(objects[1].caption, QString("Halle 3"));
        QCOMPARE(objects[1].material, QString("Eiche"));
    }

    void rowsOfOneSeriesByPos() {
        const chart::ChartSeriesData data = chart::fetchChartSeries(m_connection, 1);
        QCOMPARE(data.measurementId, 1);
        QCOMPARE(data.rows.size(), 3);
        QList<int> positions;
        for (const chart::ChartRow& row : data.rows)
            positions << row.pos;
        QCOMPARE(positions, (QList<int>{1, 2, 3}));
        // rows[1] is POS 2, which was inserted last and taken 120 s after the start.
        QCOMPARE(data.rows[1].mdate, m_start.addSecs(120));
        QCOMPARE(data.rows[1].mval, 13.25);
        QCOMPARE(data.rows[1].mtemp, 21.5);
        QCOMPARE(data.rows[1].unit, QString("%"));
        QCOMPARE(data.rows[1].unittemp, QString("°C"));

        // An unknown id gives an empty row list rather than an error.
        QVERIFY(chart::fetchChartSeries(m_connection, 99).rows.isEmpty());
    }

    // showChart blocks in the modal window's event loop, so the checks run from a zero timer once
    // that loop starts. The timer switches the window to the position axis, reads what is drawn
    // and closes the window.
    void chartOfTheSelectedSeries() {
        QString leftTitle;
        qsizetype points = 0;
        double lastX = 0;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<chart::ChartWindow*>(QApplication::activeModalWidget());
            QVERIFY(form);
            form->findChild<QAction*>("acTimeline")->trigger();
            leftTitle = form->moistureAxis()->titleText();
            points = form->moistureSeries()->count();
            // On the position axis the only row of series 2 lies at its POS, so x is 1.
            lastX = form->moistureSeries()->at(points - 1).x();
            form->close();
        });
        QWidget owner;
        // Series 2 is current and the only one selected; the loader reads through the shared
        // connection.
        QVERIFY(chart::showChart(
            &owner, 2, {2}, [this](int id) { return chart::fetchChartSeries(m_connection, id); }));
        // The axis title joins the caption with series 2's unit "g/kg", with no separator between
        // them.
        QCOMPARE(leftTitle, QString("Feuchteg/kg"));
        QCOMPARE(points, 1);
        QCOMPARE(lastX, 1.0);
    }
};

QTEST_MAIN(TestChartRows)
#include "tst_chartrows.moc"
