#include "TestSandbox.h"
#include "chart/DryingForecast.h"
#include "chart/DryingTargets.h"
#include "chart/ObjectVisits.h"
#include "support/Folders.h"
#include "support/Settings.h"

#include <QFile>
#include <QtTest>

#include <random>

using chart::DryingForecast;
using chart::DryingModel;
using chart::ForecastState;

namespace {

constexpr double kMsecsPerDay = 86400 * 1000.0;
const double kStart = double(QDateTime(QDate(2026, 3, 2), QTime(8, 0)).toMSecsSinceEpoch());

// `count` readings over `spanDays` of m(t) = eq + amplitude·exp(−t/τ) with Gaussian noise of
// standard deviation `noise`; every sample is taken at the same fraction of the span.
QList<QPointF> dryingReadings(int count, double spanDays, double eq, double amplitude,
                              double tauDays, double noise, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::normal_distribution<double> error(0, noise);
    QList<QPointF> readings;
    for (int i = 0; i < count; ++i) {
        const double t = spanDays * i / (count - 1);
        const double m = eq + amplitude * std::exp(-t / tauDays) + (noise > 0 ? error(random) : 0);
        readings.append(QPointF(kStart + t * kMsecsPerDay, m));
    }
    return readings;
}

QList<QPointF> lineReadings(int count, double spanDays, double start, double perDay) {
    QList<QPointF> readings;
    for (int i = 0; i < count; ++i) {
        const double t = spanDays * i / (count - 1);
        readings.append(QPointF(kStart + t * kMsecsPerDay, start + perDay * t));
    }
    return readings;
}

double days(double msecs) {
    return msecs / kMsecsPerDay;
}

// Visits to a screed drying as eq + amplitude·exp(−t/τ): every `everyDays` days a series of
// six readings over twenty minutes, unevenly spaced, each off the object's moisture by the
// spread between the measured spots.
QList<chart::ChartSeriesData> dryingVisits(int visits, double everyDays, double eq,
                                           double amplitude, double tauDays, double spread) {
    std::mt19937 random(11);
    std::normal_distribution<double> spot(0, spread);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(qint64(kStart));
    QList<chart::ChartSeriesData> series;
    for (int visit = 0; visit < visits; ++visit) {
        chart::ChartSeriesData data{visit + 1, {}, "4711", "Bad", "Zementestrich"};
        int pos = 0;
        for (const int minute : {0, 1, 2, 3, 12, 20}) {
            const double t = visit * everyDays + minute / (24 * 60.0);
            const double m = eq + amplitude * std::exp(-t / tauDays) + spot(random);
            data.rows.append({start.addMSecs(qint64(t * kMsecsPerDay)), ++pos, m, "%", 18, "°C"});
        }
        series.append(data);
    }
    return series;
}

} // namespace

class TestDryingForecast : public QObject {
    Q_OBJECT

private slots:
    void recoversTheTimeConstant_data() {
        QTest::addColumn<double>("tau");
        QTest::addColumn<double>("noise");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("spanDays");
        // Screed over six weeks read daily, timber over a few days logged every few minutes,
        // a long automatic log; noise up to about 1 % of the fall.
        QTest::newRow("daily, no noise") << 10.0 << 0.0 << 42 << 41.0;
        QTest::newRow("daily, noisy") << 10.0 << 0.05 << 42 << 41.0;
        QTest::newRow("daily, slow") << 25.0 << 0.05 << 42 << 41.0;
        QTest::newRow("sparse, fast") << 4.0 << 0.03 << 12 << 30.0;
        QTest::newRow("every 5 min") << 1.5 << 0.1 << 1440 << 5.0;
        QTest::newRow("100000 readings") << 3.0 << 0.2 << 100000 << 12.0;
    }
    void recoversTheTimeConstant() {
        QFETCH(double, tau);
        QFETCH(double, noise);
        QFETCH(int, count);
        QFETCH(double, spanDays);
        const double eq = 1.5;
        const double amplitude = 6;
        const DryingForecast f =
            chart::forecastDrying(dryingReadings(count, spanDays, eq, amplitude, tau, noise), 2.0);
        QCOMPARE(f.model, DryingModel::Exponential);
        QVERIFY2(std::abs(f.tauDays - tau) <= 0.1 * tau, qPrintable(QString::number(f.tauDays)));
        QVERIFY2(std::abs(f.equilibrium - eq) < 0.05 * amplitude,
                 qPrintable(QString::number(f.equilibrium)));
        QVERIFY2(std::abs(f.residualSe - noise) <= 0.5 * noise + 1e-6,
                 qPrintable(QString::number(f.residualSe)));
        // The target 2.0 is reached where eq + amplitude·exp(−t/τ) = 2.0.
        const double expected = tau * std::log(amplitude / (2.0 - eq));
        if (expected > spanDays) {
            QCOMPARE(f.state, ForecastState::Forecast);
            const double at = days(f.targetMsecs - kStart);
            QVERIFY2(std::abs(at - expected) <= 0.1 * expected, qPrintable(QString::number(at)));
            QVERIFY(f.uncertaintyMsecs >= 0);
            QVERIFY(std::abs(at - expected) <= days(f.uncertaintyMsecs) + 0.05 * expected);
        } else {
            QCOMPARE(f.state, ForecastState::TargetReached);
        }
    }

