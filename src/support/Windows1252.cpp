#include "support/Windows1252.h"

#include <QList>

namespace support {
namespace {

// Code points of the bytes 0x80 to 0x9F; every other byte is the Latin-1 character of its number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encode(uint c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

QByteArray toWindows1252(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const uint c : text.toUcs4()) // a surrogate pair is one character, one '?'
        bytes.append(encode(c));
    return bytes;
}

QString fromWindows1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        text.append(QChar(u >= 0x80 && u < 0xA0 ? kHighControls[u - 0x80] : char16_t(u)));
    }
    return text;
}

QString readableInstrumentText(const QString& text) {
    QString readable;
    readable.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\u00F8' && i + 1 < text.size() && (text[i + 1] == u'C' || text[i + 1] == u'F'))
            readable += u'\u00B0';
        else if (c.category() != QChar::Other_Control || c == u'\t' || c == u'\n' || c == u'\r')
            readable += c;
    }
    return readable;
}

} // namespace support
