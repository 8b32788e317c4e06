/*
 * Writes a measurement protocol as an .xlsx workbook: a title, the header parameters present in
 * the data, then a time column and one value column per channel, with a line chart beside them.
 * libxlsxwriter writes everything to a ".partial" file. Once that file is closed, it is either
 * renamed to the target or copied into it with its chart part swapped for lineChartXml's, which
 * adds the right axis. A scope guard removes the partial file on every exit.
 */
#include "output/ProtocolWorkbook.h"

#include "output/XlsxChart.h"
#include "support/Error.h"
#include "support/IniFile.h"
#include "support/RegionalFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <xlsxwriter.h>

namespace output {
namespace {

// The entry swapped after closing; the one chart added below is the workbook's first.
const char* const kChartPart = "xl/charts/chart1.xml";
constexpr int kDefaultChartWidth = 480; // libxlsxwriter's chart size at scale 1
constexpr int kDefaultChartHeight = 288;

// The Excel date-time of a date-time text of the data files; nullopt when it cannot be read.
std::optional<lxw_datetime> excelDateTime(const QString& text) {
    const QDateTime value = support::parseDateTime(text);
    if (!value.isValid())
        return std::nullopt;
    const QTime time = value.time();
    // Milliseconds go into fractional seconds: 12 s and 250 ms become 12.25.
    return lxw_datetime{value.date().year(), value.date().month(),
                        value.date().day(),  time.hour(),
                        time.minute(),       time.second() + time.msec() / 1000.0};
}

// The same as a serial number (days since 30 December 1899), for the chart's cache.
double excelSerial(const lxw_datetime& value) {
    const QDate date(value.year, value.month, value.day);
    // E.g. 1 January 1900 at 18:00 is 2 days after the base plus 0.75, so 2.75.
    return QDate(1899, 12, 30).daysTo(date) +
           (value.hour * 3600 + value.min * 60 + value.sec) / 86400.0;
}

// Owns the libxlsxwriter handle and closes it exactly once: either through close(), which reports
// errors, or in the destructor when an exception leaves first.
class Workbook {
public:
    explicit Workbook(const QString& path)
        : m_path(QFile::encodeName(path)), m_book(workbook_new(m_path.constData())) {
        if (!m_book)
            throw support::Error(QStringLiteral("Cannot create %1").arg(path));
    }
    ~Workbook() {
        if (m_book)
            workbook_close(m_book); // only after a failure: close() releases it otherwise
    }

    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_book; }
    void close() {
        // Nulling the handle before closing keeps the destructor from closing it again, even when
        // close() throws.
        const lxw_error error = workbook_close(std::exchange(m_book, nullptr));
        if (error != LXW_NO_ERROR)
            throw support::Error(
                QStringLiteral("Cannot write %1: %2")
                    .arg(QFile::decodeName(m_path), QString::fromUtf8(lxw_strerror(error))));
    }

private:
    // Declared before m_book so it is built first, because the initializer of m_book reads it.
    QByteArray m_path;
    lxw_workbook* m_book;
};

void check(lxw_error error, const char* what) {
    if (error != LXW_NO_ERROR)
        throw support::Error(QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                                          QString::fromUtf8(lxw_strerror(error))));
}

// E.g. caption "Moisture" and unit "%" give "Moisture [%]"; without a unit the caption stands
// alone.
QString channelHeading(const ProtocolChannel& channel) {
    return channel.unit.isEmpty() ? channel.caption
                                  : QStringLiteral("%1 [%2]").arg(channel.caption, channel.unit);
}

} // namespace

