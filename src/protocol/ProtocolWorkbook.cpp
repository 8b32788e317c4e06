#include "protocol/ProtocolWorkbook.h"

#include "protocol/XlsxChart.h"
#include "support/Error.h"
#include "support/IniFile.h"
#include "support/RegionalFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

#include <xlsxwriter.h>

namespace protocol {
namespace {

const char* const kChartPart = "xl/charts/chart1.xml";
const char* const kHeaderNumberFormat = "#0.##"; // the series list's format of its averages
const char* const kWholeNumberFormat = "#0";     // the same for a whole number: no lone point
constexpr uint8_t kPaperA4 = 9;
// Up to this many readings the protocol is scaled to one page; a longer table goes on over
// further pages at a readable size.
constexpr int kOnePageRows = 60;
constexpr int kDefaultChartWidth = 480; // libxlsxwriter's chart size at scale 1
constexpr int kDefaultChartHeight = 288;

// The Excel date-time of a date-time text of the data files; nullopt when it cannot be read.
std::optional<lxw_datetime> excelDateTime(const QString& text) {
    const QDateTime value = support::parseDateTime(text);
    if (!value.isValid())
        return std::nullopt;
    const QTime time = value.time();
    return lxw_datetime{value.date().year(), value.date().month(),
                        value.date().day(),  time.hour(),
                        time.minute(),       time.second() + time.msec() / 1000.0};
}

// The same as a serial number (days since 30 December 1899), for the chart's cache.
double excelSerial(const lxw_datetime& value) {
    const QDate date(value.year, value.month, value.day);
    return QDate(1899, 12, 30).daysTo(date) +
           (value.hour * 3600 + value.min * 60 + value.sec) / 86400.0;
}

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
        const lxw_error error = workbook_close(std::exchange(m_book, nullptr));
        if (error != LXW_NO_ERROR)
            throw support::Error(
                QStringLiteral("Cannot write %1: %2")
                    .arg(QFile::decodeName(m_path), QString::fromUtf8(lxw_strerror(error))));
    }

private:
    QByteArray m_path;
    lxw_workbook* m_book;
};

void check(lxw_error error, const char* what) {
    if (error != LXW_NO_ERROR)
        throw support::Error(QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                                          QString::fromUtf8(lxw_strerror(error))));
}

// Header fields written as numbers in the series list's display format ("#0.##"): its values,
// averages, extremes and custom values. Start and end are date-times; every other field
// (serial number, sensor, captions) stays the text it is, leading zeros and all.
bool isNumberColumn(const QString& column) {
    return column == QLatin1String("VAL1") || column == QLatin1String("MINVAL") ||
           column == QLatin1String("MAXVAL") || column.startsWith(QLatin1String("AVG")) ||
           column.startsWith(QLatin1String("CUSTVAL"));
}

bool isDateTimeColumn(const QString& column) {
    return column == QLatin1String("STARTTIME") || column == QLatin1String("ENDTIME");
}

QString channelHeading(const ProtocolChannel& channel) {
    return channel.unit.isEmpty() ? channel.caption
                                  : QStringLiteral("%1 [%2]").arg(channel.caption, channel.unit);
}

lxw_format* addFormat(lxw_workbook* book, const QString& numberFormat, bool leftAligned) {
    lxw_format* format = workbook_add_format(book);
    format_set_num_format(format, numberFormat.toUtf8().constData());
    if (leftAligned)
        format_set_align(format, LXW_ALIGN_LEFT);
    return format;
}

// The protocol's worksheet with the cell formats it uses; every failure throws.
class Sheet {
public:
    Sheet(lxw_workbook* book, const ProtocolLayout& layout) {
        const QByteArray name = layout.sheet.toUtf8();
        check(workbook_validate_sheet_name(book, name.constData()), "sheet name");
        m_sheet = workbook_add_worksheet(book, name.constData());
        title = workbook_add_format(book);
        format_set_bold(title);
        format_set_font_size(title, 14);
        bold = workbook_add_format(book);
        format_set_bold(bold);
        time = addFormat(book, layout.dateTimeFormat, true);
        value = addFormat(book, layout.valueFormat, false);
        m_headerNumber = addFormat(book, QString::fromLatin1(kHeaderNumberFormat), true);
        m_headerWholeNumber = addFormat(book, QString::fromLatin1(kWholeNumberFormat), true);
    }

