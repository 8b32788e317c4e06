#include "comm/SerialDialogue.h"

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
    return {line.left(k), line.mid(k, kSplitWindow)};
}

} // namespace comm
