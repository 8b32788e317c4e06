/*
 * Writes the chart part of the protocol workbook as DrawingML XML and patches it into the saved
 * .xlsx archive. timeChartXml drives a ChartWriter, which groups the lines into one scatter chart
 * per used value axis. All groups share X values that are date-time serials on a bottom axis,
 * whose range and label format timeAxisScale rounds to a fitting step. absoluteRange builds the
 * sheet formulas the series refer to. copyZipReplacing copies the archive into a new file,
 * swapping in the generated XML.
 */
#include "protocol/XlsxChart.h"

#include "support/Error.h"

#include <QFile>
#include <QXmlStreamWriter>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cmath>
#include <iterator>
#include <memory>

namespace protocol {
namespace {

// The three namespaces are bound to the prefixes c, a and r at the start of the document, and
// elements are written with these prefixes.
const QString kChartNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/chart");
const QString kDrawingNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kRelationNs =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Axis ids: the time axis and the value axis of the left lines, then of the right lines.
constexpr int kAxisIds[2][2] = {{50010001, 50010002}, {50010003, 50010004}};
constexpr double kSecondsPerDay = 86400;
// Label steps of the time axis, in seconds.
constexpr double kTimeSteps[] = {1,   2,    5,    10,   15,    30,    60,    120,   300,    600,
                                 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400, 172800, 604800};
// The step chosen is the smallest in kTimeSteps that gives at most this many intervals over the
// raw span. Widening the ends to whole steps can add one interval at each end.
constexpr int kTimeLabels = 8;

// The bottom axis of a time chart: a round step between labels (1 s to 1 week), the range of
// the times widened to whole steps, and the label format the step needs (time with seconds,
// time, date and time over several days, date).
struct TimeAxisScale {
    double minimum = 0; // date-time serials
    double maximum = 0;
    double step = 0; // days
    QString format;  // spreadsheet number format
};

// Example: times from 10:07:30 to 12:07:30 span 7200 s, so wanted is 900 s and the step is 900 s.
// The axis then runs from 10:00 to 12:15 and, lying in one day, is labelled "hh:mm".
TimeAxisScale timeAxisScale(double first, double last, const QString& dateFormat) {
    const double wanted = (last - first) * kSecondsPerDay / kTimeLabels;
    // Spans longer than eight weeks keep the largest step, one week, and so get more than eight
    // labels.
    double seconds = kTimeSteps[std::size(kTimeSteps) - 1];
    for (double step : kTimeSteps) {
        if (step >= wanted) {
            seconds = step;
            break;
        }
    }
    // Whole steps counted in seconds, so that the ends fall on round times.
    const double firstSecond = std::round(first * kSecondsPerDay);
    const double lastSecond = std::round(last * kSecondsPerDay);
    TimeAxisScale scale;
    scale.step = seconds / kSecondsPerDay;
    scale.minimum = std::floor(firstSecond / seconds) * seconds / kSecondsPerDay;
    scale.maximum = std::ceil(lastSecond / seconds) * seconds / kSecondsPerDay;
    // A single reading, or identical first and last times, gives wanted 0, the 1 s step and an
    // empty range. One step is added so the axis still has extent.
    if (scale.maximum <= scale.minimum)
        scale.maximum = scale.minimum + scale.step;
    // A range that ends at the next midnight still lies in one day.
    const bool oneDay = std::floor(scale.minimum) == std::floor(scale.maximum - scale.step / 2);
    // Steps of a day or more show dates only, and steps below a minute show seconds. Other steps
    // show hours and minutes. The date goes in front when the range spans more than one day.
    if (seconds >= kSecondsPerDay)
        scale.format = dateFormat;
    else if (seconds < 60)
        scale.format =
            oneDay ? QStringLiteral("hh:mm:ss") : dateFormat + QStringLiteral(" hh:mm:ss");
    else
        scale.format = oneDay ? QStringLiteral("hh:mm") : dateFormat + QStringLiteral(" hh:mm");
    return scale;
}

class ChartWriter {
public:
    explicit ChartWriter(QByteArray* out) : m_xml(out) {}

