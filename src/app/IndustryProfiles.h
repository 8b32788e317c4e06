#pragma once

#include <QString>

namespace app {

class GridView;

// Whether a profile mask (bit n-1 = profile n) allows a profile 1..8.
bool maskAllows(int mask, int profile);
// The profile of a mask's lowest set bit among bits 0 to 7; 0 when it has none.
int profileOfMask(int mask);

// What maintenance/sensors.ini says about a sensor: its profile mask (1, profile 1, when the
// sensor is not listed) and whether the industry selection button is hidden (hidebutton=1).
struct SensorEntry {
    int mask;
    bool hideButton;
};
SensorEntry readSensorEntry(const QString& sensor);

// Applies the column set of a profile (branches.ini, section BRANCHES) to the browser's views:
// an industry-dependent column is offered for customisation exactly when its group's mask
// allows the profile, and stays visible only when allowed and visible before; a column is never
// shown here. The air pressure unit and average columns are offered in profiles 2 and 3 only.
void applyProfileColumns(GridView& master, GridView& detail, int profile);

// The industry profile the user chose last (1..6; 0 when none), kept across starts.
int chosenProfile();
void keepChosenProfile(int profile);

// The picture of profiles 1..6 (full path), empty for any other profile.
QString industryPicturePath(int profile);

} // namespace app
