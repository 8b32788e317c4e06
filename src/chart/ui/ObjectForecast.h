#pragma once

#include "chart/ChartData.h"
#include "chart/ui/ForecastOverlay.h"

#include <QList>
#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

class QAbstractAxis;
class QChart;
class QCheckBox;
class QLineSeries;
class QValueAxis;
class QWidget;

namespace chart {

// The drying forecast of one object measured on several visits, each visit a series of its
// own. The series of the object are offered as a choice beside the forecast's controls; when
// it is chosen, every series becomes one point (its mean, see visitMeans), the points are drawn
// as a curve of their own and the forecast is fitted over them. The series' value rows are read
// at the first choice, and only their means are kept.
class ObjectForecast : public QObject {
    Q_OBJECT
public:
    using RowsLoader = std::function<ChartSeriesData(int measurementid)>;

    ObjectForecast(QChart* chart, QValueAxis* moistureAxis, RowsLoader loader,
                   QWidget* controlsParent);

    QCheckBox* box() const { return m_box; }
    QLineSeries* curve() const { return m_curve; }
    // Offers the choice for these series of one object; fewer than two offer nothing.
    void offer(const QList<int>& seriesIds);
    bool isChosen() const;
    // One point per series that has readings, in time order; read at the first choice.
    const QList<QPointF>& means() const { return m_means; }

    void attachHorizontalAxis(QAbstractAxis* axis);
    // Draws the means while the choice is made and the time axis is shown; nothing otherwise.
    void draw(ChartXAxis axis);
    // The extent of the drawn means, X as msecs since the epoch.
    std::optional<ForecastOverlay::Extent> extent() const;
    void retranslate();

signals:
    // The choice was made or taken back.
    void chosenChanged(bool chosen);

private:
    bool readMeans();

    QChart* m_chart;
    QCheckBox* m_box;
    QLineSeries* m_curve;
    RowsLoader m_loader;
    QList<int> m_seriesIds;
    QList<QPointF> m_means;
    bool m_read = false;
};

} // namespace chart