// The language template gives the texts and the header rows; the generator file gives the number
// format and the chart size, whose defaults are the layout's own initial values.
ProtocolLayout ProtocolLayout::read(const support::IniFile& languageTemplate,
                                    const support::IniFile& generator) {
    const QString protocol = QStringLiteral("protocol");
    const QString header = QStringLiteral("header");
    const QString layoutSection = QStringLiteral("layout");
    ProtocolLayout layout;
    layout.title = languageTemplate.readString(protocol, QStringLiteral("title"));
    layout.sheet =
        languageTemplate.readString(protocol, QStringLiteral("sheet"), QStringLiteral("Protocol"));
    layout.file =
        languageTemplate.readString(protocol, QStringLiteral("file"), QStringLiteral("protocol"));
    layout.timeColumn = languageTemplate.readString(protocol, QStringLiteral("timecolumn"));
    layout.dateTimeFormat = languageTemplate.readString(protocol, QStringLiteral("datetimeformat"),
                                                        QStringLiteral("dd.mm.yyyy hh:mm:ss"));
    for (const QString& key : languageTemplate.keys(header))
        layout.header.append({key.toUpper(), languageTemplate.readString(header, key)});
    layout.valueFormat =
        generator.readString(layoutSection, QStringLiteral("valueformat"), QStringLiteral("0.0#"));
    layout.chartWidth =
        generator.readInteger(layoutSection, QStringLiteral("chartwidth"), layout.chartWidth);
    layout.chartHeight =
        generator.readInteger(layoutSection, QStringLiteral("chartheight"), layout.chartHeight);
    return layout;
}

