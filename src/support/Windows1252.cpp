/*
 * Converts between Windows-1252 bytes and Qt strings one character at a time. A 32-entry table
 * covers the bytes 0x80 to 0x9F, and every other byte maps to the code point of the same number.
 * Mixed text is read by taking each valid UTF-8 sequence as one code point and any other byte as
 * Windows-1252. Received instrument text can also be made readable for display.
 */
#include "support/Windows1252.h"

#include <QList>

namespace support {
namespace {

// Code points of the bytes 0x80 to 0x9F; every other byte is the Latin-1 character of its number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QChar decode(unsigned char u) {
    return QChar(u >= 0x80 && u < 0xA0 ? kHighControls[u - 0x80] : char16_t(u));
}

// The length of the valid UTF-8 sequence at `at` (no overlong forms, no surrogates, nothing
// above U+10FFFF), 0 when there is none.
qsizetype utf8SequenceAt(QByteArrayView bytes, qsizetype at, char32_t& code) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    // The length comes from the lead's value before the range check, for example 0xC3 gives 2,
    // 0xE2 gives 3 and 0xF0 gives 4; leads that are rejected below never use it.
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4) // a continuation byte, an overlong lead, or beyond U+10FFFF
        return 0;
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Keeps only the lead's payload bits: the mask 0xFF >> (length + 1) is 0x1F for length 2, 0x0F
    // for 3 and 0x07 for 4.
    code = lead & (0xFF >> (length + 1));
    if (at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // kMinimum rejects overlong forms (E0 80 80 gives 0, below 0x800). The other tests reject
    // values past U+10FFFF that an F4 lead can produce, and the UTF-16 surrogate range.
    if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

char encode(uint c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // Found by a linear search of the table. The five undefined bytes decode to the controls 0x81,
    // 0x8D, 0x8F, 0x90 and 0x9D, which the table also holds, so they encode back to the same
    // bytes.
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
    for (const char b : bytes)
        text.append(decode(static_cast<unsigned char>(b)));
    return text;
}

QString fromUtf8OrWindows1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto u = static_cast<unsigned char>(bytes[i]);
        char32_t code = 0;
        // ASCII bytes skip the UTF-8 check: a length of 0 sends them through decode, which returns
        // them unchanged.
        const qsizetype length = u < 0x80 ? 0 : utf8SequenceAt(bytes, i, code);
        if (length == 0) {
            text.append(decode(u));
            ++i;
            continue;
        }
        // A code point above U+FFFF becomes a surrogate pair in the QString, so the text can grow
        // by two characters for one sequence.
        const char32_t codes[] = {code};
        text.append(QString::fromUcs4(codes, 1));
        i += length;
    }
    return text;
}

QString readableInstrumentText(const QString& text) {
    QString readable;
    readable.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only an ø directly followed by C or F becomes a degree sign; the letter after it is kept
        // by the next pass. Other control characters are dropped, except tab, LF and CR.
        if (c == u'\u00F8' && i + 1 < text.size() && (text[i + 1] == u'C' || text[i + 1] == u'F'))
            readable += u'\u00B0';
        else if (c.category() != QChar::Other_Control || c == u'\t' || c == u'\n' || c == u'\r')
            readable += c;
    }
    return readable;
}

} // namespace support
