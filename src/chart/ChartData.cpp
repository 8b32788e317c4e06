/*
 * Turns the value rows of one series into what the chart draws and shows. buildCurves gives each
 * row an X (msecs since the epoch through EpochMsecs, or POS), drops NaN values, keeps the
 * extremes, sorts both curves by X and, on the time axis, finds the breaks. splitAtBreaks then
 * cuts a curve into line pieces at those breaks. pointsInRange and pointsToDraw binary-search the
 * visible window, so they need that ascending X order; pointsToDraw also thins dense data to each
 * pixel column's low and high. The other functions format numbers, the series name and a CSV table
 * in the user's locale.
 */
#include "chart/ChartData.h"

#include "support/RegionalFormat.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace chart {
namespace {

// Rows come ordered by POS; their times are normally ascending too, but a merged or edited
// series may not be. The curves must be in ascending X order, so sort the rare exception.
void sortByX(QList<QPointF>& curve) {
    const auto byX = [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); };
    // The common, already ordered case costs one pass and no sort. stable_sort keeps rows with
    // equal X in their POS order.
    if (!std::is_sorted(curve.cbegin(), curve.cend(), byX))
        std::stable_sort(curve.begin(), curve.end(), byX);
}

// A reading without the value (empty in the database) has no point on the curve.
void addPoint(QList<QPointF>& curve, ValueRange& range, double x, double value) {
    if (std::isnan(value))
        return;
    // The first point kept sets both extremes. The test is on the curve and not on the row index
    // because earlier rows may have been skipped as NaN.
    range = curve.isEmpty() ? ValueRange{value, value}
                            : ValueRange{std::min(range.min, value), std::max(range.max, value)};
    curve.append(QPointF(x, value));
}

// Msecs since the epoch of a date-time. For local time QDateTime asks the C library on every
// conversion, which rereads the zone file each time; the UTC offset changes at whole hours
// at most, so it is asked once per local hour here.
class EpochMsecs {
public:
    double operator()(const QDateTime& when) {
        constexpr qint64 msecsPerHour = 3600 * 1000;
        const qint64 wallClock = (when.date().toJulianDay() - kEpochJulianDay) * kMsecsPerDay +
                                 when.time().msecsSinceStartOfDay();
        // This is a floor division, so times before 1970 fall into their own hour: a wallClock of
        // -1 gives (-1 - 3600000 + 1) / 3600000 = -1, not 0.
        const qint64 hour = wallClock >= 0 ? wallClock / msecsPerHour
                                           : (wallClock - msecsPerHour + 1) / msecsPerHour;
        if (hour != m_hour || when.timeSpec() != m_spec) {
            m_hour = hour;
            m_spec = when.timeSpec();
            m_offset = qint64(when.offsetFromUtc()) * 1000;
        }
        return double(wallClock - m_offset);
    }

private:
    static constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
    static constexpr qint64 kMsecsPerDay = 86400 * 1000;
    // No real hour equals the minimum, so the first call always fetches the offset.
    qint64 m_hour = std::numeric_limits<qint64>::min();
    Qt::TimeSpec m_spec = Qt::LocalTime;
    qint64 m_offset = 0;
};

} // namespace

ChartCurves buildCurves(const ChartSeriesData& data, ChartXAxis axis) {
    ChartCurves curves;
    const qsizetype count = data.rows.size();
    if (count == 0)
        return curves;
    curves.moisture.reserve(count);
    curves.temperature.reserve(count);
    EpochMsecs epochMsecs;
    for (qsizetype i = 0; i < count; ++i) {
        const ChartRow& row = data.rows[i];
        const double x = axis == ChartXAxis::Time ? epochMsecs(row.mdate) : double(row.pos);
        addPoint(curves.moisture, curves.moistureRange, x, row.mval);
        addPoint(curves.temperature, curves.temperatureRange, x, row.mtemp);
        // The X range also counts rows whose two values are both NaN and so have no point.
        curves.xRange = i == 0 ? ValueRange{x, x}
                               : ValueRange{std::min(curves.xRange.min, x),
                                            std::max(curves.xRange.max, x)};
    }
    sortByX(curves.moisture);
    sortByX(curves.temperature);
    // The breaks come from the moisture curve alone.
    if (axis == ChartXAxis::Time)
        curves.breaks = curveBreaks(curves.moisture);
    return curves;
}