QString writeProtocolWorkbook(const ProtocolData& data, const ProtocolLayout& layout,
                              const QString& folder) {
    QString name = QFileInfo(layout.file).fileName(); // a name, never a path
    if (name.isEmpty())
        name = QStringLiteral("protocol");
    // Folder and name are joined without a separator, so the folder must end in one: "out/",
    // "protocol" and id 17 give "out/protocol_17.xlsx".
    const QString target = QStringLiteral("%1%2_%3.xlsx")
                               .arg(folder, name, data.parameter("IBTMeasurementMEASUREMENTID"));
    const QString partial = target + QStringLiteral(".partial");
    // Declared before the workbook, so it also removes what an abandoned workbook leaves.
    const auto removePartial = qScopeGuard([&partial] { QFile::remove(partial); });

    Workbook book(partial);
    const QByteArray sheetName = layout.sheet.toUtf8();
    // Checked first, so an unusable sheet name ends in a message instead of a null worksheet.
    check(workbook_validate_sheet_name(book.get(), sheetName.constData()), "sheet name");
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheetName.constData());
    lxw_format* titleFormat = workbook_add_format(book.get());
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 14);
    lxw_format* bold = workbook_add_format(book.get());
    format_set_bold(bold);
    lxw_format* timeFormat = workbook_add_format(book.get());
    format_set_num_format(timeFormat, layout.dateTimeFormat.toUtf8().constData());
    format_set_align(timeFormat, LXW_ALIGN_LEFT);
    lxw_format* valueFormat = workbook_add_format(book.get());
    format_set_num_format(valueFormat, layout.valueFormat.toUtf8().constData());

    auto write = [sheet](int row, int column, const QString& text, lxw_format* format) {
        check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column),
                                     text.toUtf8().constData(), format),
              "cell");
    };

    // Row 0 holds the title and row 1 stays empty; then come one row per header parameter, an
    // empty row, the heading row and the data rows.
    int row = 0;
    write(row, 0, layout.title, titleFormat);
    row += 2;
    for (const auto& [column, label] : layout.header) {
        const QString key = QStringLiteral("IBTMeasurement") + column;
        // A header line whose parameter the data lacks is left out, without leaving a gap.
        if (!data.parameters.contains(key))
            continue;
        write(row, 0, label, bold);
        write(row, 1, data.parameter(key), nullptr);
        ++row;
    }
    ++row;

    const int headingRow = row;
    write(headingRow, 0, layout.timeColumn, bold);
    for (int c = 0; c < data.channels.size(); ++c)
        write(headingRow, c + 1, channelHeading(data.channels[c]), bold);
    worksheet_set_column(sheet, 0, 0, 22, nullptr);
    // Column A is 22 wide for the times; columns B onward are 18 wide for the channels.
    worksheet_set_column(sheet, 1, lxw_col_t(data.channels.size()), 18, nullptr);

    // The time column follows the first channel; every channel file has the same times.
    const QStringList times = data.channels.isEmpty() ? QStringList() : data.channels[0].times;
    QList<double> serials;
    bool allDates = true;
    for (int r = 0; r < times.size(); ++r) {
        const int cellRow = headingRow + 1 + r;
        // A readable time becomes a formatted date cell and a serial for the chart; an unreadable
        // one is written as text, and a single such text makes the chart use texts for every
        // category.
        if (const std::optional<lxw_datetime> value = excelDateTime(times[r])) {
            lxw_datetime cell = *value;
            check(worksheet_write_datetime(sheet, lxw_row_t(cellRow), 0, &cell, timeFormat),
                  "cell");
            serials << excelSerial(cell);
        } else {
            write(cellRow, 0, times[r], nullptr);
            allDates = false;
        }
    }
    for (int c = 0; c < data.channels.size(); ++c) {
        const QList<double>& values = data.channels[c].values;
        // Each channel writes only as many rows as it has values, so a shorter channel leaves
        // blanks.
        for (int r = 0; r < values.size(); ++r)
            check(worksheet_write_number(sheet, lxw_row_t(headingRow + 1 + r), lxw_col_t(c + 1),
                                         values[r], valueFormat),
                  "cell");
    }

    // Without rows there is no chart, and the partial file is simply renamed.
    const bool withChart = !times.isEmpty();
    LineChartLayout chartLayout;
    if (withChart) {
        const int first = headingRow + 1;
        // The bounds are inclusive: heading row 8 and 3 times give data rows 9 to 11.
        const int last = headingRow + int(times.size());
        chartLayout.title = layout.title;
        chartLayout.categoriesRange = absoluteRange(layout.sheet, first, 0, last);
        if (allDates)
            chartLayout.categoryNumbers = serials;
        else
            chartLayout.categoryTexts = times;
        chartLayout.categoryFormat = layout.dateTimeFormat;
        chartLayout.axes[0] = {data.parameter("LEFTAXISTITLE"),
                        data.parameter("LEFTAXISMINIMUM").toDouble(),
                        data.parameter("LEFTAXISMAXIMUM").toDouble()};
        chartLayout.axes[1] = {data.parameter("RIGHTAXISTITLE"),
                        data.parameter("RIGHTAXISMINIMUM").toDouble(),
                        data.parameter("RIGHTAXISMAXIMUM").toDouble()};
        // libxlsxwriter places and sizes the chart; its chart part is replaced afterwards by
        // one with the right axis, which libxlsxwriter cannot write.
        lxw_chart* chart = workbook_add_chart(book.get(), LXW_CHART_LINE);
        for (int c = 0; c < data.channels.size(); ++c) {
            const ProtocolChannel& channel = data.channels[c];
            const QString values = absoluteRange(layout.sheet, first, c + 1, last);
            chartLayout.lines.append({channel.caption, channel.rgb, channel.axis, values, channel.values});
            chart_add_series(chart, chartLayout.categoriesRange.toUtf8().constData(),
                             values.toUtf8().constData());
        }
        lxw_chart_options options{};
        // E.g. a width of 960 gives an x scale of 2.
        options.x_scale = double(layout.chartWidth) / kDefaultChartWidth;
        options.y_scale = double(layout.chartHeight) / kDefaultChartHeight;
        // The chart sits at the heading row with one empty column after the last channel: with 3
        // channels, columns A to D are used and the chart starts at F.
        check(worksheet_insert_chart_opt(sheet, lxw_row_t(headingRow),
                                         lxw_col_t(data.channels.size() + 2), chart, &options),
              "chart");
    }
    // The archive is complete only after closing, so the chart part can be swapped only now.
    book.close();

    // An existing target is removed first, because QFile::rename does not overwrite.
    QFile::remove(target);
    if (withChart)
        copyZipReplacing(partial, target, QString::fromLatin1(kChartPart), lineChartXml(chartLayout));
    else if (!QFile::rename(partial, target)) {
        throw support::Error(QStringLiteral("Cannot write %1").arg(target));
    }
    return target;
}

} // namespace output