    void write(const TimeChartLayout& chartLayout) {
        m_xml.writeStartDocument(QStringLiteral("1.0"), true);
        m_xml.writeNamespace(kChartNs, QStringLiteral("c"));
        m_xml.writeNamespace(kDrawingNs, QStringLiteral("a"));
        m_xml.writeNamespace(kRelationNs, QStringLiteral("r"));
        m_xml.writeStartElement(kChartNs, QStringLiteral("chartSpace"));
        value(QStringLiteral("lang"), QStringLiteral("en-US"));
        m_xml.writeStartElement(kChartNs, QStringLiteral("chart"));
        if (!chartLayout.title.isEmpty())
            title(chartLayout.title, false);
        value(QStringLiteral("autoTitleDeleted"), QStringLiteral("0"));
        m_xml.writeStartElement(kChartNs, QStringLiteral("plotArea"));
        m_xml.writeEmptyElement(kChartNs, QStringLiteral("layout"));

        // Any axis value other than 1 counts as left. An axis without lines gets no scatter chart.
        bool used[2] = {false, false};
        for (const TimeChartLayout::Line& line : chartLayout.lines)
            used[line.axis == 1 ? 1 : 0] = true;
        // index runs on across both groups, so the idx and order of every series are unique in the
        // chart.
        int index = 0;
        for (int axis = 0; axis < 2; ++axis) {
            if (!used[axis])
                continue;
            m_xml.writeStartElement(kChartNs, QStringLiteral("scatterChart"));
            value(QStringLiteral("scatterStyle"), QStringLiteral("lineMarker"));
            value(QStringLiteral("varyColors"), QStringLiteral("0"));
            for (const TimeChartLayout::Line& line : chartLayout.lines)
                if ((line.axis == 1 ? 1 : 0) == axis)
                    series(chartLayout, line, index++);
            // Each group names its own pair of axes: the time axis id first, then its value axis
            // id.
            value(QStringLiteral("axId"), QString::number(kAxisIds[axis][0]));
            value(QStringLiteral("axId"), QString::number(kAxisIds[axis][1]));
            m_xml.writeEndElement();
        }
        // With no times the default scale has zero range and step and an empty format, so timeAxis
        // writes no bounds, unit or label format.
        const TimeAxisScale scale =
            chartLayout.times.isEmpty()
                ? TimeAxisScale{}
                : timeAxisScale(chartLayout.times.first(), chartLayout.times.last(),
                                chartLayout.dateFormat);
        // The visible time axis and the left value axis are written whatever lines there are.
        timeAxis(scale, 0, false);
        valueAxis(chartLayout.axes[0], 0);
        if (used[1]) {
            // The right lines need their own pair of axes; their time axis stays hidden.
            valueAxis(chartLayout.axes[1], 1);
            timeAxis(scale, 1, true);
        }
        m_xml.writeEndElement(); // plotArea

        m_xml.writeStartElement(kChartNs, QStringLiteral("legend"));
        value(QStringLiteral("legendPos"), QStringLiteral("b"));
        m_xml.writeEmptyElement(kChartNs, QStringLiteral("layout"));
        value(QStringLiteral("overlay"), QStringLiteral("0"));
        m_xml.writeEndElement();
        value(QStringLiteral("plotVisOnly"), QStringLiteral("1"));
        m_xml.writeEndElement(); // chart
        m_xml.writeEndElement(); // chartSpace
        m_xml.writeEndDocument();
    }

private:
    // Most chart properties are an empty element with a val attribute; this writes one in the
    // chart namespace.
    void value(const QString& name, const QString& val) {
        m_xml.writeEmptyElement(kChartNs, name);
        m_xml.writeAttribute(QStringLiteral("val"), val);
    }

    // Seventeen significant digits let a double such as a date-time serial be read back unchanged.
    void number(const QString& name, double val) { value(name, QString::number(val, 'g', 17)); }

    void text(const QString& namespaceUri, const QString& name, const QString& content) {
        m_xml.writeTextElement(namespaceUri, name, content);
    }

