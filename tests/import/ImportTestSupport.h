#pragma once

#include "../data/DataTestSupport.h"

#include "data/DataModule.h"
#include "data/Firebird.h"
#include "import/MeasurementImport.h"
#include "support/EventLog.h"
#include "support/Folders.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// A log text written readably: "<1>", "<2>", "<3>", "<5>" stand for the marker characters, and
// every line ends in CR LF as the serial reader joins them.
inline QString logText(QString text) {
    for (const char marker : {'1', '2', '3', '5'})
        text.replace(QStringLiteral("<%1>").arg(QLatin1Char(marker)), QChar(marker - '0'));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

// A program folder of a case's own: the build's template and a maintenance/sensors.ini with the
// given [sensors] lines.
inline QString programDirWithSensors(DataCases& cases, const QByteArray& sensorLines) {
    cases.next();
    const QString dir = cases.filePath(QStringLiteral("program"));
    QDir().mkpath(dir + "/maintenance");
    QFile::copy(support::Folders::programDir() + "/leer.gdb", dir + "/leer.gdb");
    QFile ini(dir + "/maintenance/sensors.ini");
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[sensors]\n" + sensorLines);
    return dir;
}

// A fresh database of its own, opened as the window's start-up opens it, with the import.
class ImportCase {
public:
    // A program folder of the test's own (with leer.gdb and maintenance/sensors.ini) may stand
    // in for the build's.
    explicit ImportCase(DataCases& cases, const QString& programDir = QString()) {
        cases.next();
        if (!programDir.isEmpty())
            support::Folders::setProgramDir(programDir);
        // A copy of a database upgraded once saves every case the schema upgrade.
        static const QString upgraded = [&cases] {
            const QString path = cases.filePath(QStringLiteral("upgraded.gdb"));
            QFile::copy(support::Folders::programDir() + "/leer.gdb", path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            data::DataModule once;
            if (!once.openDatabase(path))
                qFatal("cannot upgrade the test database");
            return path;
        }();
        QDir().mkpath(data::DataModule::defaultFolder());
        QFile::copy(upgraded, data::DataModule::defaultDatabasePath());
        openAsTheWindow();
    }
    // The default database of the current case as it is (one a test made).
    struct AsItIs {};
    explicit ImportCase(AsItIs) { openAsTheWindow(); }

    importer::ImportReport run(const QString& text) { return import.importText(text); }

    // What the window does after an import: the profile follows the newest series.
    void refreshLikeTheWindow() {
        dm.setCurrentProfile(data::DataModule::profileOfSensor(import.refreshAfterImport()));
    }

    // MEASUREMENTID|SERIENNUMMER|CAPTION1|CAPTION2|CAPTION3|SORTE|SENSOR|STARTTIME|ENDTIME|MANLOG
    // (with VERSION|RESULT_GAUGED appended when asked), "-" for NULL.
    QStringList series(bool withVersions = false) {
        QString sql = QStringLiteral("select MEASUREMENTID, SERIENNUMMER, CAPTION1, CAPTION2, "
                                     "CAPTION3, SORTE, SENSOR, STARTTIME, ENDTIME, MANLOG");
        if (withVersions)
            sql += QStringLiteral(", VERSION, RESULT_GAUGED");
        return rows(sql + QStringLiteral(" from MEASUREMENT order by MEASUREMENTID"));
    }

    // MEASUREMENTID|POS|MDATE|MVAL|UNIT|MTEMP|UNITTEMP, then the given further columns.
    QStringList values(const QString& further = QString()) {
        QString sql =
            QStringLiteral("select MEASUREMENTID, POS, MDATE, MVAL, UNIT, MTEMP, UNITTEMP");
        if (!further.isEmpty())
            sql += ", " + further;
        return rows(sql + QStringLiteral(" from MEASUREMENTVALUE order by MEASUREMENTID, POS"));
    }

    QStringList rows(const QString& sql) {
        data::Statement statement(dm.connection(), sql);
        statement.open();
        QStringList result;
        while (statement.next()) {
            QStringList fields;
            for (int c = 0; c < statement.columnCount(); ++c)
                fields << text(statement.value(c));
            result << fields.join(u'|');
        }
        return result;
    }

    data::DataModule dm;
    importer::MeasurementImport import{dm};

private:
    void openAsTheWindow() {
        if (!dm.openDatabase())
            qFatal("cannot open the test database");
        dm.reconnect();
        import.openSeriesForImport();
    }

public:
    // A stored value as the comparisons show it: "-" for NULL, numbers to six digits.
    static QString text(const QVariant& value) {
        if (value.isNull())
            return QStringLiteral("-");
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime time = value.toDateTime();
            return time.toString(time.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                    : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 6);
        return value.toString();
    }
};

// The lines the shared event log kept; tests raise its line memory so that none drop out.
inline qsizetype eventCount() {
    return support::getEventLog().currentEvents().size();
}

// How many lines written since `from` (an eventCount) contain the text.
inline qsizetype loggedSince(qsizetype from, const QString& text) {
    const QStringList events = support::getEventLog().currentEvents().mid(from);
    return std::count_if(events.cbegin(), events.cend(),
                         [&text](const QString& line) { return line.contains(text); });
}