    void uncertaintyGrowsWithTheNoise() {
        const auto spread = [](double noise) {
            const DryingForecast f =
                chart::forecastDrying(dryingReadings(30, 20, 1.0, 6, 15, noise), 2.0);
            return f.state == ForecastState::Forecast ? f.uncertaintyMsecs : -1;
        };
        QVERIFY(spread(0.02) > 0);
        QVERIFY(spread(0.1) > 2 * spread(0.02));
    }

    void uncertaintyIsUnboundedWhereTheCurveLevelsOffNearTheTarget() {
        // The equilibrium lies within one residual error below the target.
        const DryingForecast f =
            chart::forecastDrying(dryingReadings(60, 12, 1.95, 6, 4, 0.1), 2.0);
        QCOMPARE(f.model, DryingModel::Exponential);
        QCOMPARE(f.state, ForecastState::Forecast);
        QVERIFY(std::isinf(f.uncertaintyMsecs));
    }

    void straightFallFallsBackToALine() {
        // Without a bend the exponential's τ runs off the grid: the readings are a line.
        const DryingForecast f = chart::forecastDrying(lineReadings(20, 10, 20, -0.5), 12);
        QCOMPARE(f.model, DryingModel::Linear);
        QCOMPARE(f.state, ForecastState::Forecast);
        QCOMPARE(f.slopePerDay, -0.5);
        QVERIFY(std::abs(days(f.targetMsecs - kStart) - 16) < 1e-6);
        QVERIFY(f.uncertaintyMsecs < 1); // no noise: the readings lie on the line
        QCOMPARE(f.valueAt(kStart + 4 * kMsecsPerDay), 18.0);
    }

    void plainStates_data() {
        QTest::addColumn<QList<QPointF>>("readings");
        QTest::addColumn<double>("target");
        QTest::addColumn<ForecastState>("state");
        QTest::newRow("no readings") << QList<QPointF>{} << 2.0 << ForecastState::NotEnoughData;
        QTest::newRow("three readings")
            << lineReadings(3, 10, 20, -1) << 2.0 << ForecastState::NotEnoughData;
        QTest::newRow("half an hour")
            << lineReadings(100, 0.5 / 24, 20, -1) << 2.0 << ForecastState::NotEnoughData;
        QTest::newRow("rising line")
            << lineReadings(20, 10, 20, 0.3) << 12.0 << ForecastState::NotDrying;
        QTest::newRow("flat") << lineReadings(20, 10, 20, 0) << 12.0 << ForecastState::NotDrying;
        QTest::newRow("wetting up")
            << dryingReadings(30, 20, 20, -6, 5, 0.05) << 12.0 << ForecastState::NotDrying;
        QTest::newRow("below the target")
            << dryingReadings(30, 20, 1.0, 6, 3, 0.05) << 2.0 << ForecastState::TargetReached;
        QTest::newRow("levels off above")
            << dryingReadings(30, 20, 3.0, 6, 4, 0.05) << 2.0 << ForecastState::TargetUnreachable;
    }
    void plainStates() {
        QFETCH(QList<QPointF>, readings);
        QFETCH(double, target);
        QFETCH(ForecastState, state);
        const DryingForecast f = chart::forecastDrying(readings, target);
        QCOMPARE(f.state, state);
        QCOMPARE(f.hasCurve(), state != ForecastState::NotEnoughData);
    }

