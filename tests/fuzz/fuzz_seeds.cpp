// Writes the seed inputs made from the instrument simulator's sample logs into
// <folder>/logtext, logimport, jsonimport and serialdialogue: each log format as the serial
// reader hands it over, as it travels on the line (with and without checksum blocks), and the
// network instrument's JSON reply.
#include "SampleLogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// Appends "&T" and a four-digit upper-case hex checksum of 0xFFFF minus the unsigned byte sum. For
// example, "AB" sums to 131, and 65535 − 131 = 0xFF7C gives "AB&TFF7C".
QByteArray withTrailer(const QByteArray& content) {
    int sum = 0;
    // The cast keeps bytes above 0x7F from counting as negative where char is signed.
    for (const char c : content)
        sum += static_cast<unsigned char>(c);
    return content + "&T" + QByteArray::number(0xFFFF - sum, 16).toUpper().rightJustified(4, '0');
}

// Creates the folder first. A failed open or short write is only printed to stderr, and main still
// returns 0.
void write(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    QFile file(folder + '/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exactly one argument, the output folder, is expected; anything else exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const std::pair<sim::LogFormat, const char*> formats[] = {
        {sim::LogFormat::Legacy, "legacy"},
        {sim::LogFormat::Marked, "marked"},
        {sim::LogFormat::Column, "column"}};
    for (const auto& [format, name] : formats) {
        const QList<sim::Log> kinds[] = {sim::sampleManualLogs(format),
                                         sim::sampleAutoLogs(format)};
        // Index 0 is the manual sample set and 1 the automatic one; the same index picks the
        // "manual" or "auto" file name below.
        for (int kind = 0; kind < 2; ++kind) {
            // handedOver and plain get the same CR LF joined text; blocks gets each line as its
            // own checksummed block.
            QByteArray handedOver, plain, blocks;
            for (const sim::Log& log : kinds[kind])
                for (const QByteArray& line : log) {
                    handedOver += line + "\r\n";
                    plain += line + "\r\n";
                    // Only column-format blocks carry their CR LF inside the checksummed content;
                    // the other formats' blocks hold the bare line.
                    blocks += withTrailer(line + (format == sim::LogFormat::Column ? "\r\n" : ""));
                }
            const QString file = QStringLiteral("%1-%2").arg(name, kind == 0 ? "manual" : "auto");
            write(out + "/logtext", file, handedOver);
            write(out + "/logimport", file, handedOver);
            // Column logs get no "-lines" seed, only the block form.
            if (format != sim::LogFormat::Column)
                write(out + "/serialdialogue", file + "-lines", plain);
            write(out + "/serialdialogue", file + "-blocks", blocks);
        }
    }
    const QJsonArray measurements = sim::sampleMeasurements();
    // "all" holds every sample measurement in compact JSON, while "last" holds only the final one,
    // indented, so both layouts are seeded.
    write(out + "/jsonimport", "all",
          QJsonDocument(QJsonObject{{"measurements", measurements}}).toJson(QJsonDocument::Compact));
    write(out + "/jsonimport", "last",
          QJsonDocument(QJsonObject{{"measurements", QJsonArray{measurements.last()}}})
              .toJson(QJsonDocument::Indented));
    return 0;
}
