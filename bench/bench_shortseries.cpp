// Many short series against one long series, and JSON against log text, in the same run, each
// imported into a fresh embedded database made from the template:
//   (a) the reference: one automatic series of N readings;
//   (b) N automatic series of one reading each;
//   (c) a JSON document of N measurements (N series of one reading).
// Rounds alternate (a), (b), (c); the figures are the medians. Prints the times and the ratios
// (b)/(a) and (c)/(a) (target: at most 3 each).
//
// Then the database's own share of those imports: the rows they write, stored straight through
// the import's statements with no text read and nothing looked up, and committed:
//   (d) one series row and N value rows, one prepared insert each;
//   (e) N series of one reading through the import's one-statement store (series row, key, value
//       row and aggregates).
// (e)/(d) is the least (b)/(a) could be with these rows.
//
// Then the peak memory of an import against the size of its text: for each size a child
// process (this program with --peak) reads a saved log of short lines from a file, as
// `quillbox --import` does, imports it and reports its peak resident memory (VmHWM); the ratio
// (peak - the same process without an import) / text size is printed (target: at most 3).
//
// Usage: bench_shortseries [N=2000] [rounds=3] [text sizes in MB, comma-separated=16,64]

#include "AutomaticLog.h"
#include "BenchDatabase.h"
#include "data/DataModule.h"
#include "import/HeadlessImport.h"
#include "import/MeasurementImport.h"
#include "import/SingleReadingSeries.h"
#include "support/Folders.h"
#include "support/Windows1252.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Elapsed and processor seconds of one import.
struct Timing {
    double seconds = 0;
    double cpu = 0;
};

// The timings of one kind over the rounds, and their medians.
class Medians {
public:
    const Timing& add(const Timing& timing) {
        m_seconds.push_back(timing.seconds);
        m_cpu.push_back(timing.cpu);
        return timing;
    }
    double seconds() const { return bench::median(m_seconds); }
    double cpu() const { return bench::median(m_cpu); }
    // "<elapsed ratio>, cpu <processor time ratio>"
    QString ratioTo(const Medians& reference) const {
        return QStringLiteral("%1, cpu %2")
            .arg(seconds() / reference.seconds(), 0, 'f', 2)
            .arg(cpu() / reference.cpu(), 0, 'f', 2);
    }

private:
    std::vector<double> m_seconds;
    std::vector<double> m_cpu;
};

// As the import thread runs it: its data module keeps no series list.
Timing importSeconds(const QString& path, const QString& text, int expected) {
    data::DataModule module;
    bench::openFresh(module, path);
    importer::MeasurementImport import(module);
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = bench::cpuMs() / 1e3;
    const importer::ImportReport report = import.importText(text);
    const Timing timing{clock.nsecsElapsed() / 1e9, bench::cpuMs() / 1e3 - cpuStart};
    if (report.failed() || report.storedCount() != expected)
        qFatal("import failed: %s (%d of %d stored)", qPrintable(report.error),
               report.storedCount(), expected);
    return timing;
}

importer::ValueRow reading(int seriesId, int pos, const QDateTime& at) {
    importer::ValueRow row;
    row.measurementId = seriesId;
    row.pos = pos;
    row.mdate = at;
    row.mval = 12.4;
    row.unit = QStringLiteral("%");
    row.mtemp = 21.3;
    row.unitTemp = QStringLiteral("\u00B0C");
    return row;
}

data::SeriesRow seriesRow(int id, const QDateTime& start, const QDateTime& end) {
    using data::Series;
    data::SeriesRow row;
    row.setValue(Series::MEASUREMENTID, id);
    row.setValue(Series::SERIENNUMMER, QStringLiteral("1234"));
    row.setValue(Series::CAPTION1, QStringLiteral("Probe"));
    row.setValue(Series::SORTE, QStringLiteral("Buche"));
    row.setValue(Series::SENSOR, QStringLiteral("MS1"));
    row.setValue(Series::STARTTIME, start);
    row.setValue(Series::ENDTIME, end);
    row.setValue(Series::MANLOG, 1);
    return row;
}

