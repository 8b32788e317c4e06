#pragma once

#include <QColor>

namespace app {

// The header colour of maintenance/defines.ini ([GENERAL] headercolor, a Windows colour
// number 00BBGGRR, default 15985366).
constexpr int kDefaultHeaderColor = 15985366;
QColor colorFromWindowsNumber(int value);
int readHeaderColor(const QString& programDir);

} // namespace app
