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

// One line as received, before it is checked and collected.
struct ReceivedLine {
    QByteArray bytes;
    bool trailer = false;  // ended by a checksum trailer
    bool overlong = false; // longer than kMaxLineLength: bytes hold only its beginning
};

// Cuts the received byte stream into lines. LF ends a line until an ENQ switches to block mode
// for the rest of the transfer; "&T" and four more characters end a line in either mode. The
// character after "&" is taken without a look at it.
class LineAssembler {
public:
    // Longer lines keep only their beginning, so that a peer cannot make us hold unbounded data.
    static constexpr qsizetype kMaxLineLength = 16384;

    // What the next byte is: any byte of a line, the one after "&", or a checksum digit. Each
    // is awaited for its own time.
    enum class Next { Byte, AfterAmpersand, ChecksumDigit };
    Next next() const { return m_next; }

    // Appends a received byte; true when it completed the line.
    bool add(char byte);
    // The line so far; the next one starts empty.
    ReceivedLine takeLine();

private:
    void append(char byte);

    ReceivedLine m_line;
    Next m_next = Next::Byte;
    int m_digitsLeft = 0;
    bool m_blockMode = false;
};

// The lines of one transfer: checksum blocks verified, lines cleaned and split by collectLine,
// at most `limit` bytes in all. Lines beyond the limit are dropped and the transfer marked cut.
class TransferLines {
public:
    static constexpr qsizetype kMaxTransferSize = 64 * 1024 * 1024;

    explicit TransferLines(qsizetype limit = kMaxTransferSize) : m_limit(limit) {}

    // Collects what the line holds and returns the answer it needs: kAcceptBlock or
    // kRejectBlock for a checksum block (a rejected or overlong one is not kept, the instrument
    // sends it again), nothing for a plain line. Overlong lines are dropped.
    QByteArray take(const ReceivedLine& line);

    const QList<QByteArray>& lines() const { return m_lines; }
    qsizetype size() const { return m_size; }
    bool isCut() const { return m_cut; }

private:
    void collect(const QByteArray& line);

    QList<QByteArray> m_lines;
    qsizetype m_size = 0;
    qsizetype m_limit;
    bool m_cut = false;
};

} // namespace comm
