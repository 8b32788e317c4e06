#pragma once

#include <QColor>

namespace app {

// The header colour of maintenance/defines.ini ([GENERAL] headercolor, a Windows colour
// number 00BBGGRR, default 15985366).
constexpr int kDefaultHeaderColor = 15985366;
QColor colorFromWindowsNumber(int value);
int readHeaderColor(const QString& programDir);

// The contrast ratio of two colours by their relative luminance (1 to 21, as WCAG counts it).
double contrastRatio(const QColor& a, const QColor& b);
// Black or white, whichever reads better on the background: the header keeps its fixed colour
// under any desktop palette, a dark one included, so its captions cannot take the palette's.
QColor captionColorOn(const QColor& background);

} // namespace app
