#pragma once

#include <QString>

namespace chart {

// The target moisture of the drying forecast per material (SORTE): the user's last choice for
// the material (settings section FORECAST), else the site's default from dryingtargets.ini in
// the program folder (section TARGETS, the material's line or DEFAULT), else kFallbackTarget.
class DryingTargets {
public:
    static constexpr double kFallbackTarget = 15.0;

    static double targetFor(const QString& material);
    static void remember(const QString& material, double target);
};

} // namespace chart