    lxw_worksheet* get() const { return m_sheet; }

    void writeText(int row, int column, const QString& text, lxw_format* format = nullptr) {
        check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                     text.toUtf8().constData(), format),
              "cell");
    }
    void writeTime(int row, int column, lxw_datetime when, lxw_format* format) {
        check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &when, format),
              "cell");
    }
    void writeNumber(int row, int column, double number, lxw_format* format) {
        check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), number, format),
              "cell");
    }

    // A header value as the kind of cell its column holds; text where it does not read as one.
    void writeHeaderValue(int row, const QString& column, const QString& text) {
        bool isNumber = false;
        const double number = QLocale().toDouble(text, &isNumber);
        const std::optional<lxw_datetime> when =
            isDateTimeColumn(column) ? excelDateTime(text) : std::nullopt;
        if (when) {
            writeTime(row, 1, *when, time);
        } else if (isNumberColumn(column) && isNumber) {
            const bool whole = std::round(number * 100) == std::round(number) * 100;
            writeNumber(row, 1, number, whole ? m_headerWholeNumber : m_headerNumber);
        } else {
            writeText(row, 1, text);
        }
    }

    // Landscape A4, scaled to one page; a long table (see kOnePageRows) one page wide instead,
    // its heading repeated on every page.
    void setUpPage(qsizetype readings, int headingRow) {
        worksheet_set_landscape(m_sheet);
        worksheet_set_paper(m_sheet, kPaperA4);
        if (readings <= kOnePageRows) {
            worksheet_fit_to_pages(m_sheet, 1, 1);
        } else {
            worksheet_fit_to_pages(m_sheet, 1, 0);
            worksheet_repeat_rows(m_sheet, lxw_row_t(headingRow), lxw_row_t(headingRow));
        }
    }

    lxw_format* title;
    lxw_format* bold;
    lxw_format* time;  // the template's date-time format
    lxw_format* value; // the generator's value format

private:
    lxw_worksheet* m_sheet;
    lxw_format* m_headerNumber;
    lxw_format* m_headerWholeNumber;
};

