/*
 * Turns the Windows colour number from maintenance/defines.ini into a QColor and chooses black or
 * white header captions. The choice compares the contrast ratio of each against the header colour,
 * using relative luminance.
 */
#include "app/HeaderColor.h"

#include "support/IniFile.h"

#include <algorithm>
#include <cmath>

namespace app {

QColor colorFromWindowsNumber(int value) {
    // The lowest byte is red, the next green and the third blue; the top byte is ignored. For
    // example, 0x0000FF gives pure red.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

namespace {

double relativeLuminance(const QColor& color) {
    const auto channel = [](double value) {
        // Each gamma-encoded channel (0 to 1) is made linear before the weighted sum.
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    // Adding 0.05 keeps the ratio finite for black. Black against white gives 1.05 / 0.05 = 21,
    // and equal colours give 1.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor captionColorOn(const QColor& background) {
    // On a tie, the captions are black.
    return contrastRatio(background, Qt::black) >= contrastRatio(background, Qt::white)
               ? QColor(Qt::black)
               : QColor(Qt::white);
}

int readHeaderColor(const QString& programDir) {
    const support::IniFile defines(programDir + "/maintenance/defines.ini");
    return defines.readInteger("GENERAL", "headercolor", kDefaultHeaderColor);
}

} // namespace app
