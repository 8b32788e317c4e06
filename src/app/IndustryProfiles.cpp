/*
 * Provides helpers for industry profiles: testing profile bitmasks, reading a sensor's entry from
 * maintenance/sensors.ini, setting the industry-dependent grid columns of a profile from
 * branches.ini, and keeping the chosen profile in the settings. applyProfileColumns walks a fixed
 * table of column groups. For each group it reads the group's mask, falling back to the table
 * default, and passes each named column to applyRule. Each call opens its ini file anew, so edits
 * to the file take effect at the next call.
 */
#include "app/IndustryProfiles.h"

#include "app/GridView.h"
#include "app/IndustryDialog.h"
#include "data/SensorProfiles.h"
#include "support/Folders.h"
#include "support/IniFile.h"
#include "support/Settings.h"

namespace app {
namespace {

// One group of industry-dependent columns: its key in branches.ini with the default mask, and
// its columns in the order detail value, detail unit, master.
struct ColumnGroup {
    const char* key;
    int defaultMask;
    // A null entry means the group has no such column; BARCODE has only its detail value.
    const char* columns[3];
};

// The default masks apply when branches.ini lacks the key. For example, 9 sets bits 0 and 3, so
// WEIGHT is allowed in profiles 1 and 4 by default.
const ColumnGroup kGroups[] = {
    {"BULK", 1, {"BULK", "BULKUNIT", "AVGBULK"}},
    {"ATRO", 1, {"ATRO", "ATROIUNIT", "AVGATRO"}},
    {"HEKTOLITER", 8, {"HEKTOLITER", "HEKTOLITERUNIT", "AVGHEKTOLITER"}},
    {"WEIGHT", 9, {"WEIGHT", "WEIGHTUNIT", "AVGWEIGHT"}},
    {"BARCODE", 8, {"BARCODE", nullptr, nullptr}},
    {"VOC", 6, {"VOC", "VOCUNIT", "AVGVOC"}},
    {"LUFTDRUCK", 6, {"LUFTDRUCK", "LUFTDRUCKUNIT", "AVGLUFTDRUCK"}},
    {"CO2", 6, {"CO2", "CO2UNIT", "AVGCO2"}},
    {"TAUPUNKT", 6, {"TAUPUNKT", "TAUPUNKTUNIT", "AVGTAUPUNKT"}},
};

// Columns the view does not have are skipped. A disallowed column is hidden, while an allowed one
// keeps its current visibility, since visibility is only ever set to false here.
void applyRule(GridView& view, const char* name, bool allowed, bool offered) {
    const int index = view.indexOf(QString::fromLatin1(name));
    if (index < 0)
        return;
    view.setOffered(index, offered);
    if (!allowed)
        view.setVisible(index, false);
}

const QString kGeneral = QStringLiteral("GENERAL");
const QString kChosenProfile = QStringLiteral("INDUSTRYPROFILE");

} // namespace

bool maskAllows(int mask, int profile) {
    // Profiles outside 1..8 are never allowed, which also keeps the shift within an int. Example:
    // with mask 6, profile 2 tests bit 1 and is allowed, while profile 1 tests bit 0 and is not.
    return profile >= 1 && profile <= 8 && (mask & (1 << (profile - 1))) != 0;
}

int profileOfMask(int mask) {
    // Only the low eight bits decide whether there is a profile at all; with none set, the result
    // is 0 and SensorProfiles is not asked.
    return (mask & 0xFF) ? data::SensorProfiles::profileOfMask(mask) : 0;
}

SensorEntry readSensorEntry(const QString& sensor) {
    const support::IniFile ini(support::Folders::programDir() + "/maintenance/sensors.ini");
    const QString section = QStringLiteral("sensors");
    // A sensor missing from the section gets mask 1. hidebutton is a single key for the whole
    // section, not one per sensor.
    return {ini.readInteger(section, sensor, 1),
            ini.readInteger(section, QStringLiteral("hidebutton"), 0) == 1};
}

void applyProfileColumns(GridView& master, GridView& detail, int profile) {
    const support::IniFile branches(support::Folders::programDir() + "/branches.ini");
    // The air pressure unit and average columns are offered from the profile number alone,
    // regardless of the LUFTDRUCK mask, while their visibility still follows the mask.
    const bool airPressureProfile = profile == 2 || profile == 3;
    for (const ColumnGroup& group : kGroups) {
        const int mask = branches.readInteger(QStringLiteral("BRANCHES"),
                                              QLatin1StringView(group.key), group.defaultMask);
        const bool allowed = maskAllows(mask, profile);
        const bool airPressure = qstrcmp(group.key, "LUFTDRUCK") == 0;
        if (group.columns[0])
            applyRule(detail, group.columns[0], allowed, allowed);
        if (group.columns[1])
            applyRule(detail, group.columns[1], allowed,
                      airPressure ? airPressureProfile : allowed);
        if (group.columns[2])
            applyRule(master, group.columns[2], allowed,
                      airPressure ? airPressureProfile : allowed);
    }
}

int chosenProfile() {
    return support::Settings::readInteger(kGeneral, kChosenProfile, 0);
}

void keepChosenProfile(int profile) {
    support::Settings::writeInteger(kGeneral, kChosenProfile, profile);
}

QString industryPicturePath(int profile) {
    const QStringList& files = IndustryDialog::pictureFiles();
    // The bounds come from the picture list's size, so 0 (no choice yet) and any number above the
    // list's length give an empty string.
    if (profile < 1 || profile > files.size())
        return {};
    return support::Folders::programDir() + "/maintenance/" + files.at(profile - 1);
}

} // namespace app
