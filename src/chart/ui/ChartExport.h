#pragma once

#include "chart/ChartData.h"

#include <QDialog>

class QChartView;
class QListWidget;
class QPaintDevice;

namespace chart {

enum class ChartExportFormat { Png, Jpeg, Bmp, Svg, Pdf, Csv };

// Draws the chart onto the device (a printer page, a PDF, an image), as large as fits
// without distortion.
void renderChart(QChartView& view, QPaintDevice& device);

// Writes the chart as a picture or document, or its data as CSV, to `path`; throws
// support::Error when the file cannot be written.
void exportChart(QChartView& view, const ChartSeriesData& data, ChartExportFormat format,
                 const QString& path);

// The chart's export dialog: the user picks a format and then a file.
class ChartExportDialog : public QDialog {
    Q_OBJECT
public:
    ChartExportDialog(QChartView& view, const ChartSeriesData& data, QWidget* parent = nullptr);

    void selectFormat(ChartExportFormat format);
    // Asks for the file name and writes it; false when the user cancelled or writing failed.
    bool exportSelected();

private:
    QChartView& m_view;
    const ChartSeriesData& m_data;
    QListWidget* m_formats;
};

} // namespace chart
