#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

namespace chart {

// One value row as the chart needs it (columns of MEASUREMENTVALUE).
struct ChartRow {
    QDateTime mdate;
    int pos = 0;
    double mval = 0; // NaN where the reading has none
    QString unit;
    double mtemp = 0; // NaN where the reading has none
    QString unittemp;
};

// The value rows of one series, ordered by POS, and what names the series.
struct ChartSeriesData {
    int measurementId = 0;
    QList<ChartRow> rows;
    QString serialNumber{}; // SERIENNUMMER
    QString caption{};      // CAPTION1
    QString material{};     // SORTE
};

// The series as the chart's title names it: "SN <serial number> – <caption> – <material>",
// each part only where the series has it; empty when it has none.
QString chartSeriesName(const ChartSeriesData& data);

enum class ChartXAxis { Time, Position };

// A closed interval of axis values.
struct ValueRange {
    double min = 0;
    double max = 0;
    double span() const { return max - min; }
    bool operator==(const ValueRange&) const = default;
};

// The two curves of a series, ready for the chart: X is msecs since the epoch on the time
// axis or POS on the position axis; both lists are in ascending X order.
struct ChartCurves {
    QList<QPointF> moisture;
    QList<QPointF> temperature;
    // Extremes of the values; meaningless while the curves are empty.
    ValueRange moistureRange;
    ValueRange temperatureRange;
    ValueRange xRange;
    // X values at which the line starts again after a pause in the readings (time axis only).
    QList<double> breaks;
    bool isEmpty() const { return moisture.isEmpty() && temperature.isEmpty(); }
};

ChartCurves buildCurves(const ChartSeriesData& data, ChartXAxis axis);

// Each reading's place on the horizontal axis `from` (x) and on the other one (y), in
// ascending order of x: msecs since the epoch on the time axis, POS on the position axis.
QList<QPointF> readingPlaces(const ChartSeriesData& data, ChartXAxis from);

// The line of a curve breaks where the step to the next point is more than this many times the
// curve's usual (median) step: a merged series over two days is drawn as two lines, not as one
// straight line across the night.
inline constexpr double kCurveGapFactor = 20;

// The X values of the points that start a new piece of the line; points in ascending X order.
QList<double> curveBreaks(const QList<QPointF>& points);

// The points cut into the pieces that `breaks` starts: breaks.size() + 1 lists, empty where
// no point of a piece is given.
QList<QList<QPointF>> splitAtBreaks(const QList<QPointF>& points, const QList<double>& breaks);

// Number of points whose X lies in [from, to]; points must be in ascending X order.
qsizetype pointsInRange(const QList<QPointF>& points, double from, double to);

// The points of a curve to hand to the chart for the X range [from, to] drawn on `columns`
// pixel columns: every point in range while there are at most `limit`, otherwise the lowest
// and the highest point of each column in their X order, which draws the same envelope. The
// neighbours just outside the range are kept so that the line reaches the plot's edges.
QList<QPointF> pointsToDraw(const QList<QPointF>& points, double from, double to, int columns,
                            qsizetype limit);

// "#,##0.#"-style text in the user's regional format: grouped thousands, at most
// maxDecimals decimals, trailing zeros dropped.
QString formatChartNumber(double value, int maxDecimals);

// The rows as a text table for spreadsheets: a header line and one line per row, fields in
// the user's regional format, separated by ';' where the decimal separator is a comma.
QString chartCsv(const ChartSeriesData& data);

} // namespace chart
