#pragma once

#include <QByteArray>
#include <QString>

namespace support {

// The Windows ANSI code page 1252 (Western European), which the protocol data files use. Qt's
// converters do not offer it on every build. Characters it cannot hold become '?'; the five
// undefined bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D decode to the control characters of the same
// number, as Windows does.
QByteArray toWindows1252(QStringView text);
QString fromWindows1252(QByteArrayView bytes);

// Received instrument text as a person reads it: the instrument's degree sign (the byte 0xF8 of
// its own code page, "ø" in Windows-1252) before C or F becomes "°", and the control
// characters it marks lines with are left out; tabs and line ends stay. For display only: the
// import reads the text as received.
QString readableInstrumentText(const QString& text);
// UTF-8, as JSON is written; a byte that does not belong to a valid UTF-8 sequence (an
// instrument's 8-bit text) is read as Windows-1252.
QString fromUtf8OrWindows1252(QByteArrayView bytes);

} // namespace support
