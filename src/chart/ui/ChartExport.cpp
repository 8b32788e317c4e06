/*
 * Writes the chart as a raster image, SVG, PDF or CSV file, and offers this through a dialog. The
 * dialog lists the rows of kFormats, storing each format's enum value in the item's user role. On
 * Save it asks for a path, adds the format's suffix when none was typed, and calls exportChart.
 * exportChart dispatches to one writer per kind. Each writer throws support::Error when the file
 * cannot be written. exportSelected logs that error, shows it and keeps the dialog open.
 */
#include "chart/ui/ChartExport.h"

#include "support/Error.h"
#include "support/EventLog.h"
#include "support/UserPrompts.h"

#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QVBoxLayout>

namespace chart {
namespace {

// One row per export format. Table order is the dialog's list order, and the first row is the
// preselected format.
struct FormatInfo {
    ChartExportFormat format;
    const char* name;
    const char* suffix;
    const char* imageFormat; // for QImage::save; none for vector and data formats
};

// The names are only marked for translation here, with the dialog's context. tr translates them
// when the list is filled.
const FormatInfo kFormats[] = {
    {ChartExportFormat::Png, QT_TRANSLATE_NOOP("chart::ChartExportDialog", "PNG-Bild"), "png",
     "PNG"},
    {ChartExportFormat::Jpeg, QT_TRANSLATE_NOOP("chart::ChartExportDialog", "JPEG-Bild"),
     "jpg", "JPEG"},
    {ChartExportFormat::Bmp, QT_TRANSLATE_NOOP("chart::ChartExportDialog", "BMP-Bild"), "bmp",
     "BMP"},
    {ChartExportFormat::Svg, QT_TRANSLATE_NOOP("chart::ChartExportDialog", "SVG-Grafik"),
     "svg", nullptr},
    {ChartExportFormat::Pdf, QT_TRANSLATE_NOOP("chart::ChartExportDialog", "PDF-Dokument"),
     "pdf", nullptr},
    {ChartExportFormat::Csv,
     QT_TRANSLATE_NOOP("chart::ChartExportDialog", "Daten als CSV-Tabelle"), "csv", nullptr},
};

// Every ChartExportFormat value has a row in kFormats, so the loop always returns before the end.
const FormatInfo& info(ChartExportFormat format) {
    for (const FormatInfo& entry : kFormats) {
        if (entry.format == format)
            return entry;
    }
    Q_UNREACHABLE();
}

support::Error notWritten(const QString& path) {
    return support::Error(
        ChartExportDialog::tr("Die Datei %1 konnte nicht geschrieben werden.").arg(path));
}

void writeImage(QChartView& view, const QString& path, const char* format) {
    // The image has the view's on-screen size. It is filled white first, because RGB32 has no
    // transparency and areas the chart leaves unpainted would otherwise be undefined.
    QImage image(view.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    renderChart(view, image);
    if (!image.save(path, format))
        throw notWritten(path);
}

// After rendering, the file's size is checked. QFileInfo gives 0 for a missing or empty file, and
// both count as not written.
void writeSvg(QChartView& view, const QString& path) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(view.size());
    svg.setViewBox(QRect(QPoint(0, 0), view.size()));
    svg.setTitle(view.chart()->title());
    QPainter painter;
    if (!painter.begin(&svg))
        throw notWritten(path);
    view.render(&painter);
    painter.end();
    if (!QFileInfo(path).size())
        throw notWritten(path);
}

void writePdf(QChartView& view, const QString& path) {
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // A landscape A4 page, into whose viewport the chart is scaled with its aspect ratio kept.
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setTitle(view.chart()->title());
    pdf.setCreator(QStringLiteral("Quillbox"));
    QPainter painter;
    if (!painter.begin(&pdf))
        throw notWritten(path);
    view.render(&painter, QRectF(painter.viewport()), view.viewport()->rect(), Qt::KeepAspectRatio);
    painter.end();
}

void writeCsv(const ChartSeriesData& data, const QString& path) {
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed export
    // therefore leaves an existing file unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw notWritten(path);
    // The byte order mark lets spreadsheets read units such as "°C" as UTF-8.
    file.write("\xEF\xBB\xBF");
    file.write(chartCsv(data).toUtf8());
    if (!file.commit())
        throw notWritten(path);
}

} // namespace

// The painter ends when it goes out of scope here, so the device is fully painted when this
// returns. writeImage relies on that before saving.
void renderChart(QChartView& view, QPaintDevice& device) {
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    // The view's viewport is mapped onto the whole device. KeepAspectRatio shrinks it to fit
    // without stretching.
    view.render(&painter, QRectF(0, 0, device.width(), device.height()), view.viewport()->rect(),
                Qt::KeepAspectRatio);
}

void exportChart(QChartView& view, const ChartSeriesData& data, ChartExportFormat format,
                 const QString& path) {
    switch (format) {
    // The three raster formats share one writer, each passing its QImage format name from the
    // table.
    case ChartExportFormat::Png:
    case ChartExportFormat::Jpeg:
    case ChartExportFormat::Bmp:
        writeImage(view, path, info(format).imageFormat);
        break;
    case ChartExportFormat::Svg:
        writeSvg(view, path);
        break;
    case ChartExportFormat::Pdf:
        writePdf(view, path);
        break;
    case ChartExportFormat::Csv:
        writeCsv(data, path);
        break;
    }
}

// The view and the data are held by reference, so both must outlive the dialog.
ChartExportDialog::ChartExportDialog(QChartView& view, const ChartSeriesData& data, QWidget* parent)
    : QDialog(parent), m_view(view), m_data(data) {
    setObjectName("ChartExportDialog");
    setWindowTitle(tr("Export"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(tr("Format:"), this));
    m_formats = new QListWidget(this);
    for (const FormatInfo& entry : kFormats) {
        auto* item = new QListWidgetItem(
            QStringLiteral("%1 (*.%2)").arg(tr(entry.name), QLatin1String(entry.suffix)));
        // The format travels as an int in the user role, which selectFormat and exportSelected
        // read back.
        item->setData(Qt::UserRole, int(entry.format));
        m_formats->addItem(item);
    }
    m_formats->setCurrentRow(0);
    column->addWidget(m_formats);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton(tr("Speichern …"), QDialogButtonBox::AcceptRole);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    column->addWidget(buttons);
    // The dialog closes only after a successful export. A cancelled file choice or a failed write
    // leaves it open for another try.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (exportSelected())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click emits the button box's accepted signal, taking the same path as the Save
    // button.
    connect(m_formats, &QListWidget::itemDoubleClicked, buttons, &QDialogButtonBox::accepted);
}

void ChartExportDialog::selectFormat(ChartExportFormat format) {
    for (int row = 0; row < m_formats->count(); ++row) {
        if (m_formats->item(row)->data(Qt::UserRole).toInt() == int(format))
            m_formats->setCurrentRow(row);
    }
}

bool ChartExportDialog::exportSelected() {
    // This relies on a current item, which the constructor sets to the first row.
    const auto format = ChartExportFormat(m_formats->currentItem()->data(Qt::UserRole).toInt());
    const FormatInfo& entry = info(format);
    // The item's text, for example "PNG-Bild (*.png)", is passed as the file filter.
    QString path = support::prompts().chooseSaveFile(tr("Export"), QString(),
                                                     m_formats->currentItem()->text());
    if (path.isEmpty())
        return false;
    // A suffix is added only when none was typed: "chart" with PNG becomes "chart.png".
    // "chart.txt" is kept and written in the chosen format.
    if (QFileInfo(path).suffix().isEmpty())
        path += '.' + QLatin1String(entry.suffix);
    try {
        exportChart(m_view, m_data, format, path);
    } catch (const support::Error& error) {
        support::writeLog(error.text(), false);
        support::prompts().message(tr("Export"), error.text(), support::UserPrompts::Icon::Error);
        return false;
    }
    return true;
}

} // namespace chart
