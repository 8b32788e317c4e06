#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// A received text of `seriesCount` automatic series in the marked format, one a day from
// 2018-01-01 + `firstDay`, `readings` readings each (a long transfer for tests and benchmarks).
inline QString automaticLog(int seriesCount, int readings, int firstDay = 0) {
    QString text;
    for (int s = 0; s < seriesCount; ++s) {
        const QDateTime start = QDateTime(QDate(2018, 1, 1), QTime(8, 0)).addDays(firstDay + s);
        const QDateTime end = start.addSecs(readings - 1);
        text += QStringLiteral("X%1Y\x01\tProbe\t\t\tBuche\tMS1\t%2\t%3\t%4logs\t%5\t%6\r\n")
                    .arg(1000 + s)
                    .arg(start.toString("yy.MM.dd"), start.toString("HH:mm:ss"))
                    .arg(readings)
                    .arg(end.toString("yy.MM.dd"), end.toString("HH:mm:ss"));
        for (int pos = 1; pos <= readings; ++pos)
            text += QStringLiteral("\x03Nr.: %1\t12.4% 27.8\u00F8C\r\n").arg(pos);
    }
    return text;
}