    void groupsTheSeriesOfOneObject_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("material");
        // The other selected series, ids 2, 3, …, as "caption|material".
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QList<int>>("group");
        QTest::newRow("same object")
            << "Bad" << "Zementestrich" << QStringList{"Bad|Zementestrich", " Bad |Zementestrich "}
            << QList<int>{1, 2, 3};
        QTest::newRow("different material")
            << "Bad" << "Zementestrich" << QStringList{"Bad|Anhydritestrich"} << QList<int>{};
        QTest::newRow("other objects left out")
            << "Bad" << "Zementestrich"
            << QStringList{"Küche|Zementestrich", "Bad|Anhydritestrich", "Bad|Zementestrich"}
            << QList<int>{1, 4};
        QTest::newRow("caption differs in case")
            << "Bad" << "Zementestrich" << QStringList{"bad|Zementestrich"} << QList<int>{};
        QTest::newRow("blank captions")
            << " " << "Zementestrich" << QStringList{"|Zementestrich", "  |Zementestrich"}
            << QList<int>{};
        QTest::newRow("no material on either")
            << "Wand Nord" << "" << QStringList{"Wand Nord|"} << QList<int>{1, 2};
        QTest::newRow("one series") << "Bad" << "Zementestrich" << QStringList{} << QList<int>{};
    }
    void groupsTheSeriesOfOneObject() {
        QFETCH(QString, caption);
        QFETCH(QString, material);
        QFETCH(QStringList, others);
        QFETCH(QList<int>, group);
        QList<chart::SeriesObject> candidates;
        for (const QString& other : others)
            candidates.append({int(candidates.size()) + 2, other.section('|', 0, 0),
                               other.section('|', 1, 1)});
        // The charted series may be among the selected ones too.
        candidates.append({1, caption, material});
        QCOMPARE(chart::sameObjectSeries({1, caption, material}, candidates), group);
    }

    void forecastsTheObjectFromTheMeansOfItsVisits() {
        const double tau = 12;
        QList<chart::ChartSeriesData> visits = dryingVisits(10, 3, 1.5, 6, tau, 0.1);
        // A visit without moisture readings is left out; a reading without moisture counts for
        // neither mean of its visit.
        chart::ChartSeriesData empty = visits.first();
        empty.measurementId = 99;
        for (chart::ChartRow& row : empty.rows)
            row.mval = qQNaN();
        visits.insert(3, empty);
        visits[1].rows.last().mval = qQNaN();

        const QList<QPointF> means = chart::visitMeans(visits);
        QCOMPARE(means.size(), 10);
        QVERIFY(std::is_sorted(means.cbegin(), means.cend(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
        // The second visit's point: the mean of its five readings with moisture, at the mean
        // of their times (0, 1, 2, 3 and 12 minutes).
        double moisture = 0;
        for (int i = 0; i < 5; ++i)
            moisture += visits[1].rows[i].mval;
        QCOMPARE(means[1].y(), moisture / 5);
        QCOMPARE(qint64(means[1].x()),
                 visits[1].rows.first().mdate.toMSecsSinceEpoch() + 18 * 60 * 1000 / 5);

        // 1.5 + 6·exp(−t/12) = 2 at t = 12·ln 12 = 29.8 days, after the last visit on day 27.
        const DryingForecast ahead = chart::forecastDrying(means, 2.0);
        QCOMPARE(ahead.model, DryingModel::Exponential);
        QVERIFY2(std::abs(ahead.tauDays - tau) <= 0.1 * tau,
                 qPrintable(QString::number(ahead.tauDays)));
        QCOMPARE(ahead.state, ForecastState::Forecast);
        const double expected = tau * std::log(12.0);
        const double at = days(ahead.targetMsecs - kStart);
        QVERIFY2(std::abs(at - expected) <= 0.1 * expected, qPrintable(QString::number(at)));
        // 4.0 was passed on day 12·ln 2.4 = 10.5.
        QCOMPARE(chart::forecastDrying(means, 4.0).state, ForecastState::TargetReached);

        // Three visits are too few points, as three readings are for one series.
        QCOMPARE(chart::forecastDrying(chart::visitMeans(visits.mid(0, 3)), 2.0).state,
                 ForecastState::NotEnoughData);
    }

    void shippedTargetsAreReadable() {
        TestSandbox sandbox;
        // The program folder's file gives wood and screed their own targets.
        QCOMPARE(chart::DryingTargets::targetFor("Fichte"), 15.0);
        QCOMPARE(chart::DryingTargets::targetFor("Zementestrich"), 2.0);
    }

    void targetsPerMaterial() {
        TestSandbox sandbox;
        const QString program = sandbox.filePath("program");
        QDir().mkpath(program);
        support::Folders::setProgramDir(program);
        // Without the site's file every material gets the built-in target.
        QCOMPARE(chart::DryingTargets::targetFor("Zementestrich"),
                 chart::DryingTargets::kFallbackTarget);
        QFile site(program + "/dryingtargets.ini");
        QVERIFY(site.open(QIODevice::WriteOnly));
        site.write("[TARGETS]\nDEFAULT=14\nZementestrich=2\nAnhydritestrich=0.5\n");
        site.close();
        QCOMPARE(chart::DryingTargets::targetFor("zementestrich"), 2.0);
        QCOMPARE(chart::DryingTargets::targetFor("Fichte"), 14.0);
        QCOMPARE(chart::DryingTargets::targetFor(""), 14.0);
        // The user's choice is remembered for its material alone, with a decimal point.
        chart::DryingTargets::remember("Zementestrich", 1.8);
        QCOMPARE(support::Settings::readString("FORECAST", "Zementestrich"), QString("1.8"));
        QCOMPARE(chart::DryingTargets::targetFor("Zementestrich"), 1.8);
        QCOMPARE(chart::DryingTargets::targetFor("Anhydritestrich"), 0.5);
    }
};

QTEST_MAIN(TestDryingForecast)
#include "tst_dryingforecast.moc"
