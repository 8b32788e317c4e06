/*
 * Tests the chart's pure scaling and formatting functions without a GUI. It covers fixed axes for
 * flat series, zoom ranges, automatic margins, round tick steps, curves per x axis, thinning of
 * large curves, breaks at pauses, time-axis formats and round time ticks, mapping a window between
 * time and position, number formatting and CSV. Most checks are data-driven: each _data slot adds
 * rows that the slot of the same name reads with QFETCH. Several tests set the default locale or
 * the TZ variable. cleanup restores the C locale after each test, and tests that set TZ unset it
 * and call tzset again themselves.
 */
#include "chart/ChartData.h"
#include "chart/ChartScale.h"

#include <QtTest>

#include <ctime>

using chart::TimeStep;
using chart::ValueRange;

class TestChartScale : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, so a locale set by one data row or test does not leak into
    // the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void flatSeriesGetAFixedAxis_data() {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<double>("axisMin");
        QTest::addColumn<double>("axisMax");
        // Spans below five are widened by 2.5 at both ends: 12.3..12.3 gives 9.8..14.8, and 20..22
        // gives 17.5..24.5.
        QTest::newRow("single value") << 12.3 << 12.3 << true << 9.8 << 14.8;
        QTest::newRow("flat series") << 20.0 << 22.0 << true << 17.5 << 24.5;
        QTest::newRow("negative temperatures") << -3.0 << -1.5 << true << -5.5 << 1.0;
        QTest::newRow("just under 5") << 10.0 << 14.99 << true << 7.5 << 17.49;
        // A span of exactly 5 is not flat: no range is returned, and the axis columns of this row
        // are never read.
        QTest::newRow("span of exactly 5") << 10.0 << 15.0 << false << 0.0 << 0.0;
        QTest::newRow("wide series") << 8.0 << 60.0 << false << 0.0 << 0.0;
    }
    void flatSeriesGetAFixedAxis() {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(bool, fixed);
        const std::optional<ValueRange> range = chart::flatAxisRange(min, max);
        QCOMPARE(range.has_value(), fixed);
        if (fixed) {
            QFETCH(double, axisMin);
            QFETCH(double, axisMax);
            QCOMPARE(range->min, axisMin);
            QCOMPARE(range->max, axisMax);
            // Whatever the row, a fixed axis spans at least kFlatAxisSpan.
            QVERIFY(range->span() >= chart::kFlatAxisSpan);
        }
    }

    // The expected spans fit a factor of 3 − percent/50. At 120 % the span is ×0.6: 10..110, with
    // its middle at 60, becomes 30..90.
    void zoomFollowsTheReferenceRule() {
        const ValueRange range{10, 110};
        const ValueRange in = chart::zoomRange(range, 120);
        QCOMPARE(in.min, 30.0);
        QCOMPARE(in.max, 90.0);
        QCOMPARE(in.span() / range.span(), 0.6);

        // At 66.666 % the factor is 3 − 1.33332 = 1.66668.
        const ValueRange out = chart::zoomRange(range, 66.666);
        QVERIFY(qFuzzyCompare(out.span() / range.span(), 1.66668));

        // The start-up pair: out, then in; the middle stays where it was.
        const ValueRange pair = chart::zoomRange(chart::zoomRange(range, 66.666), 120);
        // 1.66668 × 0.6 = 1.000008, so the start-up pair leaves the span very slightly wider than
        // before.
        QVERIFY(qFuzzyCompare(pair.span() / range.span(), 1.000008));
        QVERIFY(qFuzzyCompare(pair.min + pair.max, range.min + range.max));

        // At 100 % the factor is 1 and the range comes back unchanged.
        QCOMPARE(chart::zoomRange(range, 100), range);
    }

    // With an anchor at 25, the anchor keeps its fraction of the range: 25 is a quarter into
    // 0..100. The new span is 60, so the range starts at 25 − 0.25 · 60 = 10 and ends at 70.
    void zoomAboutAnAnchorKeepsTheAnchor() {
        const ValueRange range{0, 100};
        const ValueRange in = chart::zoomRange(range, 120, 25);
        QCOMPARE(in.min, 10.0);
        QCOMPARE(in.max, 70.0);
        QCOMPARE(in.span(), 60.0);
    }

    // For 3..9 the span is 6 and a twentieth is 0.3, giving 2.7..9.3; for 7..7 the pad of 1 gives
    // 6..8.
    void automaticRangeLeavesAMargin() {
        // A twentieth of the span beyond each end; a zero span gets the pad.
        const ValueRange wide = chart::automaticRange({3, 9}, 1);
        QVERIFY(qFuzzyCompare(wide.min, 2.7));
        QVERIFY(qFuzzyCompare(wide.max, 9.3));
        QCOMPARE(chart::automaticRange({7, 7}, 1), (ValueRange{6, 8}));
    }

    // The expected steps are the smallest of 1, 2 or 5 times a power of ten that is at least
    // span/8. For example, 100/8 = 12.5 gives 20, 5/8 = 0.625 gives 1, and 0.7/8 = 0.0875 gives
    // 0.1.
    void niceStepIsRound_data() {
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("step");
        QTest::newRow("0..100") << 100.0 << 20.0;
        QTest::newRow("5 units") << 5.0 << 1.0;
        QTest::newRow("a tenth") << 0.7 << 0.1;
        QTest::newRow("large") << 100000.0 << 20000.0;
        // A zero span still gets a step of 1, so the tick count stays finite.
        QTest::newRow("empty") << 0.0 << 1.0;
    }
    void niceStepIsRound() {
        QFETCH(double, span);
        QFETCH(double, step);
        QCOMPARE(chart::niceStep(span, 8), step);
    }

    void curvesFollowTheChosenAxis() {
        const QDateTime start(QDate(2024, 3, 5), QTime(10, 0));
        // Aggregate order used here: the measurement id, then the rows; each row is time, POS,
        // moisture, unit, temperature, temperature unit.
        chart::ChartSeriesData data{7, {}};
        // The third value was taken before the second (an edited series): on the time axis
        // the points are ordered by time, on the position axis by POS.
        data.rows = {{start, 1, 12.5, "%", 20.0, "°C"},
                     {start.addSecs(60), 2, 13.0, "%", 21.5, "°C"},
                     {start.addSecs(30), 3, 11.0, "%", 19.0, "°C"}};

        const chart::ChartCurves byTime = chart::buildCurves(data, chart::ChartXAxis::Time);
        QCOMPARE(byTime.moisture.size(), 3);
        // On the time axis index 1 is the row taken at 30 s, which is POS 3.
        QCOMPARE(byTime.moisture[1], QPointF(start.addSecs(30).toMSecsSinceEpoch(), 11.0));
        QCOMPARE(byTime.temperature[1], QPointF(start.addSecs(30).toMSecsSinceEpoch(), 19.0));
        // xRange runs from the first to the last time, without the margin the window adds.
        QCOMPARE(byTime.xRange, (ValueRange{double(start.toMSecsSinceEpoch()),
                                            double(start.addSecs(60).toMSecsSinceEpoch())}));

        const chart::ChartCurves byPos = chart::buildCurves(data, chart::ChartXAxis::Position);
        QCOMPARE(byPos.moisture, (QList<QPointF>{{1, 12.5}, {2, 13.0}, {3, 11.0}}));
        // The value ranges are the plain minimum and maximum of the curve, again without a margin.
        QCOMPARE(byPos.moistureRange, (ValueRange{11.0, 13.0}));
        QCOMPARE(byPos.temperatureRange, (ValueRange{19.0, 21.5}));
        // Between x 1.5 and 3 lie the points at 2 and 3; between 4 and 9 there are none.
        QCOMPARE(chart::pointsInRange(byPos.moisture, 1.5, 3), 2);
        QCOMPARE(chart::pointsInRange(byPos.moisture, 4, 9), 0);

        // A series without rows gives empty curves.
        QVERIFY(chart::buildCurves({7, {}}, chart::ChartXAxis::Time).isEmpty());
    }

    void timeAxisValuesMatchQDateTime() {
        // Across the change to summer time in Berlin and back, and far apart in time.
        qputenv("TZ", "Europe/Berlin");
        // tzset makes the C library reread TZ, so local times below are interpreted in that zone.
        tzset();
        chart::ChartSeriesData data{1, {}};
        const QDateTime times[] = {QDateTime(QDate(2024, 3, 31), QTime(1, 59, 59)),
                                   QDateTime(QDate(2024, 3, 31), QTime(3, 0, 1)),
                                   QDateTime(QDate(2024, 10, 27), QTime(1, 30)),
                                   QDateTime(QDate(2024, 10, 27), QTime(4, 15, 0, 250)),
                                   QDateTime(QDate(2031, 1, 2), QTime(12, 0)),
                                   QDateTime(QDate(2031, 1, 2), QTime(12, 0), Qt::UTC)};
        int pos = 0;
        for (const QDateTime& when : times)
            data.rows.append({when, ++pos, 1, "%", 1, "°C"});
        const auto curves = chart::buildCurves(data, chart::ChartXAxis::Time);
        QList<qint64> expected;
        for (const QDateTime& when : times)
            expected << when.toMSecsSinceEpoch();
        // Computed while TZ is still set: without zone data both offsets match, and the test skips
        // instead of failing.
        const bool summerTime = times[1].offsetFromUtc() - times[0].offsetFromUtc() == 3600;
        qunsetenv("TZ");
        tzset();
        if (!summerTime)
            QSKIP("no time zone data for Europe/Berlin");
        for (int i = 0; i < curves.moisture.size(); ++i)
            QCOMPARE(qint64(curves.moisture[i].x()), expected[i]);
        // The two readings around the spring gap are one minute and two seconds apart on the wall
        // clock but 2000 ms apart in real time, and the x values keep the real distance.
        QCOMPARE(qint64(curves.moisture[1].x() - curves.moisture[0].x()), 2000);
    }

    // i·7919 mod 1000 scatters the values over 0..999, with one spike of +5000 and one of −5000 in
    // the middle.
    void largeCurvesAreThinnedToTheirEnvelope() {
        QList<QPointF> points;
        for (int i = 0; i < 100000; ++i)
            points.append(
                QPointF(i, (i * 7919) % 1000 + (i == 31337 ? 5000 : 0) - (i == 77777 ? 5000 : 0)));
        // About 98900 points are in view. The result must stay within two points per unit of the
        // fourth argument plus one neighbour at each end, and it must keep both spikes.
        const QList<QPointF> drawn = chart::pointsToDraw(points, 100, 99000, 800, 2000);
        QVERIFY(drawn.size() <= 2 * 800 + 2);
        QVERIFY(std::is_sorted(drawn.cbegin(), drawn.cend(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
        // The extremes stay, and the line reaches just beyond both ends of the range.
        QVERIFY(drawn.contains(QPointF(31337, points[31337].y())));
        QVERIFY(drawn.contains(QPointF(77777, points[77777].y())));
        // 99 and 99001 are the points just outside 100..99000, so the line runs off both edges of
        // the view.
        QCOMPARE(drawn.first().x(), 99.0);
        QCOMPARE(drawn.last().x(), 99001.0);

        // Few points in view: every one of them, with the neighbours.
        const QList<QPointF> near = chart::pointsToDraw(points, 500.5, 1499.5, 800, 2000);
        QCOMPARE(near.size(), 1001);
        QCOMPARE(near.first(), points[500]);
        QCOMPARE(near.last(), points[1500]);
    }

    void curvesBreakAtLongPauses_data() {
        QTest::addColumn<QList<double>>("xs");
        QTest::addColumn<QList<double>>("breaks");
        QTest::newRow("regular readings") << QList<double>{0, 20, 40, 60, 80} << QList<double>{};
        // The usual step is 20, so the jump to 86400 starts a new piece there.
        QTest::newRow("merged over two days")
            << QList<double>{0, 20, 40, 60, 86400, 86420, 86440} << QList<double>{86400};
        // Ten times the usual step is a pause in one measurement, not a new one.
        QTest::newRow("short pause") << QList<double>{0, 20, 40, 60, 260, 280} << QList<double>{};
        QTest::newRow("two pauses") << QList<double>{0, 10, 20, 30, 1000, 1010, 1020, 5000, 5010}
                                    << QList<double>{1000, 5000};
        // With two readings there is no usual step to compare against, so no break is found.
        QTest::newRow("two readings") << QList<double>{0, 86400} << QList<double>{};
        // Readings of the same second do not make the usual step zero.
        QTest::newRow("repeated times")
            << QList<double>{0, 0, 0, 20, 20, 40, 10000} << QList<double>{10000};
    }
    void curvesBreakAtLongPauses() {
        QFETCH(QList<double>, xs);
        QFETCH(QList<double>, breaks);
        QList<QPointF> points;
        for (double x : xs)
            points.append(QPointF(x, x / 10));
        // Each break is the x of the first point after a pause.
        QCOMPARE(chart::curveBreaks(points), breaks);

        // splitAtBreaks starts a new piece at each break x, and the pieces joined again give back
        // every point in order.
        const QList<QList<QPointF>> pieces = chart::splitAtBreaks(points, breaks);
        QCOMPARE(pieces.size(), breaks.size() + 1);
        QList<QPointF> joined;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                QCOMPARE(pieces[i].first().x(), breaks[i - 1]);
            joined += pieces[i];
        }
        QCOMPARE(joined, points);
    }

    void timeAxisLabelsFollowTheSpan_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("format");
        const QDateTime morning(QDate(2018, 5, 4), QTime(9, 0, 5));
        const QDateTime evening(QDate(2018, 5, 4), QTime(23, 59, 50));
        QTest::newRow("20 seconds") << "de_DE" << morning << 20 << 5 << "HH:mm:ss";
        QTest::newRow("labels a minute apart") << "de_DE" << morning << 480 << 60 << "HH:mm";
        QTest::newRow("5 hours") << "de_DE" << morning << 5 * 3600 << 3600 << "HH:mm";
        // Thirty seconds from 23:59:50 cross midnight, so the date is added even to a seconds
        // format.
        QTest::newRow("seconds across midnight")
            << "de_DE" << evening << 30 << 5 << "dd.MM.yy HH:mm:ss";
        QTest::newRow("two days") << "de_DE" << morning << 2 * 86400 << 6 * 3600
                                  << "dd.MM.yy HH:mm";
        QTest::newRow("a month") << "de_DE" << morning << 30 * 86400 << 7 * 86400 << "dd.MM.yy";
        // en_US gives a 12-hour clock with AM/PM and no leading zero on the hour.
        QTest::newRow("US 20 seconds") << "en_US" << morning << 20 << 5 << "h:mm:ss AP";
        QTest::newRow("US two days")
            << "en_US" << morning << 2 * 86400 << 6 * 3600 << "M/d/yy h:mm AP";
    }
    void timeAxisLabelsFollowTheSpan() {
        QFETCH(QString, locale);
        QFETCH(QDateTime, from);
        QFETCH(int, seconds);
        QFETCH(int, step);
        QFETCH(QString, format);
        // timeAxisFormat depends on the default locale, which is set per row.
        QLocale::setDefault(QLocale(locale));
        const ValueRange range{double(from.toMSecsSinceEpoch()),
                               double(from.addSecs(seconds).toMSecsSinceEpoch())};
        // The step is passed in milliseconds, like the range.
        QCOMPARE(chart::timeAxisFormat(range, step * 1000.0), format);
    }

    void timeTicksFallOnRoundInstants_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<TimeStep>("step");
        // The 250 ms and odd seconds make sure that no tick can coincide with the start of the
        // range.
        const QDateTime odd(QDate(2024, 3, 6), QTime(8, 3, 17, 250)); // a Wednesday
        const qint64 minute = 60;
        const qint64 hour = 3600;
        const qint64 day = 86400;
        // Rows made by this helper leave the zone empty, so TZ is not touched for them.
        const auto row = [&](const char* name, qint64 seconds, TimeStep step,
                             const char* locale = "de_DE", QDateTime from = QDateTime()) {
            QTest::newRow(name) << locale << QByteArray() << (from.isValid() ? from : odd)
                                << seconds << step;
        };
        // The finest step that needs at most nine labels.
        row("40 seconds", 40, {TimeStep::Second, 5});
        row("7 minutes", 7 * minute, {TimeStep::Minute, 1});
        row("43 minutes", 43 * minute, {TimeStep::Minute, 5});
        row("2 hours", 2 * hour, {TimeStep::Minute, 15});
        row("4 hours", 4 * hour, {TimeStep::Minute, 30});
        row("7 hours", 7 * hour, {TimeStep::Hour, 1});
        row("20 hours", 20 * hour, {TimeStep::Hour, 3});
        row("3 days", 3 * day, {TimeStep::Hour, 12});
        row("6 days", 6 * day, {TimeStep::Day, 1});
        row("5 weeks", 35 * day, {TimeStep::Week, 1});
        // In en_US the week starts on Sunday, so week ticks fall on a different weekday than in
        // de_DE; the test checks this against the locale's first day.
        row("US 5 weeks", 35 * day, {TimeStep::Week, 1}, "en_US");
        row("12 weeks", 84 * day, {TimeStep::Week, 2});
        row("7 months", 213 * day, {TimeStep::Month, 1});
        row("3 years", 3 * 365 * day, {TimeStep::Month, 6});
        row("30 years", 30 * 365 * day, {TimeStep::Year, 5});
        // A start at midnight itself may be a tick.
        row("from midnight", 8 * day, {TimeStep::Day, 1}, "de_DE",
            QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
        // The night the clocks go forward in Berlin: labels stay on the wall clock's hours.
        QTest::newRow("summer time") << "de_DE" << QByteArray("Europe/Berlin")
                                     << QDateTime(QDate(2024, 3, 30), QTime(20, 10)) << 8 * hour
                                     << TimeStep{TimeStep::Hour, 1};
    }
    void timeTicksFallOnRoundInstants() {
        QFETCH(QString, locale);
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, from);
        QFETCH(qint64, seconds);
        QFETCH(TimeStep, step);
        QLocale::setDefault(QLocale(locale));
        if (!zone.isEmpty()) {
            qputenv("TZ", zone);
            tzset();
        }
        // The guard restores TZ even when a QCOMPARE returns early from the slot.
        const auto restoreZone = qScopeGuard([&zone] {
            if (!zone.isEmpty()) {
                qunsetenv("TZ");
                tzset();
            }
        });
        // The local clock reading of the start, taken in the zone of the row.
        const QDateTime start(from.date(), from.time());
        const ValueRange range{double(start.toMSecsSinceEpoch()),
                               double(start.toMSecsSinceEpoch() + seconds * 1000)};
        // 9 is the most labels allowed.
        const chart::TimeTicks ticks = chart::roundTimeTicks(range, 9);
        QCOMPARE(ticks.step, step);
        QVERIFY(ticks.msecs.size() >= 2 && ticks.msecs.size() <= 9);
        // Every label inside the range, and no step left without one at either end.
        QVERIFY(ticks.msecs.first() - range.min < step.msecs() + 3600 * 1000.0);
        QVERIFY(range.max - ticks.msecs.last() < step.msecs() + 3600 * 1000.0);
        for (qsizetype i = 0; i < ticks.msecs.size(); ++i) {
            const double tick = ticks.msecs[i];
            QVERIFY(tick >= range.min && tick <= range.max);
            QVERIFY(i == 0 || tick > ticks.msecs[i - 1]);
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(tick));
            const QTime time = at.time();
            const QDate date = at.date();
            // Checks that a field is a multiple of the step's count, e.g. the minutes 0, 15, 30,
            // 45 for a 15-minute step.
            const auto multiple = [&step](int value) { return value % step.count == 0; };
            QVERIFY2(time.msec() == 0, qPrintable(at.toString(Qt::ISODateWithMs)));
            switch (step.unit) {
            case TimeStep::Second:
                QVERIFY(multiple(time.second()));
                break;
            case TimeStep::Minute:
                QVERIFY(time.second() == 0 && multiple(time.minute()));
                break;
            case TimeStep::Hour:
                QVERIFY2(time.second() == 0 && time.minute() == 0 && multiple(time.hour()),
                         qPrintable(at.toString(Qt::ISODate)));
                break;
            default:
                QCOMPARE(time, QTime(0, 0));
                break;
            }
            if (step.unit == TimeStep::Week)
                QCOMPARE(date.dayOfWeek(), int(QLocale().firstDayOfWeek()));
            // Month ticks fall on the first of months whose index from January is a multiple of
            // the count; year ticks fall on January only.
            if (step.unit == TimeStep::Month || step.unit == TimeStep::Year)
                QVERIFY(date.day() == 1 &&
                        (date.month() - 1) % (step.unit == TimeStep::Month ? step.count : 12) == 0);
            if (step.unit == TimeStep::Year)
                QVERIFY(multiple(date.year()));
        }
    }

    void timeTicksOfAnyZoom() {
        // Thousands of years: round years; beyond what a date-time holds: no labels.
        const chart::TimeTicks ages = chart::roundTimeTicks({-1e14, 1e14}, 9);
        QCOMPARE(ages.step.unit, TimeStep::Year);
        QVERIFY(!ages.msecs.isEmpty() && ages.msecs.size() <= 9);
        QVERIFY(chart::roundTimeTicks({-1e27, 1e27}, 9).msecs.isEmpty());
        // Half a millisecond is still given one label.
        QVERIFY(chart::roundTimeTicks({0, 0.5}, 9).msecs.size() == 1);
    }

    void zoomedWindowMapsToTheSameReadings_data() {
        QTest::addColumn<QList<QPointF>>("places");
        QTest::addColumn<ValueRange>("window");
        QTest::addColumn<ValueRange>("matching");
        // Readings at times 0, 10, 20, 50 (a pause before the last) and positions 1 to 4.
        const QList<QPointF> readings{{0, 1}, {10, 2}, {20, 3}, {50, 4}};
        QTest::newRow("on readings") << readings << ValueRange{10, 20} << ValueRange{2, 3};
        // The readings are interpolated linearly: 5 lies halfway between 0 and 10 and maps to 1.5;
        // 35 lies halfway between 20 and 50 and maps to 3.5.
        QTest::newRow("between readings") << readings << ValueRange{5, 35} << ValueRange{1.5, 3.5};
        // Beyond the readings the window goes on at the given scale (0.1 per unit).
        QTest::newRow("beyond both ends") << readings << ValueRange{-10, 60} << ValueRange{0, 5};
        // Two readings at one time: both stay in view from either end.
        const QList<QPointF> sameTime{{0, 1}, {10, 2}, {10, 3}, {20, 4}};
        // 10 takes the first reading at that time, POS 2. 10.5 lies half a unit past the second,
        // POS 3, on the way to POS 4 at 20, giving 3.05.
        QTest::newRow("shared time") << sameTime << ValueRange{10, 10.5} << ValueRange{2, 3.05};
        // An edited series whose third reading was taken first: the window spans the readings
        // in view.
        const QList<QPointF> edited{{0, 3}, {10, 1}, {20, 2}, {30, 4}};
        // −5..21 covers times 0, 10 and 20, whose positions 3, 1 and 2 give the window 1..3.
        QTest::newRow("other order") << edited << ValueRange{-5, 21} << ValueRange{1, 3};
    }
    void zoomedWindowMapsToTheSameReadings() {
        QFETCH(QList<QPointF>, places);
        QFETCH(ValueRange, window);
        QFETCH(ValueRange, matching);
        const std::optional<ValueRange> mapped = chart::matchingWindow(places, window, 0.1);
        QVERIFY(mapped);
        QVERIFY2(qFuzzyCompare(mapped->min, matching.min) &&
                     qFuzzyCompare(mapped->max, matching.max),
                 qPrintable(QStringLiteral("%1..%2").arg(mapped->min).arg(mapped->max)));
        // Back again: the same window.
        if (!std::is_sorted(places.cbegin(), places.cend(),
                            [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); }))
            return;
        QList<QPointF> back;
        for (const QPointF& place : places)
            back.append(QPointF(place.y(), place.x()));
        // Swapped places and the inverse scale of 10 map the window back the other way.
        const std::optional<ValueRange> again = chart::matchingWindow(back, *mapped, 10);
        QVERIFY(again);
        // Adding 100 keeps qFuzzyCompare away from values at zero, where a relative comparison
        // fails.
        QVERIFY(qFuzzyCompare(again->min + 100, window.min + 100) &&
                qFuzzyCompare(again->max + 100, window.max + 100));
    }

    void readingPlacesPairTimesWithPositions() {
        const QDateTime start(QDate(2024, 3, 5), QTime(10, 0));
        chart::ChartSeriesData data{7, {}};
        data.rows = {{start, 1, 12.5, "%", 20.0, "°C"},
                     {start.addSecs(60), 2, qQNaN(), "%", qQNaN(), "°C"},
                     {start.addSecs(30), 3, 11.0, "%", 19.0, "°C"}};
        const double t0 = double(start.toMSecsSinceEpoch());
        // Every reading, with or without values; ordered along the axis they start from.
        QCOMPARE(chart::readingPlaces(data, chart::ChartXAxis::Time),
                 (QList<QPointF>{{t0, 1}, {t0 + 30000, 3}, {t0 + 60000, 2}}));
        // The position axis gives the same pairs swapped and ordered by POS.
        QCOMPARE(chart::readingPlaces(data, chart::ChartXAxis::Position),
                 (QList<QPointF>{{1, t0}, {2, t0 + 60000}, {3, t0 + 30000}}));
        // Only the readings without a window in common: none to show.
        QVERIFY(!chart::matchingWindow({}, {0, 1}, 1));
        // 40 to 50 s lies between the readings at 30 and 60 s, so no reading is in view and no
        // window is returned.
        QVERIFY(!chart::matchingWindow(chart::readingPlaces(data, chart::ChartXAxis::Time),
                                       {t0 + 40000, t0 + 50000}, 1));
    }

    void numbersUseTheRegionalFormat_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("de grouped") << "de_DE" << 1234.56 << 1 << "1.234,6";
        QTest::newRow("de whole") << "de_DE" << 12.0 << 1 << "12";
        QTest::newRow("de three decimals") << "de_DE" << 21.4567 << 3 << "21,457";
        QTest::newRow("de trailing zero") << "de_DE" << 21.5 << 3 << "21,5";
        QTest::newRow("en grouped") << "en_US" << 1234.56 << 1 << "1,234.6";
        // −0.04 rounded to one decimal is shown as 0, without a minus sign.
        QTest::newRow("rounds to zero") << "en_US" << -0.04 << 1 << "0";
        QTest::newRow("negative") << "en_US" << -3.25 << 3 << "-3.25";
    }
    void numbersUseTheRegionalFormat() {
        QFETCH(QString, locale);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        // Trailing zeros are dropped, and thousands are grouped by the locale.
        QCOMPARE(chart::formatChartNumber(value, decimals), text);
    }

    void csvHoldsEveryRow() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        chart::ChartSeriesData data{
            3,
            {{QDateTime(QDate(2024, 3, 5), QTime(10, 0, 5)), 1, 12.5, "%", 20.25, "°C"},
             {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), 2, 1500, "a;b", -1, "°C"}}};
        // Lines end in CRLF, and the last one too, so splitting gives an empty fourth element.
        const QStringList lines = chart::chartCsv(data).split("\r\n");
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QString("POS;MDATE;MVAL;UNIT;MTEMP;UNITTEMP"));
        // German format: comma decimals, dd.MM.yy HH:mm:ss dates, semicolons between fields.
        QCOMPARE(lines[1], QString("1;05.03.24 10:00:05;12,5;%;20,25;°C"));
        // Midnight keeps its time; a separator inside a unit is quoted.
        QCOMPARE(lines[2], QString("2;05.03.24 00:00:00;1.500;\"a;b\";-1;°C"));
        QCOMPARE(lines[3], QString());
    }
};

QTEST_GUILESS_MAIN(TestChartScale)
#include "tst_chartscale.moc"
