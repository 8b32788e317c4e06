#pragma once

#include <QList>
#include <QPen>
#include <QPointF>

class QChart;
class QLineSeries;

namespace chart {

// Draws the line of one curve so that it breaks where the readings pause. The curve's own
// series keeps every point (markers, value labels, legend entry); while the curve has breaks
// it draws no line itself, and one series per piece, without a legend entry, draws the line.
class CurveLine {
public:
    CurveLine(QChart* chart, QLineSeries* series);

    // Hands the points to draw to the chart, cut at `breaks` (X values that start a piece).
    void setPoints(const QList<QPointF>& points, const QList<double>& breaks);
    // Empties the curve and drops its pieces (before its axes change).
    void clear();
    const QList<QLineSeries*>& pieces() const { return m_pieces; }

private:
    void removePieces();
    void addPieces(qsizetype count);

    QChart* m_chart;
    QLineSeries* m_series;
    QPen m_pen; // the line's pen, taken from the series when the line is built
    QList<QLineSeries*> m_pieces;
};

} // namespace chart
