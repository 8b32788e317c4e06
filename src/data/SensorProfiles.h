#pragma once

#include <QHash>
#include <QString>

namespace data {

// Sensor → industry profile, from section "sensors" of maintenance/sensors.ini in the program
// folder (value: profile mask, bit n-1 = profile n). Read once per object, so a dataset that
// classifies thousands of rows reads the file once.
class SensorProfiles {
public:
    SensorProfiles(); // reads the program folder's file
    explicit SensorProfiles(const QString& iniPath);

    // Profile of the lowest set bit among bits 0 to 7, plus one. A mask with none of these
    // bits (every sensor the file does not list) gives profile 1, the profile start-up uses
    // for unlisted sensors, so such series stay visible after their own import.
    int profileOf(const QString& sensor) const;
    int maskOf(const QString& sensor) const; // 0 for an unlisted sensor

    static int profileOfMask(int mask);

private:
    QHash<QString, int> m_masks; // keys in lower case (ini keys ignore letter case)
};

} // namespace data