QList<QPointF> readingPlaces(const ChartSeriesData& data, ChartXAxis from) {
    QList<QPointF> places;
    places.reserve(data.rows.size());
    EpochMsecs epochMsecs;
    for (const ChartRow& row : data.rows) {
        const double time = epochMsecs(row.mdate);
        // Equal x values are ordered by the other axis. This gives the lower and upper bound
        // searches over x a defined first and last reading.
        places.append(from == ChartXAxis::Time ? QPointF(time, row.pos) : QPointF(row.pos, time));
    }
    const auto byXThenY = [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    };
    if (!std::is_sorted(places.cbegin(), places.cend(), byXThenY))
        std::sort(places.begin(), places.end(), byXThenY);
    return places;
}

QList<double> curveBreaks(const QList<QPointF>& points) {
    QList<double> steps;
    for (qsizetype i = 1; i < points.size(); ++i) {
        // Only forward steps count, so duplicate X values never make a zero step that would pull
        // the median down.
        if (points[i].x() > points[i - 1].x())
            steps.append(points[i].x() - points[i - 1].x());
    }
    // One step has nothing to be compared with.
    if (steps.size() < 2)
        return {};
    // For an even count this takes the lower of the two middle steps. With steps 1, 1, 1, 60 the
    // median is 1 and the limit is 20, so the 60 step starts a new piece at the later point's X.
    const auto median = steps.begin() + (steps.size() - 1) / 2;
    std::nth_element(steps.begin(), median, steps.end());
    const double limit = *median * kCurveGapFactor;
    QList<double> breaks;
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (points[i].x() - points[i - 1].x() > limit)
            breaks.append(points[i].x());
    }
    return breaks;
}

QList<QList<QPointF>> splitAtBreaks(const QList<QPointF>& points, const QList<double>& breaks) {
    QList<QList<QPointF>> pieces(breaks.size() + 1);
    qsizetype piece = 0;
    for (const QPointF& point : points) {
        // The piece index only grows, so the points and the breaks must both ascend. A point
        // exactly at a break opens the new piece: breaks {10} and X values 1, 5, 10, 12 give {1,
        // 5} and {10, 12}.
        while (piece < breaks.size() && point.x() >= breaks[piece])
            ++piece;
        pieces[piece].append(point);
    }
    return pieces;
}

qsizetype pointsInRange(const QList<QPointF>& points, double from, double to) {
    const auto first = std::lower_bound(points.cbegin(), points.cend(), from,
                                        [](const QPointF& p, double x) { return p.x() < x; });
    const auto last = std::upper_bound(first, points.cend(), to,
                                       [](double x, const QPointF& p) { return x < p.x(); });
    // With from > to, upper_bound can stop before first and give a negative count.
    return last - first;
}

