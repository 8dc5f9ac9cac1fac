#pragma once
#include <array>
#include <functional>
#include <vector>

#include "platform/CivilTime.h"

namespace terrain {
class HeightMap;
}

namespace astro {

// Relief test toward the sun from a point: (stepX, stepY, rise per step on x-major, rise per step on
// y-major, latitude, longitude) → 1 when the sun is seen, 0 when the terrain hides it.
using SunVisibilityTest = std::function<float(float, float, float, float, float, float)>;

inline constexpr int kDaySamples = 144;  // one sample every ten minutes, 00:00 … 23:50

// Sun and moon calculator of one panorama, bound to its height field for the relief tests. Times
// are instants (seconds since 1970 in universal time); a day is the country's civil day holding
// an instant. Keeps two day arrays: one object must not be used by two threads at once.
class Illumination {
 public:
  // Relief tests against the height field.
  explicit Illumination(terrain::HeightMap& heightMap);
  // Relief tests through the given function (another terrain source, or a test double).
  explicit Illumination(SunVisibilityTest test);
  ~Illumination();
  Illumination(const Illumination&) = delete;
  Illumination& operator=(const Illumination&) = delete;

  // Sun elevation and azimuth in degrees (azimuth from north, clockwise) at an instant, to the
  // whole minute.
  std::array<float, 2> getSunLight(platform::Instant t, float latitude, float longitude);
  // The 144 sun positions of the civil day holding `day` (every ten minutes from its midnight)
  // into daySunElevation / daySunAzimut.
  void findAllDaySunPosition(platform::Instant day, float latitude, float longitude);
  // 1 where the sun is seen from the point at that sample of the day, 0 where not.
  std::vector<float> findSunIlluminationAllDay(platform::Instant day, float latitude, float longitude);
  // Average hours of direct sun per day for months 1 … 12 of the year, then the mean of the twelve.
  std::vector<float> findSunIlluminationAllYear(int year, float latitude, float longitude);
  static float findDistFrom2Points(float lat1, float lon1, float lat2, float lon2);

  // Moon at an instant (to the whole minute): elevation (°), azimuth (°), age on its civil day
  // (days since new moon), distance factor r/385000 km.
  std::array<float, 4> getMoonPositionSizeAndPhase(platform::Instant t, double latitude, double longitude);
  // Age in days of the moon on a date (the time of day is not used).
  static double moonAge(int year, int month, int day);
  // Abridged lunar theory: apparent right ascension and declination (degrees) and distance (km)
  // for a number of days since J2000.0 (universal time).
  struct MoonEquatorial {
    double rightAscension = 0, declination = 0, distance = 0;
  };
  static MoonEquatorial moonEquatorial(double daysSinceJ2000);
  // Cut toward zero to whole arc minutes (−20.9° stays −20° 54′).
  static double truncateToArcMinutes(double degrees);

  // Degree helpers.
  static double normalize(double x);
  static double ipart(double x);
  static double range(double x);
  static double dsin(double x);
  static double dcos(double x);
  static double dtan(double x);
  static double dasin(double x);
  static double datan(double x);
  static double datan2(double y, double x);
  static double day2000(int year, int month, int day, double hour);

  std::vector<float> daySunElevation;  // elevation + 90°, radians
  std::vector<float> daySunAzimut;     // radians from north, clockwise, [0, 2π)

 private:
  // The sun's elevation and azimuth in degrees at the whole minute of an instant.
  std::array<double, 2> sunPosition(platform::Instant t, double latitude, double longitude) const;
  // One day curve from the midnight `dayStart` into `out` (144 values); the count of sunny samples.
  int dayCurve(platform::Instant dayStart, float latitude, float longitude, float* out);

  SunVisibilityTest visibility_;
  float mx_, my_;
};

// Julian day number of a Gregorian date, integer arithmetic (days roll over: 30 February is 2 March).
long julianDayNumber(int year, int month, int day);
// Greenwich mean sidereal time in degrees [0, 360] for a date and universal time in hours.
double greenwichMeanSiderealTime(int year, int month, int day, double universalHours);

}  // namespace astro
