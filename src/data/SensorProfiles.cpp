/*
 * Reads the "sensors" section of an ini file once into a hash keyed by lower-case sensor name. A
 * sensor's profile is then derived from the lowest set bit of its mask.
 */
#include "data/SensorProfiles.h"

#include "support/Folders.h"
#include "support/IniFile.h"

namespace data {

namespace {
const QString kSection = QStringLiteral("sensors");
}

SensorProfiles::SensorProfiles()
    : SensorProfiles(support::Folders::programDir() + "/maintenance/sensors.ini") {}

SensorProfiles::SensorProfiles(const QString& iniPath) {
    const support::IniFile ini(iniPath);
    // Keys are lower-cased so that maskOf finds a sensor whatever its letter case.
    for (const QString& key : ini.keys(kSection))
        m_masks.insert(key.toLower(), ini.readInteger(kSection, key, 0));
}

int SensorProfiles::maskOf(const QString& sensor) const {
    return m_masks.value(sensor.toLower(), 0);
}

int SensorProfiles::profileOf(const QString& sensor) const {
    return profileOfMask(maskOf(sensor));
}

// For example, mask 6 (bits 1 and 2) gives profile 2, and mask 256 (bit 8 only) gives profile 1.
int SensorProfiles::profileOfMask(int mask) {
    for (int bit = 0; bit < 8; ++bit)
        if (mask & (1 << bit))
            return bit + 1;
    return 1;
}

} // namespace data