// The bottom of a value axis: common.csv's minimum is truncated toward zero, which for a
// negative minimum (-3.7 gives -3) would cut the curve off; the axis goes down to the whole
// number at or below the lowest value drawn on it.
double axisMinimum(const ProtocolData& data, int axis, double stated) {
    double minimum = stated;
    for (const ProtocolChannel& channel : data.channels)
        if (channel.axis == axis)
            for (double value : channel.values)
                minimum = std::min(minimum, std::floor(value));
    return minimum;
}

} // namespace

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
    const QString target = QStringLiteral("%1%2_%3.xlsx")
                               .arg(folder, name, data.parameter("IBTMeasurementMEASUREMENTID"));
    const QString partial = target + QStringLiteral(".partial");
    // Declared before the workbook, so it also removes what an abandoned workbook leaves.
    const auto removePartial = qScopeGuard([&partial] { QFile::remove(partial); });

    Workbook book(partial);
    Sheet sheet(book.get(), layout);

    int row = 0;
    sheet.writeText(row, 0, layout.title, sheet.title);
    row += 2;
    const int chartRow = row;
    for (const auto& [column, label] : layout.header) {
        const QString key = QStringLiteral("IBTMeasurement") + column;
        if (!data.parameters.contains(key))
            continue;
        sheet.writeText(row, 0, label, sheet.bold);
        sheet.writeHeaderValue(row, column, data.parameter(key));
        ++row;
    }
    ++row;

    const int headingRow = row;
    sheet.writeText(headingRow, 0, layout.timeColumn, sheet.bold);
    for (int c = 0; c < data.channels.size(); ++c)
        sheet.writeText(headingRow, c + 1, channelHeading(data.channels[c]), sheet.bold);
    worksheet_set_column(sheet.get(), 0, 0, 22, nullptr);
    worksheet_set_column(sheet.get(), 1, lxw_col_t(data.channels.size()), 18, nullptr);

    // The time column follows the first channel; every channel file has the same times.
    const QStringList times = data.channels.isEmpty() ? QStringList() : data.channels[0].times;
    QList<double> serials;
    for (int r = 0; r < times.size(); ++r) {
        const int cellRow = headingRow + 1 + r;
        if (const std::optional<lxw_datetime> value = excelDateTime(times[r])) {
            sheet.writeTime(cellRow, 0, *value, sheet.time);
            serials << excelSerial(*value);
        } else {
            sheet.writeText(cellRow, 0, times[r]);
        }
    }
    for (int c = 0; c < data.channels.size(); ++c) {
        const QList<double>& values = data.channels[c].values;
        for (int r = 0; r < values.size(); ++r)
            sheet.writeNumber(headingRow + 1 + r, c + 1, values[r], sheet.value);
    }
    sheet.setUpPage(times.size(), headingRow);

    // The chart needs a time for every reading: the times are its X values.
    const bool withChart = !times.isEmpty() && serials.size() == times.size();
    TimeChartLayout chartLayout;
    if (withChart) {
        const int first = headingRow + 1;
        const int last = headingRow + int(times.size());
        chartLayout.title = layout.title;
        chartLayout.timesRange = absoluteRange(layout.sheet, first, 0, last);
        chartLayout.times = serials;
        chartLayout.dateFormat = layout.dateTimeFormat.section(QLatin1Char(' '), 0, 0);
        chartLayout.axes[0] = {data.parameter("LEFTAXISTITLE"),
                               axisMinimum(data, 0, data.parameter("LEFTAXISMINIMUM").toDouble()),
                               data.parameter("LEFTAXISMAXIMUM").toDouble()};
        chartLayout.axes[1] = {data.parameter("RIGHTAXISTITLE"),
                               axisMinimum(data, 1, data.parameter("RIGHTAXISMINIMUM").toDouble()),
                               data.parameter("RIGHTAXISMAXIMUM").toDouble()};
        // libxlsxwriter places and sizes the chart; its chart part is replaced afterwards by
        // one with the right axis, which libxlsxwriter cannot write.
        lxw_chart* chart = workbook_add_chart(book.get(), LXW_CHART_SCATTER_STRAIGHT);
        for (int c = 0; c < data.channels.size(); ++c) {
            const ProtocolChannel& channel = data.channels[c];
            const QString values = absoluteRange(layout.sheet, first, c + 1, last);
            chartLayout.lines.append(
                {channel.caption, channel.rgb, channel.axis, values, channel.values});
            chart_add_series(chart, chartLayout.timesRange.toUtf8().constData(),
                             values.toUtf8().constData());
        }
        // Beside the header block, so that the chart opens the first page.
        lxw_chart_options options{};
        options.x_scale = double(layout.chartWidth) / kDefaultChartWidth;
        options.y_scale = double(layout.chartHeight) / kDefaultChartHeight;
        check(worksheet_insert_chart_opt(sheet.get(), lxw_row_t(chartRow),
                                         lxw_col_t(data.channels.size() + 2), chart, &options),
              "chart");
    }
    book.close();

    QFile::remove(target);
    if (withChart)
        copyZipReplacing(partial, target, QString::fromLatin1(kChartPart),
                         timeChartXml(chartLayout));
    else if (!QFile::rename(partial, target)) {
        throw support::Error(QStringLiteral("Cannot write %1").arg(target));
    }
    return target;
}

} // namespace protocol