// (d) with oneReadingSeries false, (e) with it true.
Timing storeRowsSeconds(const QString& path, int n, bool oneReadingSeries) {
    data::DataModule module;
    bench::openFresh(module, path);
    data::Connection& connection = module.connection();
    const QDateTime first(QDate(2018, 1, 1), QTime(8, 0), Qt::UTC);
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = bench::cpuMs() / 1e3;
    module.aggregates().claimWrites();
    if (oneReadingSeries) {
        importer::SingleReadingSeries store(connection);
        data::SeriesRow aggregates;
        aggregates.setValue(data::Series::AVGVAL, 12.4);
        aggregates.setValue(data::Series::AVGPOS, 1);
        for (int id = 1; id <= n; ++id) {
            const QDateTime at = first.addSecs(qint64(id) * 60);
            store.store(seriesRow(id, at, at), QByteArray::number(id).rightJustified(40, '0'),
                        reading(id, 1, at), aggregates);
        }
    } else {
        data::Statement series(connection, QString::fromLatin1(bench::kSeriesInsert));
        series.setInt(0, 1);
        series.setString(1, QStringLiteral("Probe"));
        series.setString(2, QStringLiteral("MS1"));
        series.setDateTime(3, first);
        series.setDateTime(4, first.addSecs(qint64(n) * 60));
        series.setSmallInt(5, 1);
        series.setString(6, QStringLiteral("Buche"));
        series.setString(7, QStringLiteral("1234"));
        series.execute();
        data::Statement value(connection, importer::valueInsertSql(true));
        for (int pos = 1; pos <= n; ++pos) {
            importer::bindValueRow(value, reading(1, pos, first.addSecs(qint64(pos) * 60)), true);
            value.execute();
        }
    }
    module.commit();
    return {clock.nsecsElapsed() / 1e9, bench::cpuMs() / 1e3 - cpuStart};
}

QString jsonDocument(int measurements) {
    QString text = QStringLiteral("{\"measurements\": [");
    const QDateTime first(QDate(2018, 1, 1), QTime(8, 0));
    for (int i = 0; i < measurements; ++i) {
        const QDateTime at = first.addSecs(qint64(i) * 60);
        text += QStringLiteral(
                    "%1{\"datetime\": \"%2\", \"barcode\": \"B%3\", \"note\": \"\", "
                    "\"calibration\": \"Weizen\", \"device\": \"HM8-KL\", \"serial_number\": "
                    "\"12345\", \"version\": \"1\", \"result_gauged\": \"\", \"moisture\": "
                    "\"14.5\", \"temperature\": \"21.3\", \"hl_weight\": \"76.5\", "
                    "\"hl_weight_unit\": \"kg/hl\", \"temp_unit\": \"C\", \"moisture_unit\": "
                    "\"%\"}")
                    .arg(i == 0 ? "" : ", ", at.toString("yyyy-MM-dd HH:mm:ss"))
                    .arg(i);
    }
    return text + QStringLiteral("]}");
}

// Series number i of kPeakReadings short lines, each at its own start (ten a day).
constexpr int kPeakReadings = 100;
QString shortLinesSeries(int i) {
    const QDateTime start =
        QDateTime(QDate(2018, 1, 1), QTime(0, 0)).addDays(i / 10).addSecs((i % 10) * 3600);
    const QDateTime end = start.addSecs(kPeakReadings - 1);
    QString text =
        QStringLiteral("X%1Y\x01\tProbe\t\t\tBuche\tMS1\t%2\t%3\t%4logs\t%5\t%6\r\n")
            .arg(1000 + i % 1000)
            .arg(start.toString("yy.MM.dd"), start.toString("HH:mm:ss"))
            .arg(kPeakReadings)
            .arg(end.toString("yy.MM.dd"), end.toString("HH:mm:ss"));
    for (int pos = 1; pos <= kPeakReadings; ++pos)
        text += QStringLiteral("\x03Nr.: %1\t12.4% 27.8\u00F8C\r\n").arg(pos);
    return text;
}

// The peak resident memory of this process image in kB (VmHWM). Not ru_maxrss: Linux keeps
// that across exec, so a child would report the peak of the parent that forked it.
long peakKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/status");
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    qFatal("no VmHWM in /proc/self/status");
}

