// Drying forecast on a long series: N readings of a noisy drying curve; times in the same run
//   (a) one plain pass over the readings (their mean; the reference),
//   (b) building the chart's curves from the value rows, which opening the chart does anyway,
//   (c) the forecast's fit,
// and prints (c)/(a) and (c)/(b) as CPU-time medians, with (c) in milliseconds, the target
// being at most 50 ms at 100,000 readings.
//
// Usage: bench_forecast [readings=100000] [repeats=9]

#include "BenchDatabase.h"
#include "chart/ChartData.h"
#include "chart/DryingForecast.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>

namespace {

chart::ChartSeriesData dryingSeries(int count) {
    chart::ChartSeriesData data{1, {}};
    const QDateTime start(QDate(2026, 3, 2), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        const double days = 20.0 * i / count;
        const double noise = 0.1 * std::sin(i * 12.9898) * std::cos(i * 78.233);
        data.rows.append({start.addSecs(qint64(days * 86400)), i + 1,
                          1.5 + 6 * std::exp(-days / 6) + noise, "%", 20.0, "°C"});
    }
    return data;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 9;
    const chart::ChartSeriesData data = dryingSeries(count);
    const QList<QPointF> readings = chart::buildCurves(data, chart::ChartXAxis::Time).moisture;

    std::vector<double> pass, curves, fit;
    double sink = 0;
    chart::DryingForecast forecast;
    for (int run = 0; run < repeats; ++run) {
        double start = bench::cpuMs();
        double sum = 0;
        for (const QPointF& reading : readings)
            sum += reading.y();
        sink += sum / double(readings.size());
        pass.push_back(bench::cpuMs() - start);

        start = bench::cpuMs();
        sink += double(chart::buildCurves(data, chart::ChartXAxis::Time).moisture.size());
        curves.push_back(bench::cpuMs() - start);

        start = bench::cpuMs();
        forecast = chart::forecastDrying(readings, 2.0);
        fit.push_back(bench::cpuMs() - start);
    }
    std::printf("%d readings, CPU-time medians of %d runs (ms)\n", count, repeats);
    std::printf("(a) plain pass over the readings   %9.3f\n", bench::median(pass));
    std::printf("(b) building the chart's curves    %9.3f\n", bench::median(curves));
    std::printf("(c) the forecast's fit             %9.3f\n", bench::median(fit));
    std::printf("ratio (c)/(a): %.1f   (c)/(b): %.2f   fit tau %.2f days (true 6)   [%g]\n",
                bench::median(fit) / bench::median(pass),
                bench::median(fit) / bench::median(curves), forecast.tauDays, sink > 0 ? 0.0 : 1.0);
    return 0;
}
