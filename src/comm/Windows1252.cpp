/*
 * Converts between QString and the single-byte Windows-1252 code page. Bytes below 0x80 and from
 * 0xA0 up map to the code point of the same value. The bytes 0x80 to 0x9F go through kHighControls
 * in both directions, so each byte keeps its value through a round trip.
 */
#include "comm/Windows1252.h"

namespace comm {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encode(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return char(unit);
    // A linear search of the table; the index found gives the byte, so a unit at kHighControls[5]
    // becomes 0x85.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == unit)
            return char(0x80 + i);
    return '?';
}

} // namespace

QString fromWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QByteArray toWindows1252(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A full surrogate pair yields a single '?', and a lone surrogate yields '?' too.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one '?' for the whole character
        bytes.append(c.isSurrogate() ? '?' : encode(c.unicode()));
    }
    return bytes;
}

} // namespace comm
