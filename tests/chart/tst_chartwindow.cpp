/*
 * Drives ChartWindow and its helpers as a GUI test. It covers titles, tools and translation, axis
 * ranges and the switch between time and position axes, and zoom by button, mouse and wheel. It
 * also covers decorations that depend on the points in view, export and printing, curve breaks,
 * the drying forecast for one series and over an object's visits, and the showChart entry point.
 * Series come from in-memory loaders in the anonymous namespace, and CountingLoader records the
 * ids a window reads. RecordingPrompts is installed as the global prompts for the whole run: it
 * answers save dialogs with savePath and collects messages. cleanup restores, after each test, the
 * locale that was the default when the test object was built.
 */
#include "PdfText.h"
#include "TestSandbox.h"
#include "app/MainWindow.h"
#include "chart/ui/ChartExport.h"
#include "chart/ui/ChartView.h"
#include "chart/ui/ChartWindow.h"
#include "chart/ui/CurveLine.h"
#include "chart/ui/ForecastOverlay.h"
#include "chart/ui/ObjectForecast.h"
#include "chart/ui/ShowChart.h"
#include "chart/ui/ValueLabels.h"
#include "support/Error.h"
#include "support/Language.h"
#include "support/Settings.h"
#include "support/UserPrompts.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImageReader>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPrinter>
#include <QToolBar>
#include <QValueAxis>
#include <QtTest>

using chart::ChartSeriesData;
using chart::ValueRange;
using chart::ChartWindow;

namespace {

// Answers file choices with a prepared path and records messages.
class RecordingPrompts : public support::UserPrompts {
public:
    // Returned for every save question; it stays empty until a test sets it.
    QString savePath;
    QStringList messages;
    void message(const QString&, const QString& text, Icon) override { messages << text; }
    // Every question is answered No.
    Answer ask(const QString&, const QString&, Icon, bool) override { return Answer::No; }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override {
        return savePath;
    }
};

// Base instant of every row built in this file.
const QDateTime kStart(QDate(2024, 3, 5), QTime(8, 0));

// A series of `count` rows one minute apart with the given values.
ChartSeriesData chartSeries(int id, int count, const std::function<double(int)>& moisture,
                           const std::function<double(int)>& temperature) {
    ChartSeriesData data{id, {}};
    // POS starts at 1 and rows are 60 s apart; the callbacks get the row index from 0.
    for (int i = 0; i < count; ++i)
        data.rows.append({kStart.addSecs(60 * i), i + 1, moisture(i), "%", temperature(i), "°C"});
    return data;
}

// Moisture rises by 1 from 10 to 49 over 40 rows; temperature cycles through 15..21 every 7 rows.
ChartSeriesData wideSeries(int id) {
    return chartSeries(
        id, 40, [](int i) { return 10.0 + i; }, [](int i) { return 15.0 + i % 7; });
}

// A loader that counts its calls and remembers the ids asked for.
struct CountingLoader {
    std::function<ChartSeriesData(int)> make;
    QList<int> asked;
    // The lambda captures this, so the CountingLoader must outlive every window that uses the
    // loader.
    chart::ChartRowsLoader loader() {
        return [this](int id) {
            asked << id;
            return make(id);
        };
    }
};

// Shows the window and waits for its start-up zoom.
bool showSettled(ChartWindow& form) {
    form.show();
    // The start-up zoom runs off Timer1, so the window has settled once that timer is inactive.
    return QTest::qWaitForWindowExposed(&form) &&
           QTest::qWaitFor([&form] { return !form.findChild<QTimer*>("Timer1")->isActive(); });
}

// A screed drying towards 1.5 % with τ = 10 days, read once a day for three weeks.
ChartSeriesData dryingScreed(int id) {
    // After the id and rows come the serial number, caption and material that name the series.
    ChartSeriesData data{id, {}, "4711", "Bad", "Zementestrich"};
    for (int day = 0; day < 21; ++day)
        data.rows.append(
            {kStart.addDays(day), day + 1, 1.5 + 4 * std::exp(-day / 10.0), "%", 18.0, "°C"});
    return data;
}

// Visits to one screed drying as 1.5 + 4·exp(−t/10): series `id` is read on day 2.5·(id − 1),
// six readings over twenty minutes. Series 9 is of another material, 10 and 11 have no caption.
ChartSeriesData screedVisit(int id) {
    // A caption of one space counts as blank.
    ChartSeriesData data{id, {}, "4711", id >= 10 ? " " : "Bad",
                         id == 9 ? "Anhydritestrich" : "Zementestrich"};
    for (int i = 0; i < 6; ++i) {
        // t is in days: 4 minutes per reading are 4/(24·60) of a day, and series 8 starts on day
        // 17.5.
        const double t = (id - 1) * 2.5 + i * 4 / (24 * 60.0);
        data.rows.append({kStart.addSecs(qint64(t * 86400)), i + 1,
                          1.5 + 4 * std::exp(-t / 10.0), "%", 18.0, "°C"});
    }
    return data;
}

// Builds the object list from screedVisit's caption and material without keeping its rows.
QList<chart::SeriesObject> screedObjects(const QList<int>& ids) {
    QList<chart::SeriesObject> objects;
    for (const int id : ids) {
        const ChartSeriesData data = screedVisit(id);
        objects.append({id, data.caption, data.material});
    }
    return objects;
}

// A series counts as shown only if it has a legend marker and the first one is visible.
bool legendShows(const QChart* chart, QLineSeries* series) {
    const QList<QLegendMarker*> markers = chart->legend()->markers(series);
    return !markers.isEmpty() && markers.first()->isVisible();
}

double span(const QAbstractAxis* axis) {
    return ChartWindow::axisRange(axis).span();
}

// The tolerance is 1e-9 relative to the expected value and at least 1e-9, so it grows with
// millisecond timestamps.
bool sameRange(const ValueRange& actual, const ValueRange& expected) {
    const auto close = [](double a, double b) {
        return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
    };
    return close(actual.min, expected.min) && close(actual.max, expected.max);
}

QString rangeText(const ValueRange& range) {
    return QStringLiteral("%1..%2").arg(range.min, 0, 'f', 3).arg(range.max, 0, 'f', 3);
}

// The positions of the readings inside the horizontal axis' range.
QList<int> readingsInView(const ChartWindow& form) {
    const ValueRange x = ChartWindow::axisRange(form.horizontalAxis());
    const bool time = form.horizontalAxis()->objectName() == QLatin1String("BottomAxisTime");
    QList<int> shown;
    for (const chart::ChartRow& row : form.data().rows) {
        const double at = time ? double(row.mdate.toMSecsSinceEpoch()) : double(row.pos);
        if (at >= x.min && at <= x.max)
            shown << row.pos;
    }
    return shown;
}

} // namespace

