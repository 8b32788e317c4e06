#include "chart/DryingForecast.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace chart {
namespace {

constexpr double kMsecsPerDay = 24 * 60 * 60 * 1000.0;
// τ is searched on a logarithmic grid from a hundredth to ten times the readings' span; a best
// τ on either end means the readings do not show the curve's bend.
constexpr double kSmallestTau = 0.01;
constexpr double kLargestTau = 10;
constexpr int kTauGridSteps = 80;
constexpr int kRefineSteps = 40;

struct Point {
    double t; // days since the first reading
    double m;
};

// The readings as days since the first one; runs of readings averaged to at most
// kMaxFitPoints points.
std::vector<Point> fitPoints(const QList<QPointF>& readings, double origin) {
    const qsizetype n = readings.size();
    const qsizetype count = std::min(n, kMaxFitPoints);
    std::vector<Point> points;
    points.reserve(count);
    for (qsizetype bin = 0; bin < count; ++bin) {
        const qsizetype from = bin * n / count;
        const qsizetype to = (bin + 1) * n / count;
        double t = 0;
        double m = 0;
        for (qsizetype i = from; i < to; ++i) {
            t += readings[i].x();
            m += readings[i].y();
        }
        const double size = double(to - from);
        points.push_back({(t / size - origin) / kMsecsPerDay, m / size});
    }
    return points;
}

// Least squares of m = a + b·f(t): the coefficients and the sum of squared residuals, or none
// where f does not vary over the points.
struct LinearFit {
    double a = 0;
    double b = 0;
    double sse = std::numeric_limits<double>::infinity();
};

template <typename Basis>
std::optional<LinearFit> fitLinear(const std::vector<Point>& points, Basis f) {
    const double n = double(points.size());
    double sf = 0, sm = 0;
    for (const Point& p : points) {
        sf += f(p.t);
        sm += p.m;
    }
    const double mf = sf / n;
    const double mm = sm / n;
    double sff = 0, sfm = 0, smm = 0;
    for (const Point& p : points) {
        const double df = f(p.t) - mf;
        const double dm = p.m - mm;
        sff += df * df;
        sfm += df * dm;
        smm += dm * dm;
    }
    if (!(sff > 1e-12 * n))
        return std::nullopt;
    const double b = sfm / sff;
    return LinearFit{mm - b * mf, b, std::max(0.0, smm - b * sfm)};
}

std::optional<LinearFit> fitExponential(const std::vector<Point>& points, double tau) {
    return fitLinear(points, [tau](double t) { return std::exp(-t / tau); });
}

double sseAt(const std::vector<Point>& points, double logTau) {
    const auto fit = fitExponential(points, std::exp(logTau));
    return fit ? fit->sse : std::numeric_limits<double>::infinity();
}

// The τ of least squared residuals, or none when the best τ lies on the grid's ends.
std::optional<double> bestTau(const std::vector<Point>& points, double spanDays) {
    const double low = std::log(kSmallestTau * spanDays);
    const double step = (std::log(kLargestTau * spanDays) - low) / kTauGridSteps;
    int best = 0;
    double bestSse = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= kTauGridSteps; ++i) {
        const double sse = sseAt(points, low + i * step);
        if (sse < bestSse) {
            bestSse = sse;
            best = i;
        }
    }
    if (best == 0 || best == kTauGridSteps)
        return std::nullopt;
    // Golden-section search between the best grid point's neighbours.
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double a = low + (best - 1) * step;
    double b = low + (best + 1) * step;
    double c = b - ratio * (b - a);
    double d = a + ratio * (b - a);
    double sc = sseAt(points, c);
    double sd = sseAt(points, d);
    for (int i = 0; i < kRefineSteps; ++i) {
        if (sc < sd) {
            b = d;
            d = c;
            sd = sc;
            c = b - ratio * (b - a);
            sc = sseAt(points, c);
        } else {
            a = c;
            c = d;
            sc = sd;
            d = a + ratio * (b - a);
            sd = sseAt(points, d);
        }
    }
    return std::exp((a + b) / 2);
}

// Days at which the curve reaches `level`, or none when it never does.
std::optional<double> crossingDays(const DryingForecast& f, double level) {
    if (f.model == DryingModel::Linear)
        return f.slopePerDay == 0 ? std::nullopt
                                  : std::optional((level - f.equilibrium) / f.slopePerDay);
    if (level <= f.equilibrium || f.amplitude <= 0)
        return std::nullopt;
    return f.tauDays * std::log(f.amplitude / (level - f.equilibrium));
}

// The model's derivatives by its parameters at t days: (m_eq, amplitude, τ) for the
// exponential, (value at the origin, slope) for the line.
struct Gradient {
    std::array<double, 3> d{};
    int size = 0;
};

Gradient gradient(const DryingForecast& f, double t) {
    if (f.model == DryingModel::Linear)
        return {{1, t, 0}, 2};
    const double e = std::exp(-t / f.tauDays);
    return {{1, e, f.amplitude * e * t / (f.tauDays * f.tauDays)}, 3};
}

// The normal matrix JᵀJ of the fit, each fit point standing for `weight` readings, and the
// quadratic form gᵀ(JᵀJ)⁻¹g that scales the residual variance to the curve's variance at the
// point of gradient g.
class NormalMatrix {
public:
    NormalMatrix(const std::vector<Point>& points, const DryingForecast& f, double weight) {
        for (const Point& p : points) {
            const Gradient g = gradient(f, p.t);
            m_size = g.size;
            for (int i = 0; i < m_size; ++i)
                for (int j = 0; j < m_size; ++j)
                    m_a[i][j] += weight * g.d[i] * g.d[j];
        }
    }