    // Writes the rich-text title used by the chart and by the value axes. vertical adds rotation
    // attributes to the body properties for the axis titles.
    void title(const QString& caption, bool vertical) {
        m_xml.writeStartElement(kChartNs, QStringLiteral("title"));
        m_xml.writeStartElement(kChartNs, QStringLiteral("tx"));
        m_xml.writeStartElement(kChartNs, QStringLiteral("rich"));
        m_xml.writeEmptyElement(kDrawingNs, QStringLiteral("bodyPr"));
        if (vertical) {
            m_xml.writeAttribute(QStringLiteral("rot"), QStringLiteral("-5400000"));
            m_xml.writeAttribute(QStringLiteral("vert"), QStringLiteral("horz"));
        }
        m_xml.writeEmptyElement(kDrawingNs, QStringLiteral("lstStyle"));
        m_xml.writeStartElement(kDrawingNs, QStringLiteral("p"));
        m_xml.writeStartElement(kDrawingNs, QStringLiteral("pPr"));
        m_xml.writeEmptyElement(kDrawingNs, QStringLiteral("defRPr"));
        m_xml.writeEndElement();
        m_xml.writeStartElement(kDrawingNs, QStringLiteral("r"));
        m_xml.writeEmptyElement(kDrawingNs, QStringLiteral("rPr"));
        m_xml.writeAttribute(QStringLiteral("lang"), QStringLiteral("en-US"));
        text(kDrawingNs, QStringLiteral("t"), caption);
        m_xml.writeEndElement(); // r
        m_xml.writeEndElement(); // p
        m_xml.writeEndElement(); // rich
        m_xml.writeEndElement(); // tx
        m_xml.writeEmptyElement(kChartNs, QStringLiteral("layout"));
        value(QStringLiteral("overlay"), QStringLiteral("0"));
        m_xml.writeEndElement(); // title
    }

