/*
 * Loads the protocol data folder. common.csv becomes a key/value table of parameters; it must
 * begin with PARAMCOUNT and hold exactly that many lines. Each of its CHANNELCOUNT channels is
 * then filled from CHANNEL<n>.csv, one time text and one number per line. Every damaged or missing
 * file ends in support::Error, so a caller gets either a complete ProtocolData or nothing.
 */
#include "protocol/ProtocolData.h"

#include "protocol/ExcelProtocol.h"
#include "support/Error.h"
#include "support/Windows1252.h"

#include <QFile>

namespace protocol {
namespace {

// A channel count no protocol comes near; it bounds what a damaged file can ask for.
constexpr int kMaxChannels = 16;

// Decodes the file as Windows-1252 and splits it into lines. CRLF becomes LF first and one
// trailing newline is dropped, so a final line terminator adds no empty line. An empty file yields
// no lines instead of one empty line.
QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw support::Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QString text = support::fromWindows1252(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

int ProtocolData::integer(const QString& key) const {
    bool ok = false;
    const int value = parameters.value(key).toInt(&ok);
    if (!ok)
        throw support::Error(QStringLiteral("%1: {%2} is not a number").arg(kCommonFile, key));
    return value;
}

quint32 rgbFromColorNumber(const QString& text) {
    bool ok = false;
    const quint32 bgr =
        text.startsWith(QLatin1Char('$')) ? text.mid(1).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    if (!ok)
        return 0;
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

ProtocolData readProtocolData(const QString& folder) {
    ProtocolData data;
    const QStringList lines = readLines(folder + QLatin1String(kCommonFile));
    for (const QString& line : lines) {
        // For "{A}|x" the bar is at 3 and the key is mid(1, 1), "A". A later duplicate key
        // replaces the earlier value but still counts as a line.
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (!line.startsWith(QLatin1Char('{')) || bar < 2 || line.at(bar - 1) != QLatin1Char('}'))
            throw support::Error(QStringLiteral("%1: unreadable line %2").arg(kCommonFile, line));
        data.parameters.insert(line.mid(1, bar - 2), line.mid(bar + 1));
    }
    // PARAMCOUNT counts every line, its own included. A count that is not a number throws from
    // integer().
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("{PARAMCOUNT}|")) ||
        data.integer(QStringLiteral("PARAMCOUNT")) != lines.size())
        throw support::Error(QStringLiteral("%1 is incomplete").arg(kCommonFile));

    const int channels = data.integer(QStringLiteral("CHANNELCOUNT"));
    if (channels < 0 || channels > kMaxChannels)
        throw support::Error(QStringLiteral("%1: %2 channels").arg(kCommonFile).arg(channels));
    for (int n = 0; n < channels; ++n) {
        const QString prefix = QStringLiteral("CHANNEL%1").arg(n);
        ProtocolChannel channel;
        channel.caption = data.parameter(prefix + "CAPTION");
        channel.unit = data.parameter(prefix + "UNITSTR");
        channel.axis = data.integer(prefix + "AXIS");
        channel.rgb = rgbFromColorNumber(data.parameter(prefix + "COLOR"));
        const QString file = prefix + ".csv";
        for (const QString& line : readLines(folder + file)) {
            const qsizetype bar = line.indexOf(QLatin1Char('|'));
            bool ok = false;
            const double value = bar < 0 ? 0 : line.mid(bar + 1).toDouble(&ok);
            if (!ok)
                throw support::Error(QStringLiteral("%1: unreadable line %2").arg(file, line));
            channel.times << line.left(bar);
            channel.values << value;
        }
        if (channel.values.size() != data.integer(prefix + "VALUECOUNT"))
            throw support::Error(QStringLiteral("%1 does not hold %2 values")
                                     .arg(file, data.parameter(prefix + "VALUECOUNT")));
        data.channels << channel;
    }
    return data;
}

} // namespace protocol
