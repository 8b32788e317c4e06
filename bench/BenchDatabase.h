#pragma once

// The benchmark database: a generator that fills a database with N series of M value rows
// quickly through reused prepared statements, and the folder set-up the benchmarks share.

#include "data/DataModule.h"
#include "support/Folders.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace bench {

using data::Connection;
using data::DataModule;
using data::Statement;

// Points the program's data folders at `folder`, where the database lives (DATA.gdb).
inline void useFolder(const QString& folder) {
    QDir().mkpath(folder + "/config");
    support::Folders::setMachineDataDir(folder);
    support::Folders::setUserDataDir(folder + "/config");
    support::Folders::setSharedDocumentsDir(folder + "/config");
}

// A fresh database at `path`, made from the template, upgraded, opened as the window opens it.
inline void openFresh(DataModule& module, const QString& path) {
    QFile::remove(path);
    QFile::copy(support::Folders::programDir() + "/leer.gdb", path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (!module.openDatabase(path))
        qFatal("cannot open %s", qPrintable(path));
    module.reconnect();
}

inline const char* const kSensors[] = {"HM8-WS1", "HM8-WS2", "HM8-KL", "HM8-BMT", "HM8-ST"};

// Stores one series of `values` rows through reused statements, with its aggregates, as the
// program's writers do.
inline void storeSeries(DataModule& module, Statement& series, Statement& value, int values) {
    auto* random = QRandomGenerator::global();
    const int id = module.newMeasurementId();
    module.aggregates().claimWrites();
    const QDateTime start = QDateTime(QDate(2020, 1, 1), QTime(8, 0)).addSecs(qint64(id) * 3600);
    series.setInt(0, id);
    series.setString(1, QStringLiteral("Probe %1").arg(id));
    series.setString(2, QString::fromLatin1(kSensors[id % 5]));
    series.setDateTime(3, start);
    series.setDateTime(4, start.addSecs(values * 10));
    series.setSmallInt(5, short(1 + id % 2));
    series.setString(6, QStringLiteral("Fichte"));
    series.setString(7, QStringLiteral("12345"));
    series.execute();
    value.setInt(0, id);
    value.setString(5, QStringLiteral("%"));
    value.setString(6, QStringLiteral("°C"));
    for (int pos = 1; pos <= values; ++pos) {
        value.setInt(1, pos);
        value.setDateTime(2, start.addSecs(pos * 10));
        value.setDouble(3, 5 + random->bounded(300) / 10.0);
        value.setDouble(4, 15 + random->bounded(100) / 10.0);
        if (pos % 3 == 0)
            value.setFloat(7, float(random->bounded(500)) / 10.0f);
        else
            value.setNull(7);
        value.execute();
    }
    module.aggregates().refresh({id});
}

inline const char* const kSeriesInsert =
    "insert into MEASUREMENT (MEASUREMENTID, CAPTION1, SENSOR, STARTTIME, ENDTIME, MANLOG, "
    "SORTE, SERIENNUMMER) values (?, ?, ?, ?, ?, ?, ?, ?)";
inline const char* const kValueInsert =
    "insert into MEASUREMENTVALUE (MEASUREMENTID, POS, MDATE, MVAL, MTEMP, UNIT, UNITTEMP, "
    "BULK) values (?, ?, ?, ?, ?, ?, ?, ?)";

inline void fill(DataModule& module, int seriesCount, int valuesPerSeries) {
    Connection& connection = module.connection();
    Statement series(connection, kSeriesInsert);
    Statement value(connection, kValueInsert);
    QElapsedTimer timer;
    timer.start();
    for (int s = 0; s < seriesCount; ++s) {
        storeSeries(module, series, value, valuesPerSeries);
        if ((s + 1) % 100 == 0) {
            module.commit();
            std::fprintf(stderr, "\rfilled %d of %d series", s + 1, seriesCount);
        }
    }
    module.commit();
    const double seconds = timer.elapsed() / 1000.0;
    std::fprintf(stderr, "\n");
    std::printf("filled %d series x %d values in %.1f s (%.0f value rows/s)\n", seriesCount,
                valuesPerSeries, seconds, seriesCount * double(valuesPerSeries) / seconds);
}

inline double msSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// CPU time of this process: on a machine shared with other work the clock says little alone.
inline double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench
