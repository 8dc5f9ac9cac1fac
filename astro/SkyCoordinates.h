#pragma once

namespace astro {

// Local mean sidereal time in degrees for a civil date and time of the country and an east
// longitude: Greenwich sidereal time in [0°, 360°] plus the longitude (not reduced again).
float computeMST(int year, int month, int day, int hour, int minute, bool summerDay, float longitude);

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
