#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace protocol {

// One measuring channel of the protocol data files.
struct ProtocolChannel {
    QString caption;
    QString unit;
    int axis = 0;      // 0 left, 1 right
    quint32 rgb = 0;   // line colour as 0xRRGGBB
    QStringList times; // date-time texts as written (user's regional format)
    QList<double> values;
};

// What the generator reads from the data folder: the parameters of common.csv (key without
// braces → value) and the channels with their CHANNEL<n>.csv rows.
struct ProtocolData {
    QHash<QString, QString> parameters;
    QList<ProtocolChannel> channels;

    QString parameter(const QString& key) const { return parameters.value(key); }
    // A parameter that must be an integer; throws support::Error otherwise.
    int integer(const QString& key) const;
};

// Reads common.csv and the channel files from `folder` (with a trailing separator). Throws
// support::Error for a missing or damaged file: a parameter file whose PARAMCOUNT does not
// match its lines, a channel file whose line count differs from its VALUECOUNT, or a value
// that is not a point-decimal number.
ProtocolData readProtocolData(const QString& folder);

// A colour number of the data files (decimal, or hexadecimal after "$"; blue in the high byte,
// red in the low byte) as 0xRRGGBB; black when it cannot be read.
quint32 rgbFromColorNumber(const QString& text);

} // namespace protocol
