#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace output {

// A line chart of a worksheet with a left and a right value axis, written as the chart part
// (xl/charts/chartN.xml) of an .xlsx file. The lines refer to cell ranges and carry the values
// as a cache, so a reader shows them before it recalculates.
struct LineChartLayout {
    struct Axis {
        QString title;
        double minimum = 0;
        double maximum = 0;
    };
    struct Line {
        QString name;
        quint32 rgb = 0;
        int axis = 0;        // 0 left, 1 right
        QString valuesRange; // e.g. 'Protokoll'!$B$12:$B$40
        QList<double> values;
    };

    QString title;
    QString categoriesRange;
    // Either date-time serial numbers shown with categoryFormat, or texts.
    QList<double> categoryNumbers;
    QStringList categoryTexts;
    QString categoryFormat;
    QList<Line> lines;
    Axis axes[2];
};

QByteArray lineChartXml(const LineChartLayout& chartLayout);

// A cell range in A1 notation with absolute references on a named sheet ('Sheet'!$A$1:$A$9);
// rows and columns count from 0.
QString absoluteRange(const QString& sheet, int firstRow, int column, int lastRow);

// Copies the zip archive `source` to `target` with the entry `entry` replaced by `content`;
// every other entry is copied unchanged (without recompressing). Throws support::Error.
void copyZipReplacing(const QString& source, const QString& target, const QString& entry,
                      const QByteArray& content);

} // namespace output
