/*
 * Implements the protocol rules without I/O. LineAssembler cuts a byte stream into lines, and
 * TransferLines passes each line through verifyBlock, which checks a trailer's checksum, and
 * collectLine, which cleans and splits it, while capping the transfer's total size.
 */
#include "comm/SerialDialogue.h"

#include <utility>

namespace comm {
namespace {

constexpr qsizetype kSplitWindow = 1000;

qsizetype byteSum(const QByteArray& bytes, qsizetype from, qsizetype to) {
    qsizetype sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum += static_cast<unsigned char>(bytes[i]);
    return sum;
}

// Sums above 65535 give five or more digits and so never match a four-character trailer.
QByteArray checksumText(qsizetype sum) {
    // E.g. a sum of 0xFF12 XOR 0xFFFF gives ED, padded to "00ED"; a trailer cut short by the end
    // of the line cannot match these four or more characters.
    return QByteArray::number(qulonglong(sum) ^ 0xFFFFu, 16).toUpper().rightJustified(4, '0');
}

// The first position of marker among the characters 2 to 1001, or -1.
qsizetype splitPosition(const QByteArray& line, char marker) {
    const qsizetype at = line.indexOf(marker, 1);
    return at >= 1 && at <= kSplitWindow ? at : -1;
}

} // namespace

BlockCheck verifyBlock(const QByteArray& line) {
    const qsizetype p = line.indexOf("&T");
    if (p < 0)
        return {false, line};
    const QByteArray trailer = line.mid(p + 2, 4);
    const bool whole = checksumText(byteSum(line, 0, p)) == trailer;
    // qMin keeps the start inside the line when "&T" is at index 0 or 1; the sum is then empty.
    const bool withoutFirstTwo = checksumText(byteSum(line, qMin<qsizetype>(2, p), p)) == trailer;
    return {whole || withoutFirstTwo, line.left(p)};
}

QList<QByteArray> collectLine(QByteArray line) {
    for (const char* prefix : {"&=", "&#"})
        if (line.startsWith(prefix))
            line = line.mid(2, kSplitWindow);
    line.replace("\r\n", "");
    if (line.size() <= 3)
        return {};
    qsizetype k = splitPosition(line, kStx);
    if (k < 0)
        k = splitPosition(line, kEtx);
    if (k < 0)
        return {line};
    // E.g. "ab", STX, "cdef" splits into "ab" and STX followed by "cdef"; the second part is also
    // capped at 1000 characters.
    return {line.left(k), line.mid(k, kSplitWindow)};
}

bool LineAssembler::add(char byte) {
    // Every byte is stored, the trailer included, before the state decides whether the line ends.
    append(byte);
    switch (m_next) {
    case Next::Byte:
        if (byte == kEnq)
            m_blockMode = true;
        if (!m_blockMode && byte == '\n')
            return true;
        if (byte == '&')
            m_next = Next::AfterAmpersand;
        return false;
    case Next::AfterAmpersand:
        m_next = byte == 'T' ? Next::ChecksumDigit : Next::Byte;
        m_digitsLeft = 4;
        return false;
    case Next::ChecksumDigit:
        if (--m_digitsLeft > 0)
            return false;
        m_line.trailer = true;
        m_next = Next::Byte;
        return true;
    }
    return false;
}

void LineAssembler::append(char byte) {
    if (m_line.bytes.size() < kMaxLineLength)
        m_line.bytes.append(byte);
    else
        m_line.overlong = true;
}

ReceivedLine LineAssembler::takeLine() {
    // Block mode is not reset, so it lasts for the rest of the transfer.
    m_next = Next::Byte;
    return std::exchange(m_line, {});
}

QByteArray TransferLines::take(const ReceivedLine& line) {
    if (line.overlong)
        return line.trailer ? kRejectBlock : QByteArray();
    if (!line.trailer) {
        collect(line.bytes);
        return {};
    }
    const BlockCheck check = verifyBlock(line.bytes);
    if (check.accepted)
        collect(check.text);
    return check.accepted ? kAcceptBlock : kRejectBlock;
}

void TransferLines::collect(const QByteArray& line) {
    for (const QByteArray& collected : collectLine(line)) {
        // Once one line overflows, later lines are dropped even if they fit: with a limit of 10,
        // lines of 6 and 3 are kept, one of 2 cuts the transfer, and a following line of 1 is
        // dropped too.
        if (m_cut || m_size + collected.size() > m_limit) {
            m_cut = true;
            continue;
        }
        m_size += collected.size();
        m_lines.append(collected);
    }
}

} // namespace comm
