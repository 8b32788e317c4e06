#pragma once

#include "support/Windows1252.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

// A saved instrument log (Windows-1252) of `count` marked manual series of `values` value rows
// each, one series a day from 2005-01-01 + `firstDay`, so logs with distinct day ranges hold
// no duplicates of each other.
inline QByteArray seriesLog(int firstDay, int count, int values) {
    QString text;
    const QTime start(11, 0);
    for (int s = 0; s < count; ++s) {
        const QString day = QDate(2005, 1, 1).addDays(firstDay + s).toString("dd.MM.yy");
        text += QStringLiteral("X4711Y\u0001\tM1\t\t\tBuche\tMS1\t%1\t11:00:00\t%2logs\t%1\t%3\r\n")
                    .arg(day)
                    .arg(values)
                    .arg(start.addSecs(10 * (values - 1)).toString("hh:mm:ss"));
        for (int v = 0; v < values; ++v)
            text += QStringLiteral("\u0002%1\t%2\tNr.: %3\t12.4% 27.8\u00F8C\r\n")
                        .arg(day, start.addSecs(10 * v).toString("hh:mm:ss"))
                        .arg(v + 1);
    }
    return support::toWindows1252(text);
}
