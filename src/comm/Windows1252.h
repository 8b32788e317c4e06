#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace comm {

// The instrument talks in Windows-1252, one byte per character. Bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same value, as
// Windows does, so every byte survives a round trip.
QString fromWindows1252(QByteArrayView bytes);
// Characters outside the code page become '?'.
QByteArray toWindows1252(QStringView text);

} // namespace comm