    // None where the parameters are not determined apart (a singular or nearly singular
    // matrix once scaled to unit diagonal).
    std::optional<double> quadraticForm(const Gradient& g) const {
        std::array<std::array<double, 4>, 3> rows{};
        std::array<double, 3> scale{};
        for (int i = 0; i < m_size; ++i) {
            if (!(m_a[i][i] > 0))
                return std::nullopt;
            scale[i] = 1 / std::sqrt(m_a[i][i]);
        }
        for (int i = 0; i < m_size; ++i) {
            for (int j = 0; j < m_size; ++j)
                rows[i][j] = m_a[i][j] * scale[i] * scale[j];
            rows[i][3] = g.d[i] * scale[i];
        }
        // Gaussian elimination with partial pivoting; x = (scaled matrix)⁻¹ (scaled g).
        for (int col = 0; col < m_size; ++col) {
            int pivot = col;
            for (int r = col + 1; r < m_size; ++r)
                if (std::abs(rows[r][col]) > std::abs(rows[pivot][col]))
                    pivot = r;
            if (std::abs(rows[pivot][col]) < kSingular)
                return std::nullopt;
            std::swap(rows[col], rows[pivot]);
            for (int r = 0; r < m_size; ++r) {
                if (r == col)
                    continue;
                const double factor = rows[r][col] / rows[col][col];
                for (int c = col; c < 4; ++c)
                    rows[r][c] -= factor * rows[col][c];
            }
        }
        double form = 0;
        for (int i = 0; i < m_size; ++i)
            form += g.d[i] * scale[i] * rows[i][3] / rows[i][i];
        return form;
    }

private:
    static constexpr double kSingular = 1e-9;
    std::array<std::array<double, 3>, 3> m_a{};
    int m_size = 0;
};

double residualSe(const QList<QPointF>& readings, const DryingForecast& f, int parameters) {
    double sse = 0;
    for (const QPointF& r : readings) {
        const double d = r.y() - f.valueAt(r.x());
        sse += d * d;
    }
    return std::sqrt(sse / double(std::max<qsizetype>(1, readings.size() - parameters)));
}

} // namespace

double DryingForecast::valueAt(double msecs) const {
    const double t = (msecs - originMsecs) / kMsecsPerDay;
    if (model == DryingModel::Linear)
        return equilibrium + slopePerDay * t;
    return equilibrium + amplitude * std::exp(-t / tauDays);
}

DryingForecast forecastDrying(const QList<QPointF>& readings, double target) {
    DryingForecast f;
    if (readings.isEmpty())
        return f;
    f.firstMsecs = readings.first().x();
    f.lastMsecs = readings.last().x();
    f.originMsecs = f.firstMsecs;
    if (readings.size() < kMinimumReadings || f.lastMsecs - f.firstMsecs < kMinimumSpanMsecs)
        return f;

    const std::vector<Point> points = fitPoints(readings, f.originMsecs);
    const double spanDays = (f.lastMsecs - f.firstMsecs) / kMsecsPerDay;
    const std::optional<double> tau = bestTau(points, spanDays);
    const auto exponential = tau ? fitExponential(points, *tau) : std::nullopt;
    const double weight = double(readings.size()) / double(points.size());
    if (exponential) {
        f.model = DryingModel::Exponential;
        f.equilibrium = exponential->a;
        f.amplitude = exponential->b;
        f.tauDays = *tau;
    }
    // An exponential whose parameters the readings cannot tell apart makes no forecast.
    if (!exponential || !NormalMatrix(points, f, weight).quadraticForm(gradient(f, 0))) {
        const auto line = fitLinear(points, [](double t) { return t; });
        if (!line)
            return f;
        f.model = DryingModel::Linear;
        f.equilibrium = line->a;
        f.amplitude = 0;
        f.tauDays = 0;
        f.slopePerDay = line->b;
    }
    f.residualSe = residualSe(readings, f, f.model == DryingModel::Exponential ? 3 : 2);

    const bool falling = f.model == DryingModel::Exponential ? f.amplitude > 0 : f.slopePerDay < 0;
    if (f.valueAt(f.lastMsecs) <= target)
        f.state = ForecastState::TargetReached;
    else if (!falling)
        f.state = ForecastState::NotDrying;
    else if (f.model == DryingModel::Exponential && f.equilibrium >= target)
        f.state = ForecastState::TargetUnreachable;
    else
        f.state = ForecastState::Forecast;
    if (f.state != ForecastState::Forecast)
        return f;

    const double at = *crossingDays(f, target);
    f.targetMsecs = f.originMsecs + at * kMsecsPerDay;
    // The spread of a reading about the curve at the crossing: the residual error and the
    // curve's own uncertainty from its parameters. The curve shifted up by it reaches the
    // target later, shifted down earlier.
    const double curveShare =
        NormalMatrix(points, f, weight).quadraticForm(gradient(f, at)).value_or(0);
    const double spread = f.residualSe * std::sqrt(1 + curveShare);
    const std::optional<double> late = crossingDays(f, target - spread);
    const std::optional<double> early = crossingDays(f, target + spread);
    f.uncertaintyMsecs = late ? std::max(*late - at, at - early.value_or(at)) * kMsecsPerDay
                              : std::numeric_limits<double>::infinity();
    return f;
}

} // namespace chart
