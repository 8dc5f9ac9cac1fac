#pragma once
#include "platform/CivilTime.h"

namespace astro {

// Local mean sidereal time in degrees at an instant (to the whole minute) and an east longitude:
// Greenwich sidereal time in [0°, 360°] plus the longitude (not reduced again).
float computeMST(platform::Instant t, float longitude);

struct HorizontalPosition {
  float elevation = 0;  // degrees above the horizon
  float azimuth = 0;    // degrees from north, clockwise
};

// Equatorial position (right ascension hours and minutes, declination degrees and arc minutes;
// the minutes take the sign of the degrees, minus zero included) to elevation
// and azimuth for an observer latitude and a local sidereal time.
HorizontalPosition findAltitudeAndAzimut(float mst, float latitude, float raHours, float raMinutes, float decDegrees,
                                         float decMinutes);

}  // namespace astro