class TestChartWindow : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;
    RecordingPrompts m_prompts;
    // A default QLocale takes the default at construction; cleanup sets it back after each test.
    const QLocale m_locale;

private slots:
    void initTestCase() { support::setPrompts(&m_prompts); }
    void cleanupTestCase() { support::setPrompts(nullptr); }
    void cleanup() { QLocale::setDefault(m_locale); }

    void opensWithTitlesToolsAndStartStates() {
        CountingLoader rows{wideSeries, {}};
        // The constructor does not call the loader: the id stays 0 until loadTime fetches the
        // series.
        ChartWindow form(rows.loader(), 42, nullptr);
        QCOMPARE(form.measurementId(), 0);
        form.loadTime();
        QCOMPARE(form.measurementId(), 42);
        QCOMPARE(rows.asked, QList<int>{42});

        QCOMPARE(form.windowTitle(), QString("Auswertung"));
        // Without serial number, caption or material the chart title is just the window title.
        QCOMPARE(form.chart()->title(), form.windowTitle());
        QCOMPARE(form.moistureSeries()->name(), QString("Feuchte"));
        QCOMPARE(form.temperatureSeries()->name(), QString("Temperatur"));
        QCOMPARE(form.moistureSeries()->color(), QColor(Qt::blue));
        QCOMPARE(form.moistureAxis()->titleText(), QString("Feuchte%"));
        QCOMPARE(form.temperatureAxis()->titleText(), QString("Temperatur°C"));
        QCOMPARE(form.chart()->legend()->alignment(), Qt::AlignBottom);
        QCOMPARE(form.horizontalAxis()->labelsAngle(), 45);

        QStringList captions;
        for (QAction* action : form.toolBar()->actions())
            captions << action->text();
        // The toolbar's actions are expected in exactly this order.
        QCOMPARE(captions, (QStringList{"Schließen", "Drucken", "Export", "Diagrammwerte", "Punkte",
                                        "Zeitachse", "Zoom +", "Zoom -"}));
        const auto tool = [&form](const char* name) { return form.findChild<QAction*>(name); };
        QCOMPARE(tool("acPrint")->toolTip(), QString("Druckt dieses Diagramm"));
        QVERIFY(!tool("acValues")->isChecked());
        QVERIFY(tool("acMarks")->isChecked());
        QVERIFY(tool("acTimeline")->isChecked());

        // Labels hidden, markers shown; the buttons switch both.
        QVERIFY(!form.valueLabelsShown());
        QVERIFY(form.markersShown());
        // A non-null light marker is how markers are drawn; switching them off clears it.
        QVERIFY(!form.moistureSeries()->lightMarker().isNull());
        tool("acValues")->trigger();
        QVERIFY(form.valueLabelsShown());
        tool("acMarks")->trigger();
        QVERIFY(!form.markersShown());
        QVERIFY(form.moistureSeries()->lightMarker().isNull());
        QVERIFY(form.temperatureSeries()->lightMarker().isNull());
    }

    // The chart's title names the series after the window's title, in every language.
    void chartTitleNamesTheSeries() {
        ChartWindow form(
            [](int id) {
                ChartSeriesData data = wideSeries(id);
                data.serialNumber = "4711";
                data.caption = "Halle 3";
                data.material = "Eiche";
                return data;
            },
            7);
        form.loadTime();
        QCOMPARE(form.windowTitle(), QString("Auswertung"));
        QCOMPARE(form.chart()->title(), QString("Auswertung – SN 4711 – Halle 3 – Eiche"));
        support::setActiveLanguage(support::English);
        // Delivers the posted language-change events so the texts are updated before they are
        // read.
        QCoreApplication::sendPostedEvents();
        const QString english = form.chart()->title();
        // German is restored before the comparison, so a failing check does not leave English for
        // later tests.
        support::setActiveLanguage(support::German);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(english, QString("Analysis – SN 4711 – Halle 3 – Eiche"));
    }

    void textsFollowTheInterfaceLanguage() {
        ChartWindow form(wideSeries, 1);
        form.loadTime();
        support::setActiveLanguage(support::English);
        QCoreApplication::sendPostedEvents();
        const QString title = form.windowTitle();
        const QString close = form.findChild<QAction*>("acClose")->text();
        const QString hint = form.findChild<QAction*>("acTimeline")->toolTip();
        const QString axis = form.moistureAxis()->titleText();
        const QString legend = form.temperatureSeries()->name();
        support::setActiveLanguage(support::German);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(title, QString("Analysis"));
        QCOMPARE(close, QString("Close"));
        QCOMPARE(hint, QString("X-Axis as Timeline / Sequence"));
        QCOMPARE(axis, QString("Moisture%"));
        QCOMPARE(legend, QString("Temperature"));
        QCOMPARE(form.windowTitle(), QString("Auswertung"));
    }

    void flatSeriesGetAxesOfAtLeastFiveUnits_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<ValueRange>("moisture");
        QTest::addColumn<ValueRange>("temperature");
        // One value row: both axes are fixed around it.
        QTest::newRow("single value") << 1 << ValueRange{10.0, 15.0} << ValueRange{17.5, 22.5};
        // Moisture rises by 1 per row over 40 rows (automatic, with a margin of a twentieth of
        // the span), temperature stays flat.
        QTest::newRow("flat temperature")
            << 40 << ValueRange{10.55, 53.45} << ValueRange{17.5, 22.5};
    }
    void flatSeriesGetAxesOfAtLeastFiveUnits() {
        QFETCH(int, count);
        QFETCH(ValueRange, moisture);
        QFETCH(ValueRange, temperature);
        ChartWindow form(
            [count](int id) {
                return chartSeries(
                    id, count, [](int i) { return 12.5 + i; }, [](int) { return 20.0; });
            },
            5);
        form.loadTime();
        QVERIFY2(sameRange(ChartWindow::axisRange(form.moistureAxis()), moisture),
                 qPrintable(rangeText(ChartWindow::axisRange(form.moistureAxis()))));
        // The fixed temperature range compares exactly, while the moisture range needs the
        // tolerance.
        QCOMPARE(ChartWindow::axisRange(form.temperatureAxis()), temperature);
        QCOMPARE(form.moistureSeries()->count(), count);
        QVERIFY(span(form.horizontalAxis()) > 0);
    }

    void timelineSwitchRedrawsTheSameSeries() {
        CountingLoader rows{wideSeries, {}};
        ChartWindow form(rows.loader(), 9);
        form.loadTime();
        auto* timeline = form.findChild<QAction*>("acTimeline");
        const auto* time = qobject_cast<QCategoryAxis*>(form.horizontalAxis());
        QVERIFY(time);
        // The readings and a margin of a twentieth of their span on either side.
        QCOMPARE(ChartWindow::axisRange(time),
                 (ValueRange{double(kStart.addSecs(-117).toMSecsSinceEpoch()),
                             double(kStart.addSecs(60 * 39 + 117).toMSecsSinceEpoch())}));

        timeline->trigger(); // up: position axis
        const auto* position = qobject_cast<QValueAxis*>(form.horizontalAxis());
        QVERIFY(position && !qobject_cast<const QCategoryAxis*>(position));
        // Positions 1..40 have a span of 39, and the margin of 1.95 gives −0.95..41.95.
        QVERIFY2(sameRange(ChartWindow::axisRange(position), ValueRange{-0.95, 41.95}),
                 qPrintable(rangeText(ChartWindow::axisRange(position))));
        QCOMPARE(form.moistureSeries()->at(0), QPointF(1, 10));
        QCOMPARE(form.temperatureSeries()->count(), 40);
        // The time axis is taken off, so the chart holds one horizontal axis after the switch.
        QCOMPARE(form.chart()->axes(Qt::Horizontal).size(), 1);
        QCOMPARE(form.measurementId(), 9);

        timeline->trigger(); // down: time axis again
        QVERIFY(qobject_cast<QCategoryAxis*>(form.horizontalAxis()));
        QCOMPARE(form.moistureSeries()->at(0), QPointF(kStart.toMSecsSinceEpoch(), 10));
        QCOMPARE(form.measurementId(), 9);
        // Back on time, the series is attached to the new horizontal axis and the moisture axis.
        QCOMPARE(form.moistureSeries()->attachedAxes().size(), 2);
        // The series was fetched once; the switches redraw it.
        QCOMPARE(rows.asked, QList<int>{9});
    }

    void zoomButtonsAndStartupZoom() {
        ChartWindow form(wideSeries, 1);
        form.loadTime();
        form.findChild<QAction*>("acTimeline")->trigger(); // exact spans on the position axis
        const double x = span(form.horizontalAxis());
        const double left = span(form.moistureAxis());
        const double right = span(form.temperatureAxis());

        QVERIFY(showSettled(form));
        // The start-up pair, out then in, leaves every span 1.000008 times what loadTime set.
        QVERIFY(qFuzzyCompare(span(form.horizontalAxis()) / x, 1.000008));
        QVERIFY(qFuzzyCompare(span(form.moistureAxis()) / left, 1.000008));
        QVERIFY(qFuzzyCompare(span(form.temperatureAxis()) / right, 1.000008));
        // The start-up zoom does not count as a zoom by the user.
        QVERIFY(!form.isZoomed());

        const ValueRange before = ChartWindow::axisRange(form.moistureAxis());
        form.findChild<QAction*>("acZoomIn")->trigger();
        QVERIFY(form.isZoomed());
        const ValueRange after = ChartWindow::axisRange(form.moistureAxis());
        QVERIFY(qFuzzyCompare(after.span() / before.span(), 0.6));
        // The minimum and maximum keep their sum, so the middle stays where it was.
        QVERIFY(qFuzzyCompare(after.min + after.max, before.min + before.max));
        form.findChild<QAction*>("acZoomOut")->trigger();
        // In then out multiplies the span by 0.6 × 1.66668, about 1.000008.
        QVERIFY(qFuzzyCompare(span(form.moistureAxis()) / before.span(), 0.6 * 1.66668));

        form.resetZoom();
        // resetZoom goes back exactly to the settled start-up range.
        QCOMPARE(ChartWindow::axisRange(form.moistureAxis()), before);
        QVERIFY(!form.isZoomed());
    }

    void mouseZoomAndReset() {
        ChartWindow form(wideSeries, 1);
        form.loadPos();
        QVERIFY(showSettled(form));
        const ValueRange home = ChartWindow::axisRange(form.horizontalAxis());

        QWidget* viewport = form.view()->viewport();
        const QRectF plot = form.chart()->plotArea();
        // The drag spans 120 × 80 scene units around the plot's centre.
        const QPoint from = form.view()->mapFromScene(plot.center() - QPointF(60, 40));
        const QPoint to = form.view()->mapFromScene(plot.center() + QPointF(60, 40));
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        QVERIFY(form.isZoomed());
        QVERIFY(span(form.horizontalAxis()) < home.span() * 0.9);

        // A right click undoes the zoom.
        QTest::mouseClick(viewport, Qt::RightButton, {}, to);
        QVERIFY(!form.isZoomed());
        QCOMPARE(ChartWindow::axisRange(form.horizontalAxis()), home);

        // One wheel notch of 120 zooms like the button: the span becomes 0.6 of the home span.
        QWheelEvent wheel(QPointF(viewport->rect().center()),
                          viewport->mapToGlobal(QPointF(viewport->rect().center())), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QVERIFY(qFuzzyCompare(span(form.horizontalAxis()) / home.span(), 0.6));
    }

    void markersAndLabelsOnlyWhileFewPointsAreInView() {
        // Three times the number of points that may be decorated.
        const int count = int(ChartWindow::kMaxDecoratedPoints) * 3;
        ChartWindow form(
            [count](int id) {
                return chartSeries(
                    id, count, [](int i) { return i % 50; }, [](int i) { return i % 9; });
            },
            1);
        form.loadPos();
        form.findChild<QAction*>("acValues")->trigger();
        // With every point in view there are too many, so markers and labels stay off even with
        // the values button on.
        QVERIFY(!form.markersShown());
        QVERIFY(!form.valueLabelsShown());
        for (int i = 0; i < 3; ++i)
            form.zoomChart(120); // 22 % of the points in view
        QVERIFY(form.markersShown());
        QVERIFY(form.valueLabelsShown());
        form.resetZoom();
        // Reset brings all points back into view, and the markers go off again.
        QVERIFY(!form.markersShown());
    }

    void exportWritesValidFiles() {
        ChartWindow form(wideSeries, 1);
        form.loadTime();
        QVERIFY(showSettled(form));
        QTemporaryDir dir;

        const QString png = dir.filePath("chart.png");
        chart::exportChart(*form.view(), form.data(), chart::ChartExportFormat::Png, png);
        QImageReader reader(png);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage image = reader.read();
        // The PNG has the pixel size of the view.
        QCOMPARE(image.size(), form.view()->size());
        // Something other than the white background was drawn: the blue moisture curve.
        bool blue = false;
        for (int y = 0; y < image.height() && !blue; ++y)
            for (int x = 0; x < image.width() && !blue; ++x)
                blue = image.pixelColor(x, y) == QColor(Qt::blue);
        QVERIFY(blue);

        const QString svg = dir.filePath("chart.svg");
        chart::exportChart(*form.view(), form.data(), chart::ChartExportFormat::Svg, svg);
        QFile svgFile(svg);
        QVERIFY(svgFile.open(QIODevice::ReadOnly));
        QVERIFY(svgFile.readAll().contains("<svg"));

        // Through the dialog: the file name comes from the prompts, the suffix is added.
        chart::ChartExportDialog dialog(*form.view(), form.data(), &form);
        dialog.selectFormat(chart::ChartExportFormat::Pdf);
        m_prompts.savePath = dir.filePath("chart");
        // exportSelected asks the prompts for a path, and "chart" without a suffix is written as
        // chart.pdf.
        QVERIFY(dialog.exportSelected());
        QFile pdf(dir.filePath("chart.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        QVERIFY(bytes.contains("/Type /Page"));

        dialog.selectFormat(chart::ChartExportFormat::Csv);
        m_prompts.savePath = dir.filePath("data.csv");
        QVERIFY(dialog.exportSelected());
        QFile csv(m_prompts.savePath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // A header and 40 rows, each ended by CRLF, make 41 newlines.
        QCOMPARE(csv.readAll().count('\n'), 41);

        // An unwritable destination is reported, not passed over.
        m_prompts.messages.clear();
        // The directory does not exist, so the write fails and one message is recorded.
        m_prompts.savePath = dir.filePath("missing/chart.png");
        dialog.selectFormat(chart::ChartExportFormat::Png);
        QVERIFY(!dialog.exportSelected());
        QCOMPARE(m_prompts.messages.size(), 1);
    }

    void timeAxisLabelsFitTheVisibleSpan() {
        QLocale::setDefault(QLocale("de_DE"));
        // Seven readings 20 seconds apart.
        ChartWindow form(
            [](int id) {
                ChartSeriesData data{id, {}};
                for (int i = 0; i < 7; ++i)
                    data.rows.append({kStart.addSecs(20 * i), i + 1, 12.0 + i, "%", 20.0, "°C"});
                return data;
            },
            1);
        form.loadTime();
        QVERIFY(showSettled(form));
        auto* time = qobject_cast<QCategoryAxis*>(form.horizontalAxis());
        QVERIFY(time);
        // Every label shows its instant in the format.
        const auto labelsRead = [time](const QString& format) {
            const QStringList labels = time->categoriesLabels();
            for (const QString& label : labels) {
                const auto at = QDateTime::fromMSecsSinceEpoch(qint64(time->endValue(label)));
                if (label != QLocale().toString(at, format))
                    return false;
            }
            return !labels.isEmpty();
        };
        // Fails if any visible text item on the scene is cut off with "..." or "…".
        const auto labelsAreWhole = [&form] {
            for (QGraphicsItem* item : form.chart()->scene()->items()) {
                const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                if (text && text->isVisible() &&
                    (text->toPlainText().endsWith("...") || text->toPlainText().endsWith(u'…')))
                    return false;
            }
            return true;
        };
        QVERIFY(labelsRead("HH:mm:ss"));
        QVERIFY(labelsAreWhole());

        // Zooming out widens the span: 2.2 minutes × 1.66668^11 is about 10 hours of one day,
        // × 1.66668^13 about 28 hours, × 1.66668^19 about 25 days.
        const auto zoomOut = [&form](int times) {
            for (int i = 0; i < times; ++i)
                form.zoomChart(66.666);
        };
        zoomOut(11);
        QVERIFY(labelsRead("HH:mm"));
        zoomOut(2);
        QVERIFY(labelsRead("dd.MM.yy HH:mm"));
        // Lets the scene lay the labels out again before checking that none is cut off.
        QCoreApplication::processEvents();
        QVERIFY(labelsAreWhole());
        zoomOut(6);
        QVERIFY(labelsRead("dd.MM.yy"));
    }

    void curveBreaksWhereTheReadingsPause() {
        // A merged series: ten readings a minute apart, and ten more a day later.
        ChartWindow form(
            [](int id) {
                ChartSeriesData data{id, {}};
                for (int i = 0; i < 20; ++i)
                    data.rows.append({kStart.addSecs(60 * i + (i >= 10 ? 86400 : 0)), i + 1,
                                      10.0 + i, "%", 20.0 + i % 3, "°C"});
                return data;
            },
            1);
        form.loadTime();
        QVERIFY(showSettled(form));
        // The moisture line is drawn as one QLineSeries per piece between pauses.
        const QList<QLineSeries*>& pieces = form.moistureLine().pieces();
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces[0]->count(), 10);
        QCOMPARE(pieces[1]->count(), 10);
        // The second piece starts at the eleventh reading: ten minutes and a day after the start.
        QCOMPARE(pieces[1]->at(0).x(), double(kStart.addSecs(86400 + 600).toMSecsSinceEpoch()));
        QCOMPARE(pieces[0]->pen().color(), QColor(Qt::blue));
        // The curve's own series keeps every point for markers and labels but draws no line;
        // the legend still names two curves.
        QCOMPARE(form.moistureSeries()->count(), 20);
        QCOMPARE(form.moistureSeries()->pen().style(), Qt::NoPen);
        QCOMPARE(form.moistureSeries()->color(), QColor(Qt::blue));
        // Three more series hold the drying forecast and the means of an object's visits,
        // hidden from the legend while empty.
        QCOMPARE(form.chart()->series().size(), 9);
        int legendEntries = 0;
        for (QLegendMarker* marker : form.chart()->legend()->markers())
            legendEntries += marker->isVisible();
        QCOMPARE(legendEntries, 2);

        // On the position axis the readings follow one another: one line again.
        form.findChild<QAction*>("acTimeline")->trigger();
        QVERIFY(form.moistureLine().pieces().isEmpty());
        QCOMPARE(form.moistureSeries()->pen().style(), Qt::SolidLine);
        // On the position axis there are no pieces: the two curves and the three further series
        // make five.
        QCOMPARE(form.chart()->series().size(), 5);
        form.findChild<QAction*>("acTimeline")->trigger();
        QCOMPARE(form.moistureLine().pieces().size(), 2);
        // Pieces made again after switching back are attached to both axes.
        QCOMPARE(form.moistureLine().pieces()[0]->attachedAxes().size(), 2);
    }

    void dryingForecastStatesItsResultOnTheChart() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ChartWindow form(dryingScreed, 1);
        form.loadTime();
        QVERIFY(showSettled(form));
        // The target comes from the site's defaults for the material; nothing shows until asked.
        QCOMPARE(form.targetBox()->value(), 2.0);
        QCOMPARE(form.targetBox()->suffix(), QString(" %"));
        // Nothing is shown yet because the forecast box is not checked.
        QVERIFY(form.forecast().text().isEmpty());
        QVERIFY(!form.forecast().extent());
        const double lastReading = double(kStart.addDays(20).toMSecsSinceEpoch());
        const double hour = 3600 * 1000.0;
        // The readings and their margin, a twentieth of their 20 days.
        const double readingsEnd = ChartWindow::axisRange(form.horizontalAxis()).max;
        // 20 days with a margin of a twentieth is one more day, so the axis ends before the last
        // reading plus 25 hours.
        QVERIFY(readingsEnd < lastReading + 25 * hour);

        // 1.5 + 4·exp(−t/10) = 2 at t = 10·ln 8 = 20.8 days: the day after the last reading.
        form.forecastBox()->setChecked(true);
        // 10 · ln 8 ≈ 20.79 days after the start, at the minute the text shows.
        const QDateTime reached = kStart.addSecs(qint64(10 * std::log(8.0) * 86400));
        const QString expected =
            QString("Ziel 2,0 % voraussichtlich am %1 (± ").arg(reached.toString("dd.MM.yy HH:mm"));
        QVERIFY2(form.forecast().text().startsWith(expected), qPrintable(form.forecast().text()));
        // The chart takes in the curve up to the forecast and the target line.
        QVERIFY(ChartWindow::axisRange(form.horizontalAxis()).max > readingsEnd + 12 * hour);
        QVERIFY(ChartWindow::axisRange(form.moistureAxis()).min <= 2.0);
        auto* curve = form.chart()->findChild<QLineSeries*>("ForecastCurve");
        QVERIFY(curve && curve->count() > 2);
        QCOMPARE(curve->name(), QString("Prognose, exponentiell"));
        // Drawn on the chart, the result is part of an exported picture.
        const QString pdf = m_sandbox.filePath("forecast.pdf");
        chart::exportChart(*form.view(), form.data(), chart::ChartExportFormat::Pdf, pdf);
        QVERIFY(pdfPageTexts(pdf).join(' ').simplified().contains("voraussichtlich am"));

        // A lower target: the user's choice is remembered for the material.
        form.targetBox()->setValue(1.0);
        // A target of 1.0 lies below the equilibrium of 1.5, so it is never reached.
        QCOMPARE(form.forecast().text(), QString("Ziel 1,0 % wird nicht erreicht "
                                                 "(Ausgleichsfeuchte 1,5 %)"));
        // The chosen target is stored in the FORECAST group under the material name.
        QCOMPARE(support::Settings::readString("FORECAST", "Zementestrich"), QString("1"));
        form.targetBox()->setValue(6.0);
        // 6.0 lies above the first reading of 5.5, so the series is already below it.
        QCOMPARE(form.forecast().text(), QString("Ziel 6,0 % bereits erreicht"));

        // On the position axis there is no date to forecast.
        form.findChild<QAction*>("acTimeline")->trigger();
        QCOMPARE(form.forecast().text(), QString("Die Trocknungsprognose braucht die Zeitachse"));
        QVERIFY(!form.forecast().extent());
        // On the position axis the forecast curve is emptied.
        QCOMPARE(curve->count(), 0);

        // In English the same result reads in English.
        form.findChild<QAction*>("acTimeline")->trigger();
        form.targetBox()->setValue(2.0);
        support::setActiveLanguage(support::English);
        QCoreApplication::sendPostedEvents();
        // Only the texts change with the language; the number keeps the German locale's comma.
        QVERIFY2(form.forecast().text().startsWith("Target 2,0 % expected on "),
                 qPrintable(form.forecast().text()));
        QCOMPARE(form.forecastBox()->text(), QString("Drying forecast"));
        support::setActiveLanguage(support::German);
        QCoreApplication::sendPostedEvents();

        // A fresh window for the same material reads back the 1.8 just chosen.
        form.targetBox()->setValue(1.8);
        ChartWindow fresh(dryingScreed, 1);
        fresh.loadTime();
        QCOMPARE(fresh.targetBox()->value(), 1.8);
    }

    void forecastNeedsEnoughReadings() {
        ChartWindow form(wideSeries, 1); // 40 minutes of readings
        // The box is checked before loadTime, and loading states the result.
        form.forecastBox()->setChecked(true);
        form.loadTime();
        QCOMPARE(form.forecast().text(),
                 QString("Zu wenige Messwerte für eine Trocknungsprognose"));
    }

    void objectForecastOfferedOnlyForOneObject_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("offered");
        // Series 1, 2 and 3 share caption and material, so all three are offered.
        QTest::newRow("three visits") << 2 << QList<int>{1, 2, 3} << 3;
        // Series 9 has another material, which leaves the current one alone, and nothing is
        // offered.
        QTest::newRow("another material") << 1 << QList<int>{1, 9} << 0;
        // Series 9 differs in material and 10 has a blank caption, which leaves 1 and 3.
        QTest::newRow("other objects left out") << 1 << QList<int>{1, 3, 9, 10} << 2;
        // Blank captions do not make one object, even though the materials match.
        QTest::newRow("blank captions") << 10 << QList<int>{10, 11} << 0;
        QTest::newRow("one series") << 1 << QList<int>{1} << 0;
    }
    void objectForecastOfferedOnlyForOneObject() {
        QFETCH(int, current);
        QFETCH(QList<int>, selected);
        QFETCH(int, offered);
        CountingLoader rows{screedVisit, {}};
        bool shown = false;
        QString text;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<ChartWindow*>(QApplication::activeModalWidget());
            QVERIFY(form);
            const QCheckBox* box = form->objectForecast().box();
            // isVisibleTo gives the box's state inside the window whether or not the window is on
            // screen.
            shown = box->isVisibleTo(form);
            text = box->text();
            form->close();
        });
        QWidget owner;
        // No browser steps are given, and screedObjects supplies the object of each selected
        // series.
        QVERIFY(chart::showChart(&owner, current, selected, rows.loader(), {}, screedObjects));
        QCOMPARE(shown, offered > 0);
        if (offered)
            QCOMPARE(text, QString("Prognose über %1 Messreihen dieses Objekts").arg(offered));
        // The other series are read only when the forecast over them is asked for.
        QCOMPARE(rows.asked, QList<int>{current});
    }

    void objectForecastDrawsTheMeansOfTheVisits() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        CountingLoader rows{screedVisit, {}};
        ChartWindow form(rows.loader(), 8);
        form.loadTime();
        form.offerObjectForecast({1, 2, 3, 4, 5, 6, 7, 8});
        QVERIFY(showSettled(form));
        form.targetBox()->setValue(2.0);
        auto* means = form.chart()->findChild<QLineSeries*>("ObjectMeans");
        QVERIFY(means);
        // The means stay empty, and out of the legend, until the object forecast is chosen.
        QCOMPARE(means->count(), 0);
        QVERIFY(!legendShows(form.chart(), means));

        // Chosen: the forecast is on, over one point per visit, drawn with the charted series.
        QCheckBox* box = form.objectForecast().box();
        box->setChecked(true);
        QVERIFY(form.forecastBox()->isChecked());
        // Nine calls: the window's own read at loadTime and one for each of the eight offered
        // series.
        QCOMPARE(rows.asked.size(), 9);
        QCOMPARE(means->count(), 8);
        QCOMPARE(means->name(), QString("Mittel aus 8 Messreihen"));
        QVERIFY(legendShows(form.chart(), means));
        // The charted series keeps its own six readings; the means are a separate series.
        QCOMPARE(form.moistureSeries()->count(), 6);
        // 1.5 + 4·exp(−t/10) = 2 at t = 10·ln 8 = 20.8 days, after the last visit on day 17.5.
        QVERIFY2(form.forecast().text().startsWith("Ziel 2,0 % voraussichtlich am 26.03.24"),
                 qPrintable(form.forecast().text()));
        const ValueRange x = ChartWindow::axisRange(form.horizontalAxis());
        // The horizontal axis starts at or before the first mean.
        QVERIFY(x.min <= means->at(0).x());
        QVERIFY(x.max > double(kStart.addDays(20).toMSecsSinceEpoch()));
        // The means and the forecast are part of the chart, so of an exported picture.
        QCoreApplication::processEvents(); // the legend lays out its new entries
        const QString pdf = m_sandbox.filePath("object.pdf");
        chart::exportChart(*form.view(), form.data(), chart::ChartExportFormat::Pdf, pdf);
        const QString printed = pdfPageTexts(pdf).join(' ').simplified();
        QVERIFY2(printed.contains("Mittel aus 8 Messreihen"), qPrintable(printed));
        QVERIFY(printed.contains("voraussichtlich am"));

        support::setActiveLanguage(support::English);
        QCoreApplication::sendPostedEvents();
        const QString english = means->name();
        const QString choice = box->text();
        support::setActiveLanguage(support::German);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(english, QString("Mean of 8 series"));
        QCOMPARE(choice, QString("Forecast over 8 series of this object"));

        // The means have no position: on the position axis they are not drawn.
        form.findChild<QAction*>("acTimeline")->trigger();
        // On the position axis the means are cleared and come back after switching back to time.
        QCOMPARE(means->count(), 0);
        form.findChild<QAction*>("acTimeline")->trigger();
        QCOMPARE(means->count(), 8);

        // Taken back, the forecast is the charted series' own again: twenty minutes are too few.
        box->setChecked(false);
        QCOMPARE(means->count(), 0);
        QCOMPARE(form.forecast().text(),
                 QString("Zu wenige Messwerte für eine Trocknungsprognose"));
        box->setChecked(true);
        // The visits read before are kept, so checking the box again calls the loader no more.
        QCOMPARE(rows.asked.size(), 9); // read once
        QCOMPARE(means->count(), 8);
    }

    void objectForecastReportsAFailedRead() {
        ChartWindow form(
            [](int id) {
                // The loader fails for the third visit only.
                if (id == 3)
                    throw support::Error("Verbindung verloren");
                return screedVisit(id);
            },
            1);
        form.loadTime();
        form.offerObjectForecast({1, 2, 3});
        m_prompts.messages.clear();
        form.objectForecast().box()->setChecked(true);
        // The error's text reaches the prompts, both boxes are unchecked again and the means stay
        // empty.
        QCOMPARE(m_prompts.messages, QStringList{"Verbindung verloren"});
        QVERIFY(!form.objectForecast().box()->isChecked());
        QVERIFY(!form.forecastBox()->isChecked());
        QCOMPARE(form.chart()->findChild<QLineSeries*>("ObjectMeans")->count(), 0);
    }

    void valueLabelsStayInsideThePlot() {
        // Rising moisture: the highest value sits in the top right corner of the plot.
        ChartWindow form(wideSeries, 1);
        form.loadTime();
        QVERIFY(showSettled(form));
        form.findChild<QAction*>("acValues")->trigger();
        const QRectF plot = form.chart()->plotArea();
        const QList<chart::ValueLabels::Label> labels = form.moistureLabels().labels();
        // One label for each of the 40 readings.
        QCOMPARE(labels.size(), 40);
        for (const auto& label : labels)
            QVERIFY2(plot.contains(label.box), qPrintable(label.text));
        // The last reading's value is 10 + 39 = 49.
        QCOMPARE(labels.last().text, QString("49"));
    }

    // The outermost readings, their markers and their value labels lie wholly inside the plot.
    void extremePointsLieInsideThePlot_data() {
        QTest::addColumn<bool>("timeAxis");
        QTest::addColumn<QSize>("size");
        QTest::newRow("time axis") << true << QSize(1000, 680);
        QTest::newRow("position axis") << false << QSize(1000, 680);
        QTest::newRow("small window") << true << QSize(520, 360);
    }
    void extremePointsLieInsideThePlot() {
        QFETCH(bool, timeAxis);
        QFETCH(QSize, size);
        // Moisture rises to its maximum at the last reading; temperature peaks every 7 rows.
        ChartWindow form(wideSeries, 1);
        form.resize(size);
        form.loadTime();
        if (!timeAxis)
            form.findChild<QAction*>("acTimeline")->trigger();
        QVERIFY(showSettled(form));
        form.findChild<QAction*>("acValues")->trigger();
        const QRectF plot = form.chart()->plotArea();
        for (QLineSeries* series : {form.moistureSeries(), form.temperatureSeries()}) {
            const qreal half = series->markerSize() / 2;
            // A marker centred on a point fits inside the plot only if the point lies half a
            // marker size within it.
            const QRectF inner = plot.adjusted(half, half, -half, -half);
            for (const QPointF& point : series->points()) {
                // Maps the value to scene coordinates, the same space as plotArea.
                const QPointF at = form.chart()->mapToPosition(point, series);
                QVERIFY2(inner.contains(at), qPrintable(QStringLiteral("%1 at %2,%3 in %4..%5")
                                                            .arg(point.y())
                                                            .arg(at.x())
                                                            .arg(at.y())
                                                            .arg(plot.top())
                                                            .arg(plot.bottom())));
            }
        }
        for (const chart::ValueLabels* labels :
             {&form.moistureLabels(), &form.temperatureLabels()}) {
            const QList<chart::ValueLabels::Label> shown = labels->labels();
            QCOMPARE(shown.size(), 40);
            for (const auto& label : shown)
                QVERIFY2(plot.contains(label.box), qPrintable(label.text));
        }
    }

    // The time axis' labels sit on round instants of a step that suits the span in view.
    void timeLabelsSitOnRoundInstants() {
        QLocale::setDefault(QLocale("de_DE"));
        ChartWindow form(wideSeries, 1); // 40 readings from 08:00 to 08:39
        form.loadTime();
        QVERIFY(showSettled(form));
        auto* time = qobject_cast<QCategoryAxis*>(form.horizontalAxis());
        QVERIFY(time);
        // 5-minute labels from 0 to 40 minutes make nine labels.
        QStringList every5Minutes;
        for (int i = 0; i <= 8; ++i)
            every5Minutes << kStart.addSecs(300 * i).toString("HH:mm");
        QCOMPARE(time->categoriesLabels(), every5Minutes);
        // A category's end value is the instant of its label in ms.
        QCOMPARE(time->endValue("08:35"), double(kStart.addSecs(35 * 60).toMSecsSinceEpoch()));
        QCOMPARE(time->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);

        // Zoomed in to about a quarter of an hour: every other minute.
        form.zoomChart(120);
        form.zoomChart(120);
        const QStringList zoomed = time->categoriesLabels();
        QVERIFY(zoomed.size() >= 5);
        for (const QString& label : zoomed) {
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(time->endValue(label)));
            QCOMPARE(at.time().second(), 0);
            QCOMPARE(at.time().minute() % 2, 0);
            QVERIFY(ChartWindow::axisRange(time).min <= time->endValue(label));
            QVERIFY(ChartWindow::axisRange(time).max >= time->endValue(label));
        }

        // In the regional format of the user, as every other date and time.
        QLocale::setDefault(QLocale("en_US"));
        // resetZoom redraws the labels in the new default locale.
        form.resetZoom();
        QCOMPARE(time->categoriesLabels().first(), QString("8:00 AM"));
    }

    // Switching between time and position keeps a zoom on the same readings; the vertical
    // ranges stay, and switching back gives the zoom it started from.
    void zoomSurvivesTheAxisSwitch_data() {
        QTest::addColumn<bool>("fromTime");
        QTest::addColumn<double>("percent");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QPointF>("anchor");
        QTest::newRow("zoomed in on time") << true << 120.0 << 2 << QPointF(0.5, 0.5);
        QTest::newRow("zoomed in on positions, near the end")
            << false << 120.0 << 3 << QPointF(0.9, 0.2);
        QTest::newRow("zoomed in on time, near the start")
            << true << 120.0 << 4 << QPointF(0.1, 0.7);
        QTest::newRow("zoomed out beyond the readings") << true << 66.666 << 1 << QPointF(0.3, 0.5);
    }
    void zoomSurvivesTheAxisSwitch() {
        QFETCH(bool, fromTime);
        QFETCH(double, percent);
        QFETCH(int, steps);
        QFETCH(QPointF, anchor);
        ChartWindow form(wideSeries, 1);
        form.loadTime();
        auto* timeline = form.findChild<QAction*>("acTimeline");
        if (!fromTime)
            timeline->trigger();
        QVERIFY(showSettled(form));
        for (int i = 0; i < steps; ++i)
            emit form.view()->wheelZoomRequested(percent, anchor);
        const ValueRange x = ChartWindow::axisRange(form.horizontalAxis());
        const ValueRange left = ChartWindow::axisRange(form.moistureAxis());
        const ValueRange right = ChartWindow::axisRange(form.temperatureAxis());
        const QList<int> shown = readingsInView(form);
        // Some reading must be in view for the switch to have readings to match.
        QVERIFY(!shown.isEmpty());

        timeline->trigger();
        QVERIFY(form.isZoomed());
        QCOMPARE(readingsInView(form), shown);
        QCOMPARE(ChartWindow::axisRange(form.moistureAxis()), left);
        QCOMPARE(ChartWindow::axisRange(form.temperatureAxis()), right);

        timeline->trigger();
        QVERIFY(form.isZoomed());
        // The way back passes through the other axis, so the range is compared with a tolerance.
        QVERIFY2(sameRange(ChartWindow::axisRange(form.horizontalAxis()), x),
                 qPrintable(rangeText(ChartWindow::axisRange(form.horizontalAxis())) + " for " +
                            rangeText(x)));
        QCOMPARE(ChartWindow::axisRange(form.moistureAxis()), left);
        QCOMPARE(ChartWindow::axisRange(form.temperatureAxis()), right);

        // The reset shows the whole series on the axis now in use.
        form.resetZoom();
        QCOMPARE(readingsInView(form).size(), 40);
    }

    void printedLabelsHaveTheScreensSize_data() {
        QTest::addColumn<bool>("print");
        QTest::newRow("export as PDF") << false;
        QTest::newRow("print to PDF") << true;
    }
    void printedLabelsHaveTheScreensSize() {
        QFETCH(bool, print);
        // The C locale writes "." so that the labels end in ".5".
        QLocale::setDefault(QLocale::c());
        // Moisture labels "10.5", "13.5", … differ from the axis labels ("12.00") and from
        // the flat temperature's "20".
        ChartWindow form(
            [](int id) {
                return chartSeries(
                    id, 10, [](int i) { return 10.5 + 3 * i; }, [](int) { return 20.0; });
            },
            1);
        form.loadTime();
        QVERIFY(showSettled(form));
        form.findChild<QAction*>("acValues")->trigger();
        const QList<chart::ValueLabels::Label> screen = form.moistureLabels().labels();
        QCOMPARE(screen.size(), 10);

        QTemporaryDir dir;
        const QString pdf = dir.filePath("chart.pdf");
        if (print) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageOrientation(QPageLayout::Landscape);
            // Renders the view straight onto the printer's page.
            chart::renderChart(*form.view(), printer);
        } else {
            chart::exportChart(*form.view(), form.data(), chart::ChartExportFormat::Pdf,
                                    pdf);
        }
        QList<PdfWord> printed;
        // Only the ten moisture labels end in ".5".
        for (const PdfWord& word : pdfWords(pdf))
            if (word.text.endsWith(".5"))
                printed << word;
        QCOMPARE(printed.size(), 10);
        std::sort(printed.begin(), printed.end(), [](const PdfWord& a, const PdfWord& b) {
            return a.box.center().x() < b.box.center().x();
        });
        // The page shows the chart scaled as a whole: the distance between the first and the
        // last label gives the scale, and every label is as high as on screen at that scale.
        const double scale = (printed.last().box.center().x() - printed.first().box.center().x()) /
                             (screen.last().box.center().x() - screen.first().box.center().x());
        const double expected = screen.first().box.height() * scale;
        // Each printed label must be within 30 % of the screen height times that scale.
        for (const PdfWord& word : printed)
            QVERIFY2(word.box.height() > 0.7 * expected && word.box.height() < 1.3 * expected,
                     qPrintable(QStringLiteral("%1: %2 pt high, %3 expected")
                                    .arg(word.text)
                                    .arg(word.box.height())
                                    .arg(expected)));
    }

    void showGraphOpensOnlyForASelectedSeries() {
        CountingLoader rows{wideSeries, {}};
        QStringList steps;
        // The three steps are the bookmark, the detach, and the restore that gets the bookmark
        // back.
        chart::ChartBrowserSteps browser{
            [&steps] {
                steps << "bookmark";
                return QVariant(17);
            },
            [&steps] { steps << "detach"; },
            [&steps](const QVariant& bookmark) { steps << "restore " + bookmark.toString(); }};
        QWidget owner;

        // With no current series there is nothing to show: the bookmark is taken and restored, and
        // no window opens.
        QVERIFY(!chart::showChart(&owner, 0, {}, rows.loader(), browser));
        QCOMPARE(steps, (QStringList{"bookmark", "restore 17"}));
        steps.clear();
        // A current row alone is not a selection.
        QVERIFY(!chart::showChart(&owner, 23, {}, rows.loader(), browser));
        QCOMPARE(steps, (QStringList{"bookmark", "restore 17"}));
        QVERIFY(rows.asked.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());

        steps.clear();
        QString shownTitle;
        QTimer::singleShot(0, [&shownTitle] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            shownTitle = modal->windowTitle();
            modal->findChild<QAction*>("acClose")->trigger();
        });
        // Only the current id is read, and the detach runs between the bookmark and its restore.
        QVERIFY(chart::showChart(&owner, 23, {23, 5}, rows.loader(), browser));
        QCOMPARE(shownTitle, QString("Auswertung"));
        QCOMPARE(rows.asked, QList<int>{23});
        QCOMPARE(steps, (QStringList{"bookmark", "detach", "restore 17"}));
        // The closed window is not left behind as a child of the owner.
        QVERIFY(owner.findChildren<ChartWindow*>().isEmpty());

        // The main window's action waits for a series to show: none is selected here.
        app::MainWindow mainWindow;
        QAction* showGraph = mainWindow.action("acShowGraph");
        // A fresh main window has no series selected, so its action is disabled and triggering it
        // opens nothing.
        QVERIFY(!showGraph->isEnabled());
        showGraph->trigger();
        QVERIFY(mainWindow.findChildren<ChartWindow*>().isEmpty());
    }
};

QTEST_MAIN(TestChartWindow)
#include "tst_chartwindow.moc"
