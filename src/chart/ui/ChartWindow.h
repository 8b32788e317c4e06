#pragma once

#include "chart/ChartData.h"

#include <QDialog>
#include <QImage>
#include <QStyle>

#include <functional>
#include <memory>
#include <optional>

class QAbstractAxis;
class QAction;
class QChart;
class QCheckBox;
class QDoubleSpinBox;
class QLineSeries;
class QTimer;
class QToolBar;
class QValueAxis;

namespace chart {

class ChartView;
class CurveLine;
class ForecastOverlay;
class ObjectForecast;
class ValueLabels;

// Fetches the value rows of one series, ordered by POS.
using ChartRowsLoader = std::function<ChartSeriesData(int measurementid)>;

// The chart window ("Auswertung"): one series as two curves, moisture on the left axis and
// temperature on the right, against time or position.
class ChartWindow : public QDialog {
    Q_OBJECT
public:
    // Markers and value labels are drawn only while at most this many points are in view:
    // beyond that they hide the curve and make every repaint slow. Zooming in shows them.
    static constexpr qsizetype kMaxDecoratedPoints = 2000;

    // currentSeriesId is the series under the browser's cursor; the first load takes it.
    ChartWindow(ChartRowsLoader loader, int currentSeriesId, QWidget* parent = nullptr);
    ~ChartWindow() override;

    // Fill the chart for m_measurementId with time (loadTime) or position (loadPos) on the
    // horizontal axis.
    void loadTime();
    void loadPos();

    // Zooms every axis about the middle of its range (the tool bar's Zoom + and Zoom -).
    void zoomChart(double percent);
    // Returns to the ranges the chart had after loading and the start-up zoom.
    void resetZoom();
    bool isZoomed() const { return m_zoomed; }

    int measurementId() const { return m_measurementId; }
    const ChartSeriesData& data() const { return m_data; }
    QChart* chart() const { return m_chart; }
    ChartView* view() const { return m_view; }
    QLineSeries* moistureSeries() const { return m_moistureSeries; }
    QLineSeries* temperatureSeries() const { return m_temperatureSeries; }
    QAbstractAxis* horizontalAxis() const { return m_axisX; }
    QValueAxis* moistureAxis() const { return m_axisLeft; }
    QValueAxis* temperatureAxis() const { return m_axisRight; }
    const CurveLine& moistureLine() const { return *m_moistureLine; }
    const ValueLabels& moistureLabels() const { return *m_moistureLabels; }
    const ValueLabels& temperatureLabels() const { return *m_temperatureLabels; }
    QToolBar* toolBar() const { return m_toolBar; }
    // The drying forecast's controls and the text it shows on the chart.
    QCheckBox* forecastBox() const { return m_forecastBox; }
    QDoubleSpinBox* targetBox() const { return m_targetBox; }
    const ForecastOverlay& forecast() const { return *m_forecast; }
    // The forecast over several series of the object charted: offered for the given series
    // (the charted one among them), made over their means when chosen.
    void offerObjectForecast(const QList<int>& seriesIds);
    const ObjectForecast& objectForecast() const { return *m_objectForecast; }
    // What is drawn now: the buttons' states limited by the number of points in view.
    bool markersShown() const { return m_markersShown; }
    bool valueLabelsShown() const;

    // The range of a value or date-time axis, date-times as msecs since the epoch.
    static ValueRange axisRange(const QAbstractAxis* axis);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QAction* addTool(const char* name, QStyle::StandardPixmap icon, bool checkable = false,
                     bool checked = false);
    void buildChart();
    QWidget* buildForecastControls();
    void updateForecast();
    void forecastChanged();
    void load(ChartXAxis axis);
    void useHorizontalAxis(ChartXAxis axis);
    void applyAutomaticRanges();
    void scheduleRefresh();
    void refreshView();
    void drawCurves();
    void zoomAll(double percent, QPointF anchor);
    void startupZoom();
    void updateDecorations();
    void updateTimeTicks();
    void updateAxisTitles();
    void updateChartTitle();
    void retranslate();
    void printChart();
    void exportChart();

    ChartRowsLoader m_loader;
    int m_currentSeriesId;
    int m_measurementId = 0;
    ChartSeriesData m_data;
    std::optional<int> m_fetchedId;
    ChartCurves m_curves;
    ChartXAxis m_axisKind = ChartXAxis::Time;

    QToolBar* m_toolBar;
    QAction* m_closeAction;
    QAction* m_printAction;
    QAction* m_exportAction;
    QAction* m_valuesAction;
    QAction* m_marksAction;
    QAction* m_timelineAction;
    QAction* m_zoomInAction;
    QAction* m_zoomOutAction;
    QCheckBox* m_forecastBox;
    QDoubleSpinBox* m_targetBox;

    QChart* m_chart;
    ChartView* m_view;
    QLineSeries* m_moistureSeries;
    QLineSeries* m_temperatureSeries;
    QAbstractAxis* m_axisX = nullptr;
    QValueAxis* m_axisLeft;
    QValueAxis* m_axisRight;
    std::unique_ptr<CurveLine> m_moistureLine;
    std::unique_ptr<CurveLine> m_temperatureLine;
    ValueLabels* m_moistureLabels;
    ValueLabels* m_temperatureLabels;
    ForecastOverlay* m_forecast;
    ObjectForecast* m_objectForecast;
    QImage m_moistureMarker;
    QImage m_temperatureMarker;
    QTimer* m_startupTimer;

    struct Ranges {
        ValueRange x, left, right;
    };
    Ranges currentRanges() const;
    void setRanges(const Ranges& ranges);
    void zoomToSameReadings(const Ranges& zoomed, const ValueRange& formerHome);
    Ranges m_home;
    bool m_zoomed = false;
    bool m_markersShown = false;
    bool m_thinned = false; // the chart holds the curves thinned to the view
    bool m_refreshPending = false;
};

} // namespace chart