// The child: reads the saved log as --import does and imports it, or (importIt false) only
// opens the database; prints its peak resident memory in kB.
int peakChild(const QString& logFile, const QString& database, bool importIt) {
    if (importIt) {
        const QString text = importer::readLogFile(logFile);
        data::DataModule module;
        bench::openFresh(module, database);
        importer::MeasurementImport import(module);
        const importer::ImportReport report = import.importText(text);
        if (report.failed())
            qFatal("import failed: %s", qPrintable(report.error));
    } else {
        data::DataModule module; // the engine and the database, as the import has them
        bench::openFresh(module, database);
    }
    std::printf("%ld\n", peakKilobytes());
    return 0;
}

long childPeak(const QString& logFile, const QString& database, bool importIt) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {"--peak", logFile, database, importIt ? "import" : "read"});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("child failed: %s", child.readAllStandardError().constData());
    return child.readAllStandardOutput().trimmed().toLong();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as it comes
    QLocale::setDefault(QLocale::c());
    QTemporaryDir dir;
    support::Folders::setMachineDataDir(dir.path());
    support::Folders::setUserDataDir(dir.path());
    data::Connection::prepareEnvironment();
    const QStringList args = application.arguments();
    if (args.size() == 5 && args[1] == u"--peak")
        return peakChild(args[2], args[3], args[4] == u"import");

    const auto arg = [&args](int i, int fallback) {
        return args.size() > i ? args[i].toInt() : fallback;
    };
    const int n = arg(1, 2000);
    const int rounds = std::max(1, arg(2, 3));
    const QStringList sizes = (args.size() > 3 ? args[3] : QStringLiteral("16,64")).split(u',');

    const QString oneLong = automaticLog(1, n);
    const QString manyShort = automaticLog(n, 1);
    const QString json = jsonDocument(n);
    Medians longImport, shortImport, jsonImport;
    for (int round = 0; round < rounds; ++round) {
        const Timing one = longImport.add(importSeconds(dir.filePath("long.gdb"), oneLong, 1));
        const Timing many = shortImport.add(importSeconds(dir.filePath("short.gdb"), manyShort, n));
        const Timing document = jsonImport.add(importSeconds(dir.filePath("json.gdb"), json, n));
        std::printf("round %d: one series of %d readings %.3f s (cpu %.3f s), %d one-reading "
                    "series %.3f s (cpu %.3f s), JSON of %d measurements %.3f s (cpu %.3f s)\n",
                    round + 1, n, one.seconds, one.cpu, n, many.seconds, many.cpu, n,
                    document.seconds, document.cpu);
    }
    std::printf("short series / one long series: %s (target <= 3)\n",
                qPrintable(shortImport.ratioTo(longImport)));
    std::printf("JSON / one long series:         %s (target <= 3)\n",
                qPrintable(jsonImport.ratioTo(longImport)));

    Medians valueRows, oneReadingSeries;
    for (int round = 0; round < rounds; ++round) {
        valueRows.add(storeRowsSeconds(dir.filePath("rows.gdb"), n, false));
        oneReadingSeries.add(storeRowsSeconds(dir.filePath("series.gdb"), n, true));
    }
    std::printf("the database's own share: %d value rows of one series %.3f s (cpu %.3f s), "
                "%d one-reading series %.3f s (cpu %.3f s), ratio %s\n",
                n, valueRows.seconds(), valueRows.cpu(), n, oneReadingSeries.seconds(),
                oneReadingSeries.cpu(), qPrintable(oneReadingSeries.ratioTo(valueRows)));

    for (const QString& size : sizes) {
        const qint64 bytes = qint64(size.toInt()) * 1024 * 1024;
        // Short lines (about 20 bytes), the hardest case for memory per byte of text.
        QByteArray log;
        for (int i = 0; log.size() < bytes; ++i)
            log += support::toWindows1252(shortLinesSeries(i));
        const QString logFile = dir.filePath("peak.txt");
        QFile file(logFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size())
            qFatal("cannot write %s", qPrintable(logFile));
        file.close();
        const long base = childPeak(logFile, dir.filePath("peakbase.gdb"), false);
        const long peak = childPeak(logFile, dir.filePath("peak.gdb"), true);
        std::printf("text %.1f MB: peak %.1f MB, without the import %.1f MB, "
                    "(peak - without) / text %.2f (target <= 3)\n",
                    log.size() / 1048576.0, peak / 1024.0, base / 1024.0,
                    (peak - base) * 1024.0 / double(log.size()));
    }
    return 0;
}