    // Writes a range formula with a cached copy of its numbers, so the chart has points without
    // recalculating the sheet. ptCount equals the number of pt elements written, each indexed from
    // 0.
    void numbers(const QString& range, const QList<double>& values, const QString& format) {
        m_xml.writeStartElement(kChartNs, QStringLiteral("numRef"));
        text(kChartNs, QStringLiteral("f"), range);
        m_xml.writeStartElement(kChartNs, QStringLiteral("numCache"));
        text(kChartNs, QStringLiteral("formatCode"), format);
        value(QStringLiteral("ptCount"), QString::number(values.size()));
        for (qsizetype i = 0; i < values.size(); ++i) {
            m_xml.writeStartElement(kChartNs, QStringLiteral("pt"));
            m_xml.writeAttribute(QStringLiteral("idx"), QString::number(i));
            text(kChartNs, QStringLiteral("v"), QString::number(values[i], 'g', 17));
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement(); // numCache
        m_xml.writeEndElement(); // numRef
    }

    // idx and order share the running index. The line colour is written as six upper-case hex
    // digits, 0x0000FF giving "0000FF". Markers are turned off so only the line shows.
    void series(const TimeChartLayout& chartLayout, const TimeChartLayout::Line& line, int index) {
        m_xml.writeStartElement(kChartNs, QStringLiteral("ser"));
        value(QStringLiteral("idx"), QString::number(index));
        value(QStringLiteral("order"), QString::number(index));
        m_xml.writeStartElement(kChartNs, QStringLiteral("tx"));
        text(kChartNs, QStringLiteral("v"), line.name);
        m_xml.writeEndElement();
        m_xml.writeStartElement(kChartNs, QStringLiteral("spPr"));
        m_xml.writeStartElement(kDrawingNs, QStringLiteral("ln"));
        m_xml.writeStartElement(kDrawingNs, QStringLiteral("solidFill"));
        m_xml.writeEmptyElement(kDrawingNs, QStringLiteral("srgbClr"));
        m_xml.writeAttribute(QStringLiteral("val"),
                             QStringLiteral("%1").arg(line.rgb, 6, 16, QLatin1Char('0')).toUpper());
        m_xml.writeEndElement(); // solidFill
        m_xml.writeEndElement(); // ln
        m_xml.writeEndElement(); // spPr
        m_xml.writeStartElement(kChartNs, QStringLiteral("marker"));
        value(QStringLiteral("symbol"), QStringLiteral("none"));
        m_xml.writeEndElement();
        m_xml.writeStartElement(kChartNs, QStringLiteral("xVal"));
        numbers(chartLayout.timesRange, chartLayout.times, QStringLiteral("General"));
        m_xml.writeEndElement();
        m_xml.writeStartElement(kChartNs, QStringLiteral("yVal"));
        numbers(line.valuesRange, line.values, QStringLiteral("General"));
        m_xml.writeEndElement();
        value(QStringLiteral("smooth"), QStringLiteral("0"));
        m_xml.writeEndElement(); // ser
    }

    // The time axis is a value axis holding serials as numbers, because a scatter chart plots X on
    // a valAx. Bounds are written only for a positive range, and majorUnit only for a positive
    // step.
    void timeAxis(const TimeAxisScale& scale, int axis, bool hidden) {
        m_xml.writeStartElement(kChartNs, QStringLiteral("valAx"));
        value(QStringLiteral("axId"), QString::number(kAxisIds[axis][0]));
        m_xml.writeStartElement(kChartNs, QStringLiteral("scaling"));
        value(QStringLiteral("orientation"), QStringLiteral("minMax"));
        if (scale.maximum > scale.minimum) {
            number(QStringLiteral("max"), scale.maximum);
            number(QStringLiteral("min"), scale.minimum);
        }
        m_xml.writeEndElement();
        value(QStringLiteral("delete"), hidden ? QStringLiteral("1") : QStringLiteral("0"));
        value(QStringLiteral("axPos"), QStringLiteral("b"));
        if (!scale.format.isEmpty()) {
            m_xml.writeEmptyElement(kChartNs, QStringLiteral("numFmt"));
            m_xml.writeAttribute(QStringLiteral("formatCode"), scale.format);
            m_xml.writeAttribute(QStringLiteral("sourceLinked"), QStringLiteral("0"));
        }
        value(QStringLiteral("majorTickMark"), QStringLiteral("out"));
        value(QStringLiteral("minorTickMark"), QStringLiteral("none"));
        // Labels go to the low end of the crossing value axis rather than to where the axes cross.
        value(QStringLiteral("tickLblPos"), QStringLiteral("low"));
        value(QStringLiteral("crossAx"), QString::number(kAxisIds[axis][1]));
        value(QStringLiteral("crosses"), QStringLiteral("autoZero"));
        value(QStringLiteral("crossBetween"), QStringLiteral("midCat"));
        if (scale.step > 0)
            number(QStringLiteral("majorUnit"), scale.step);
        m_xml.writeEndElement();
    }

    // Bounds are written only when the maximum exceeds the minimum, so two zeros leave the scale
    // to the spreadsheet. Only the left axis draws gridlines. The right axis crosses its time axis
    // at the maximum, which places it on the right.
    void valueAxis(const TimeChartLayout::Axis& chartLayout, int axis) {
        m_xml.writeStartElement(kChartNs, QStringLiteral("valAx"));
        value(QStringLiteral("axId"), QString::number(kAxisIds[axis][1]));
        m_xml.writeStartElement(kChartNs, QStringLiteral("scaling"));
        value(QStringLiteral("orientation"), QStringLiteral("minMax"));
        if (chartLayout.maximum > chartLayout.minimum) {
            number(QStringLiteral("max"), chartLayout.maximum);
            number(QStringLiteral("min"), chartLayout.minimum);
        }
        m_xml.writeEndElement();
        value(QStringLiteral("delete"), QStringLiteral("0"));
        value(QStringLiteral("axPos"), axis == 0 ? QStringLiteral("l") : QStringLiteral("r"));
        if (axis == 0)
            m_xml.writeEmptyElement(kChartNs, QStringLiteral("majorGridlines"));
        if (!chartLayout.title.isEmpty())
            title(chartLayout.title, true);
        m_xml.writeEmptyElement(kChartNs, QStringLiteral("numFmt"));
        m_xml.writeAttribute(QStringLiteral("formatCode"), QStringLiteral("General"));
        m_xml.writeAttribute(QStringLiteral("sourceLinked"), QStringLiteral("1"));
        value(QStringLiteral("majorTickMark"), QStringLiteral("out"));
        value(QStringLiteral("minorTickMark"), QStringLiteral("none"));
        value(QStringLiteral("tickLblPos"), QStringLiteral("nextTo"));
        value(QStringLiteral("crossAx"), QString::number(kAxisIds[axis][0]));
        value(QStringLiteral("crosses"),
              axis == 0 ? QStringLiteral("autoZero") : QStringLiteral("max"));
        value(QStringLiteral("crossBetween"), QStringLiteral("midCat"));
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

// Turns a zero-based index into spreadsheet column letters in bijective base 26. 0 gives "A", 25
// gives "Z", 26 gives "AA" (27 → 'A', then 1 → 'A'), and 27 gives "AB".
QString columnLetters(int column) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters;
}

struct UnzipCloser {
    void operator()(void* file) const { unzClose(file); }
};
struct ZipCloser {
    void operator()(void* file) const { zipClose(file, nullptr); }
};

[[noreturn]] void zipFailure(const QString& path, const QString& what) {
    throw support::Error(QStringLiteral("%1: %2").arg(path, what));
}

} // namespace

QByteArray timeChartXml(const TimeChartLayout& chartLayout) {
    QByteArray out;
    ChartWriter(&out).write(chartLayout);
    return out;
}

// Builds an absolute single-column range with the sheet name quoted and its quotes doubled. Rows
// are zero-based here and one-based in the formula. So sheet Protocol, column 1, rows 4 to 9 give
// 'Protocol'!$B$5:$B$10.
QString absoluteRange(const QString& sheet, int firstRow, int column, int lastRow) {
    QString quoted = sheet;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString letters = columnLetters(column);
    return QStringLiteral("'%1'!$%2$%3:$%2$%4")
        .arg(quoted, letters)
        .arg(firstRow + 1)
        .arg(lastRow + 1);
}

// Rewrites the archive entry by entry into a new file, deflating each entry again and keeping its
// date and attributes. The entry named `entry` gets `content` instead of its own data. Throws when
// the source is not an archive, when an entry cannot be read or written, or when the named entry
// never appears.
void copyZipReplacing(const QString& source, const QString& target, const QString& entry,
                      const QByteArray& content) {
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    std::unique_ptr<void, UnzipCloser> in(unzOpen64(sourceName.constData()));
    if (!in)
        zipFailure(source, QStringLiteral("not a zip archive"));
    std::unique_ptr<void, ZipCloser> out(zipOpen64(targetName.constData(), APPEND_STATUS_CREATE));
    if (!out)
        zipFailure(target, QStringLiteral("cannot be created"));

    bool replaced = false;
    for (int status = unzGoToFirstFile(in.get()); status == UNZ_OK;
         status = unzGoToNextFile(in.get())) {
        unz_file_info64 info;
        char name[512];
        if (unzGetCurrentFileInfo64(in.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            zipFailure(source, QStringLiteral("unreadable entry"));
        QByteArray data;
        if (QString::fromUtf8(name) == entry) {
            data = content;
            replaced = true;
        } else {
            if (unzOpenCurrentFile(in.get()) != UNZ_OK)
                zipFailure(source, QString::fromUtf8(name));
            // The whole entry is held in memory. A read count other than the recorded uncompressed
            // size counts as a failure.
            data.resize(qsizetype(info.uncompressed_size));
            const int read = unzReadCurrentFile(in.get(), data.data(), unsigned(data.size()));
            unzCloseCurrentFile(in.get());
            if (read != data.size())
                zipFailure(source, QString::fromUtf8(name));
        }
        zip_fileinfo fileInfo{};
        fileInfo.dosDate = info.dosDate;
        fileInfo.internal_fa = info.internal_fa;
        fileInfo.external_fa = info.external_fa;
        if (zipOpenNewFileInZip64(out.get(), name, &fileInfo, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) != ZIP_OK ||
            zipWriteInFileInZip(out.get(), data.constData(), unsigned(data.size())) != ZIP_OK ||
            zipCloseFileInZip(out.get()) != ZIP_OK)
            zipFailure(target, QString::fromUtf8(name));
    }
    // A missing entry still throws, but only after the whole copy has been written.
    if (!replaced)
        zipFailure(source, QStringLiteral("no entry ") + entry);
    // release hands the handle over so the deleter does not close it again. This close finishes
    // the archive, and its result is checked.
    if (zipClose(out.release(), nullptr) != ZIP_OK)
        zipFailure(target, QStringLiteral("cannot be written"));
}

} // namespace protocol
