// Log text import against a plain insert loop. Generates a marked-format log text (N automatic
// series of M values, then one manual series of K values), and in the same run, each on a fresh
// embedded database made from the template:
//   (a) the reference: the same series and value rows inserted through Firebird's own API with
//       one prepared statement and one reused message buffer each, then committed;
//   (b) the import of the text through the program's import path (parsing, duplicate test,
//       time spread, storing, commit).
// Rounds alternate (a) and (b); the figures are the medians. Prints rows per second of both and
// the ratio (b)/(a).
//
// Usage: bench_import [automatic series=1000] [values each=1000] [manual values=100000] [rounds=3]

#include "BenchDatabase.h"
#include "data/DataModule.h"
#include "import/MeasurementImport.h"
#include "support/Folders.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The three counts from the command line; main fills them in order from arguments 1 to 3, with
// these members as the fallbacks.
struct Shape {
    int automaticSeries = 1000;
    int valuesEach = 1000;
    int manualValues = 100000;
};

// Every value of a generated series, so that (a) inserts exactly what (b) reads.
struct GeneratedSeries {
    // 2 for an automatic series, whose value lines carry only a position, and 1 for the manual
    // one, whose value lines carry their own date and time.
    int manlog;
    QDateTime start;
    QDateTime end;
    int values;
};

// Each automatic series starts one day after the previous one, so with 1,000 series they run from
// 2018 for about 2.7 years, all after the manual series' 2017 start.
QDateTime automaticStart(int series) {
    return QDateTime(QDate(2018, 1, 1), QTime(8, 0), Qt::UTC).addDays(series);
}

// Automatic series come first and the one manual series last; the end is start plus 10 s per value
// after the first, e.g. 1,000 values end 9,990 s after the start.
QList<GeneratedSeries> seriesOf(const Shape& shape) {
    QList<GeneratedSeries> list;
    for (int s = 0; s < shape.automaticSeries; ++s) {
        const QDateTime start = automaticStart(s);
        list.append({2, start, start.addSecs(qint64(shape.valuesEach - 1) * 10), shape.valuesEach});
    }
    const QDateTime manualStart(QDate(2017, 1, 1), QTime(0, 0), Qt::UTC);
    list.append({1, manualStart, manualStart.addSecs(qint64(shape.manualValues - 1) * 10),
                 shape.manualValues});
    return list;
}

// Two-digit year, e.g. 1 January 2018 becomes "18.01.01"; used in headers and manual value lines
// alike.
QString day(const QDateTime& t) {
    return t.toString(QStringLiteral("yy.MM.dd"));
}
QString clock(const QDateTime& t) {
    return t.toString(QStringLiteral("HH:mm:ss"));
}

QString logTextOf(const QList<GeneratedSeries>& list) {
    QString text;
    // Pre-incremented below, so the first header carries 1001, the same serial the reference
    // writes as 1000 + id with id starting at 1.
    int serial = 1000;
    int kind = 0;
    for (const GeneratedSeries& s : list) {
        // A reader takes every following header as one of its own kind: a short line between
        // the automatic and the manual series ends the chain.
        if (kind != 0 && kind != s.manlog)
            text += QStringLiteral("\r\n");
        kind = s.manlog;
        text += QStringLiteral("X%1Y\x01\tProbe\t\t\tBuche\tHM8-WS1\t%2\t%3\t%4logs\t%5\t%6\r\n")
                    .arg(++serial)
                    .arg(day(s.start), clock(s.start))
                    .arg(s.values)
                    .arg(day(s.end), clock(s.end));
        // Positions run from 1 to the value count, matching the POS values the reference inserts.
        for (int pos = 1; pos <= s.values; ++pos) {
            if (s.manlog == 2) {
                text += QStringLiteral("\x03Nr.: %1\t12.4% 27.8\u00F8C\r\n").arg(pos);
            } else {
                const QDateTime at = s.start.addSecs(qint64(pos - 1) * 10);
                text += QStringLiteral("\x02%1\t%2\tNr.: %3\t12.4% 27.8\u00F8C\r\n")
                            .arg(day(at), clock(at))
                            .arg(pos);
            }
        }
    }
    return text;
}

