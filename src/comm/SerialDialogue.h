#pragma once

#include <QByteArray>
#include <QList>

namespace comm {

// The instrument's serial line protocol, free of any I/O so that it can be checked byte by
// byte. Lines are raw Windows-1252 bytes.

// A line that carries the checksum trailer "&T" followed by four upper-case hexadecimal digits:
// the byte sum of everything before the trailer, XOR 0xFFFF. The instrument may also leave the
// first two characters out of the sum; both forms are accepted.
struct BlockCheck {
    bool accepted = false;
    QByteArray text; // the line cut before "&T"
};
BlockCheck verifyBlock(const QByteArray& line);

inline const QByteArray kAcceptBlock = QByteArrayLiteral("&=");
inline const QByteArray kRejectBlock = QByteArrayLiteral("&#");

// The lines to collect from one received line: an "&=" or "&#" prefix and every CR LF pair
// removed; lines of three characters or fewer dropped; a line split once before an STX (or,
// without one, an ETX) found among its characters 2 to 1001.
QList<QByteArray> collectLine(QByteArray line);

constexpr char kEnq = 0x05;
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;

} // namespace comm
