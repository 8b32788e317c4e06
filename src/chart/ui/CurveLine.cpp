/*
 * Cuts one curve's line into separate series at given X values so that the line shows gaps, while
 * the curve's own series keeps every point. setPoints rebuilds the piece series only when their
 * count changes. removePieces and addPieces switch the curve's pen between the saved pen and a
 * hidden copy, so that either the curve or its pieces draw the line, never both.
 */
#include "chart/ui/CurveLine.h"

#include "chart/ChartData.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>

namespace chart {

CurveLine::CurveLine(QChart* chart, QLineSeries* series)
    : m_chart(chart), m_series(series), m_pen(series->pen()) {}

void CurveLine::setPoints(const QList<QPointF>& points, const QList<double>& breaks) {
    // Without breaks no pieces are wanted, so any existing pieces are removed and the curve's own
    // series draws the line again.
    const QList<QList<QPointF>> pieces =
        breaks.isEmpty() ? QList<QList<QPointF>>() : splitAtBreaks(points, breaks);
    // When the count of pieces stays the same, the existing series are only given new points, so
    // they are not removed from and re-added to the chart on every update.
    if (m_pieces.size() != pieces.size()) {
        removePieces();
        addPieces(pieces.size());
    }
    m_series->replace(points);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        m_pieces[i]->replace(pieces[i]);
}

void CurveLine::clear() {
    removePieces();
    m_series->clear();
}

void CurveLine::removePieces() {
    for (QLineSeries* piece : std::as_const(m_pieces)) {
        m_chart->removeSeries(piece);
        delete piece;
    }
    m_pieces.clear();
    // Puts the saved pen back, because the curve's line was hidden only while pieces existed.
    m_series->setPen(m_pen);
}

void CurveLine::addPieces(qsizetype count) {
    if (count == 0)
        return;
    QPen hidden = m_pen;
    hidden.setStyle(Qt::NoPen); // keeps the colour for the legend and the value labels
    m_series->setPen(hidden);
    for (qsizetype i = 0; i < count; ++i) {
        auto* piece = new QLineSeries(m_chart);
        piece->setPen(m_pen);
        m_chart->addSeries(piece);
        // Each piece is added to the chart before it takes the curve's axes, because a series must
        // be in a chart before it can attach an axis.
        for (QAbstractAxis* axis : m_series->attachedAxes())
            piece->attachAxis(axis);
        for (QLegendMarker* marker : m_chart->legend()->markers(piece))
            marker->setVisible(false);
        m_pieces.append(piece);
    }
}

} // namespace chart
