#include "app/HeaderColor.h"

#include "support/IniFile.h"

namespace app {

QColor colorFromWindowsNumber(int value) {
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

int readHeaderColor(const QString& programDir) {
    const support::IniFile defines(programDir + "/maintenance/defines.ini");
    return defines.readInteger("GENERAL", "headercolor", kDefaultHeaderColor);
}

} // namespace app
