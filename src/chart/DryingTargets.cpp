#include "chart/DryingTargets.h"

#include "support/Folders.h"
#include "support/IniFile.h"
#include "support/Settings.h"

#include <optional>

namespace chart {
namespace {

const QString kSettingsSection = QStringLiteral("FORECAST");
const QString kDefaultKey = QStringLiteral("DEFAULT");

// The key of a material: its name, or DEFAULT for a series without one. Values are stored
// with a decimal point whatever the regional format.
QString keyOf(const QString& material) {
    const QString name = material.trimmed();
    return name.isEmpty() ? kDefaultKey : name;
}

std::optional<double> number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

double DryingTargets::targetFor(const QString& material) {
    const QString key = keyOf(material);
    if (const auto chosen = number(support::Settings::readString(kSettingsSection, key)))
        return *chosen;
    const support::IniFile site(support::Folders::programDir() + "/dryingtargets.ini");
    const QString section = QStringLiteral("TARGETS");
    if (const auto own = number(site.readString(section, key)))
        return *own;
    return number(site.readString(section, kDefaultKey)).value_or(kFallbackTarget);
}

void DryingTargets::remember(const QString& material, double target) {
    support::Settings::writeString(kSettingsSection, keyOf(material), QString::number(target));
}

} // namespace chart
