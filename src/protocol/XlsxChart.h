#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace protocol {

// An XY chart with lines of a worksheet: readings over their measuring times, with a left and
// a right value axis, written as the chart part (xl/charts/chartN.xml) of an .xlsx file. The
// times are numbers (date-time serials), so readings seconds apart spread out as they lie in
// time; a date axis of a line chart would put every reading of one day on one place. The
// lines refer to cell ranges and carry their values as a cache, so a reader shows them before
// it recalculates.
struct TimeChartLayout {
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
    QString timesRange;
    QList<double> times; // date-time serials (days since 30 December 1899)
    QString dateFormat;  // spreadsheet number format of a date, for ranges over several days
    QList<Line> lines;
    Axis axes[2];
};

QByteArray timeChartXml(const TimeChartLayout& chartLayout);

// A cell range in A1 notation with absolute references on a named sheet ('Sheet'!$A$1:$A$9);
// rows and columns count from 0.
QString absoluteRange(const QString& sheet, int firstRow, int column, int lastRow);

// Copies the zip archive `source` to `target` with the entry `entry` replaced by `content`;
// every other entry is copied unchanged (without recompressing). Throws support::Error.
void copyZipReplacing(const QString& source, const QString& target, const QString& entry,
                      const QByteArray& content);

} // namespace protocol