QList<QPointF> pointsToDraw(const QList<QPointF>& points, double from, double to, int columns,
                            qsizetype limit) {
    const auto byX = [](const QPointF& p, double x) { return p.x() < x; };
    auto begin = std::lower_bound(points.cbegin(), points.cend(), from, byX);
    auto end = std::upper_bound(begin, points.cend(), to,
                                [](double x, const QPointF& p) { return x < p.x(); });
    // One point beyond each end, so that the line runs to the edges of the plot.
    if (begin != points.cbegin())
        --begin;
    if (end != points.cend())
        ++end;
    // If to > from is false, which also holds for NaN, or there are no columns, or there are few
    // enough points, the window is handed over whole with its neighbours.
    if (end - begin <= limit || columns < 1 || !(to > from))
        return QList<QPointF>(begin, end);

    QList<QPointF> drawn;
    drawn.reserve(2 * columns + 2);
    const double width = (to - from) / columns;
    const auto columnOf = [&](const QPointF& p) {
        // The clamp puts a point at exactly `to` into the last column instead of one past it.
        return std::min(columns - 1, int((p.x() - from) / width));
    };
    auto it = begin;
    // The outside neighbour before `from` is kept as it is and not merged into column 0.
    if (it->x() < from)
        drawn.append(*it++);
    while (it != end && it->x() <= to) {
        const int column = columnOf(*it);
        auto low = it;
        auto high = it;
        for (++it; it != end && it->x() <= to && columnOf(*it) == column; ++it) {
            if (it->y() < low->y())
                low = it;
            if (it->y() > high->y())
                high = it;
        }
        // Taking the earlier of the two iterators first keeps X order. Y values 3, 1, 5 in one
        // column give the points with 1 and then 5, and a single point gives just one.
        drawn.append(*std::min(low, high));
        if (low != high)
            drawn.append(*std::max(low, high));
    }
    // This is the neighbour after `to` that was added above.
    if (it != end)
        drawn.append(*it);
    return drawn;
}

QString formatChartNumber(double value, int maxDecimals) {
    const QLocale locale;
    QString text = locale.toString(value, 'f', maxDecimals);
    const QString decimal = locale.decimalPoint();
    if (maxDecimals > 0 && text.contains(decimal)) {
        // Zeros are dropped only after the decimal separator: 2.50 becomes "2.5" and 3.00 becomes
        // "3".
        while (text.endsWith(locale.zeroDigit()))
            text.chop(1);
        if (text.endsWith(decimal))
            text.chop(decimal.size());
    }
    // A small negative value such as -0.001 with one decimal rounds to "-0.0", is stripped to
    // "-0", and is shown as plain zero.
    if (text == QLatin1String("-0"))
        text = locale.zeroDigit();
    return text;
}

QString chartSeriesName(const ChartSeriesData& data) {
    QStringList parts;
    if (!data.serialNumber.trimmed().isEmpty())
        parts << QStringLiteral("SN ") + data.serialNumber.trimmed();
    for (const QString& part : {data.caption, data.material})
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(QStringLiteral(" – "));
}

QString chartCsv(const ChartSeriesData& data) {
    const QLocale locale;
    // Where numbers use a decimal comma, a comma separator would split them, so ';' is used
    // instead.
    const QChar separator = locale.decimalPoint() == QLatin1String(",") ? ';' : ',';
    const QString dateTimeFormat = support::dateTimeFormat();
    QStringList lines{
        QStringList{"POS", "MDATE", "MVAL", "UNIT", "MTEMP", "UNITTEMP"}.join(separator)};
    lines.reserve(data.rows.size() + 1);
    // A unit never holds the separator in practice; quote it anyway so the table stays sound.
    const auto field = [separator](const QString& text) {
        if (!text.contains(separator) && !text.contains('"'))
            return text;
        // Embedded quotes are doubled inside the quoted field.
        return '"' + QString(text).replace('"', "\"\"") + '"';
    };
    const auto number = [&locale](double value) {
        // A missing reading leaves an empty field, not "nan".
        return std::isnan(value) ? QString()
                                 : locale.toString(value, 'g', QLocale::FloatingPointShortest);
    };
    for (const ChartRow& row : data.rows) {
        lines << QStringList{QString::number(row.pos),
                             field(locale.toString(row.mdate, dateTimeFormat)),
                             field(number(row.mval)),
                             field(row.unit),
                             field(number(row.mtemp)),
                             field(row.unittemp)}
                     .join(separator);
    }
    // CRLF ends every line, including the last.
    return lines.join("\r\n") + "\r\n";
}

} // namespace chart