QString freshDatabase(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    // QFile::copy does not overwrite an existing file, so a copy left by the previous round must
    // go first.
    QFile::remove(path);
    QFile::copy(support::Folders::programDir() + "/leer.gdb", path);
    // Makes the copy writable for its owner, whatever the template's permissions.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Opening through the module brings both databases to the same schema before any timing
    // starts; a failed open aborts the run.
    data::DataModule module; // the upgrade steps, committed when it closes
    if (!module.openDatabase(path))
        qFatal("cannot open %s", qPrintable(path));
    return path;
}

// Elapsed and processor seconds of one timed stretch.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

// Starts both clocks on construction; each stop() measures from that moment, and being const it
// cannot restart them.
class Stopwatch {
public:
    Stopwatch() : m_cpu(bench::cpuMs() / 1e3) { m_wall.start(); }
    Timing stop() const { return {m_wall.nsecsElapsed() / 1e9, bench::cpuMs() / 1e3 - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

// (a): Firebird's API, one prepared statement per table, one message buffer each.
Timing referenceSeconds(const QString& path, const QList<GeneratedSeries>& list) {
    using namespace Firebird;
    // Attaches outside the program's data layer; the throwing status wrapper turns any failing
    // call into an exception, so no call's result is checked here.
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IXpbBuilder* dpb =
        master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "sysdba");
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    dpb->insertString(&status, isc_dpb_config, "Providers=Engine12");
    IProvider* provider = master->getDispatcher();
    IAttachment* attachment =
        provider->attachDatabase(&status, QFile::encodeName(path).constData(),
                                 dpb->getBufferLength(&status), dpb->getBuffer(&status));
    dpb->dispose();

    // Created after the attachment, so connecting is not timed; the transaction, every insert and
    // the commit are.
    const Stopwatch stopwatch;
    ITransaction* transaction = attachment->startTransaction(&status, 0, nullptr);
    // As the import does: the value rows are this writer's, the aggregates trigger leaves them.
    attachment->execute(&status, transaction, 0,
                        "execute block as begin "
                        "rdb$set_context('USER_TRANSACTION', 'SERIESAGGREGATES', 'KEPT'); end",
                        3, nullptr, nullptr, nullptr, nullptr);
    // The parameter order here fixes the field indexes the put helpers use below, 0 to 7 for the
    // series and 0 to 6 for the values.
    IStatement* series = attachment->prepare(
        &status, transaction, 0,
        "insert into MEASUREMENT (MEASUREMENTID, SERIENNUMMER, CAPTION1, SORTE, SENSOR, "
        "STARTTIME, ENDTIME, MANLOG) values (?, ?, ?, ?, ?, ?, ?, ?)",
        3, IStatement::PREPARE_PREFETCH_METADATA);
    IStatement* value = attachment->prepare(
        &status, transaction, 0,
        "insert into MEASUREMENTVALUE (MEASUREMENTID, POS, MDATE, MVAL, UNIT, MTEMP, UNITTEMP) "
        "values (?, ?, ?, ?, ?, ?, ?)",
        3, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* seriesMeta = series->getInputMetadata(&status);
    IMessageMetadata* valueMeta = value->getInputMetadata(&status);
    // Each buffer is sized from its statement's metadata once and reused for every row; fields not
    // rewritten keep their last value.
    std::vector<unsigned char> seriesBuffer(seriesMeta->getMessageLength(&status));
    std::vector<unsigned char> valueBuffer(valueMeta->getMessageLength(&status));

    // Clears field i's null indicator and returns where its data goes; every put passes through
    // it, so every written field is sent as non-null.
    const auto at = [&status](IMessageMetadata* meta, std::vector<unsigned char>& buffer,
                              unsigned i) {
        *reinterpret_cast<short*>(&buffer[meta->getNullOffset(&status, i)]) = 0;
        return &buffer[meta->getOffset(&status, i)];
    };
    // Writes a VARCHAR field: an unsigned 16-bit length followed by the bytes, e.g. "Probe"
    // becomes length 5 and then five bytes.
    const auto putText = [&](IMessageMetadata* meta, std::vector<unsigned char>& buffer, unsigned i,
                             const QByteArray& text) {
        unsigned char* field = at(meta, buffer, i);
        const auto length = ISC_USHORT(text.size());
        std::memcpy(field, &length, sizeof length);
        std::memcpy(field + sizeof length, text.constData(), size_t(text.size()));
    };
    const auto putTime = [&](IMessageMetadata* meta, std::vector<unsigned char>& buffer, unsigned i,
                             const QDateTime& t) {
        // Firebird dates count days from Julian Day 2400001, and times count ten-thousandths of a
        // second, so 08:00 is 28,800,000 ms, stored as 288,000,000.
        const ISC_TIMESTAMP stamp{ISC_DATE(t.date().toJulianDay() - 2400001),
                                  ISC_TIME(t.time().msecsSinceStartOfDay() * 10)};
        std::memcpy(at(meta, buffer, i), &stamp, sizeof stamp);
    };
    const auto putInt = [&](IMessageMetadata* meta, std::vector<unsigned char>& buffer, unsigned i,
                            int v) { std::memcpy(at(meta, buffer, i), &v, sizeof v); };
    const auto putDouble = [&](IMessageMetadata* meta, std::vector<unsigned char>& buffer,
                               unsigned i,
                               double v) { std::memcpy(at(meta, buffer, i), &v, sizeof v); };

    // The units are the same for every value row, so they are written once and survive in the
    // reused buffer.
    putText(valueMeta, valueBuffer, 4, QByteArrayLiteral("%"));
    putText(valueMeta, valueBuffer, 6, QStringLiteral("\u00B0C").toUtf8());
    int id = 0;
    for (const GeneratedSeries& s : list) {
        putInt(seriesMeta, seriesBuffer, 0, ++id);
        putText(seriesMeta, seriesBuffer, 1, QByteArray::number(1000 + id));
        putText(seriesMeta, seriesBuffer, 2, QByteArrayLiteral("Probe"));
        putText(seriesMeta, seriesBuffer, 3, QByteArrayLiteral("Buche"));
        putText(seriesMeta, seriesBuffer, 4, QByteArrayLiteral("HM8-WS1"));
        putTime(seriesMeta, seriesBuffer, 5, s.start);
        putTime(seriesMeta, seriesBuffer, 6, s.end);
        // MANLOG takes a 2-byte field, so it is copied as a short rather than through putInt.
        const short manlog = short(s.manlog);
        std::memcpy(at(seriesMeta, seriesBuffer, 7), &manlog, sizeof manlog);
        series->execute(&status, transaction, seriesMeta, seriesBuffer.data(), nullptr, nullptr);

        // Set once per series; inside the loop only position, time and the two measured values are
        // rewritten.
        putInt(valueMeta, valueBuffer, 0, id);
        // Spreads the values evenly between start and end: with 1,000 values the span is 9,990,000
        // ms and position 2 lands 10,000 ms after the start; a single value gets offset 0 instead
        // of dividing by zero.
        const qint64 span = s.start.msecsTo(s.end);
        for (int pos = 1; pos <= s.values; ++pos) {
            putInt(valueMeta, valueBuffer, 1, pos);
            putTime(valueMeta, valueBuffer, 2,
                    s.start.addMSecs(s.values > 1 ? span * (pos - 1) / (s.values - 1) : 0));
            putDouble(valueMeta, valueBuffer, 3, 12.4);
            putDouble(valueMeta, valueBuffer, 5, 27.8);
            value->execute(&status, transaction, valueMeta, valueBuffer.data(), nullptr, nullptr);
        }
    }
    // One commit for all rows, inside the timed stretch as the import's own commit is.
    transaction->commit(&status);
    const Timing timing = stopwatch.stop();

    // Released after the stopwatch stopped, so cleanup is not counted.
    seriesMeta->release();
    valueMeta->release();
    series->free(&status);
    value->free(&status);
    attachment->detach(&status);
    return timing;
}

// (b): the import path as the headless entry runs it.
Timing importSeconds(const QString& path, const QString& text, int expectedSeries) {
    data::DataModule module;
    if (!module.openDatabase(path))
        qFatal("cannot open %s", qPrintable(path));
    module.reconnect();
    importer::MeasurementImport import(module);
    // Opening and reconnecting happen before this, so only importText itself is timed.
    const Stopwatch stopwatch;
    const importer::ImportReport report = import.importText(text);
    const Timing timing = stopwatch.stop();
    // Anything but exactly one stored series per generated one, 1,001 with the defaults, aborts,
    // so a wrong import never reports a rate.
    if (report.failed() || report.storedCount() != expectedSeries)
        qFatal("import failed: %s (%d series)", qPrintable(report.error), report.storedCount());
    return timing;
}

// Takes a copy to sort; with an even count it returns the upper of the two middle values. rounds
// is at least 1, so the lists are never empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    // A missing argument takes the fallback; a non-numeric one becomes 0 through toInt.
    const auto arg = [&args](int i, int fallback) {
        return args.size() > i ? args[i].toInt() : fallback;
    };
    const Shape shape{arg(1, 1000), arg(2, 1000), arg(3, 100000)};
    const int rounds = std::max(1, arg(4, 3));

    QTemporaryDir dir;
    data::Connection::prepareEnvironment();
    const QList<GeneratedSeries> list = seriesOf(shape);
    QElapsedTimer generating;
    generating.start();
    const QString text = logTextOf(list);
    // With the defaults 1,000 × 1,000 + 100,000 = 1,100,000 value rows.
    const qint64 rows = qint64(shape.automaticSeries) * shape.valuesEach + shape.manualValues;
    // Lines are value rows plus one header per series, not counting the separator line; size
    // counts UTF-16 units of 2 bytes each.
    std::printf("log text: %lld lines, %.1f MB, generated in %.2f s\n",
                static_cast<long long>(rows + list.size()), text.size() * 2 / 1e6,
                generating.nsecsElapsed() / 1e9);

    std::vector<double> reference, imported, referenceCpu, importedCpu;
    for (int round = 0; round < rounds; ++round) {
        // Every round builds both databases afresh under the same names, running (a) before (b).
        const Timing a = referenceSeconds(freshDatabase(dir, "reference.gdb"), list);
        reference.push_back(a.wall);
        referenceCpu.push_back(a.cpu);
        const Timing b = importSeconds(freshDatabase(dir, "import.gdb"), text, int(list.size()));
        imported.push_back(b.wall);
        importedCpu.push_back(b.cpu);
        std::printf("round %d: reference %.2f s (%.2f s processor), import %.2f s (%.2f s "
                    "processor)\n",
                    round + 1, reference.back(), referenceCpu.back(), imported.back(),
                    importedCpu.back());
        std::fflush(stdout);
    }
    const double a = median(reference);
    const double b = median(imported);
    std::printf("%lld value rows in %lld series\n", static_cast<long long>(rows),
                static_cast<long long>(list.size()));
    std::printf("reference (prepared insert loop): %.0f rows/s\n", rows / a);
    std::printf("import:                           %.0f rows/s\n", rows / b);
    // Rows per second of import over reference is (rows/b)/(rows/a), i.e. a/b; above 1 the import
    // is faster.
    std::printf("import / reference (rows per second): %.2f\n", a / b);
    // The other way round from the line above: processor time of import over reference, so above 1
    // the import used more.
    std::printf("import / reference (processor time):  %.2f\n",
                median(importedCpu) / median(referenceCpu));
    return 0;
}
