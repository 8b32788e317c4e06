#pragma once

#include "chart/ChartData.h"
#include "chart/DryingForecast.h"

#include <QObject>
#include <QString>

#include <optional>

class QAbstractAxis;
class QChart;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

namespace chart {

// The drying forecast drawn on the chart: the fitted curve from the first reading to the
// forecast date, a line at the target and a text line with the result at the plot's top right.
// Being part of the chart, it is printed and exported with it.
class ForecastOverlay : public QObject {
    Q_OBJECT
public:
    ForecastOverlay(QChart* chart, QValueAxis* moistureAxis);

    void attachHorizontalAxis(QAbstractAxis* axis);
    void show(const DryingForecast& forecast, double target, const QString& unit);
    // The forecast is made on the time axis only; on the position axis the text says so.
    void showNeedsTimeAxis();
    void hide();

    QString text() const;
    // The extent of the drawn curve and target line, X as msecs since the epoch.
    struct Extent {
        ValueRange x, moisture;
    };
    std::optional<Extent> extent() const { return m_extent; }

    void plotAreaChanged();
    void retranslate();

private:
    enum class Mode { Hidden, NeedsTimeAxis, Shown };
    QString message() const;
    QString valueText(double value) const;
    void redraw();

    QChart* m_chart;
    QLineSeries* m_curve;
    QLineSeries* m_targetLine;
    QGraphicsSimpleTextItem* m_text;
    Mode m_mode = Mode::Hidden;
    DryingForecast m_forecast;
    double m_target = 0;
    QString m_unit;
    std::optional<Extent> m_extent;
};

} // namespace chart
