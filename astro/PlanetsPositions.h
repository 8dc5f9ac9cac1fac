#pragma once
#include <string>
#include <vector>

namespace astro {

// Apparent place of one planet (degrees, astronomical units), before it is written as a record.
struct PlanetPlace {
  double rightAscension = 0;  // [0, 360)
  double declination = 0;
  double magnitude = 0;
  double distance = 0;  // from the Earth, AU
  double heliocentricDistance = 0;
  double eclipticLongitude = 0, eclipticLatitude = 0;  // geocentric
};

// Positions of the planets Mercury … Pluto for a civil date and clock time (taken as universal
// time), written as records of the star catalogue's layout:
// "NAME\tRA hours\tRA minutes\tdec degrees\tdec minutes\tmagnitude\tdistance in light-years".
class PlanetsPositions {
 public:
  // Eight records in the order Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune, Pluto.
  static std::vector<std::string> computeWithDay(int day, int month, int year, int hour, int minute, int second);
  // The same eight places before formatting.
  static std::vector<PlanetPlace> places(int day, int month, int year, int hour, int minute, int second);
  static std::string formatRecord(const char* name, const PlanetPlace& place);

  static double tronque(double x);  // truncated toward zero
  static double mod2pi(double x);   // into [0, 2π)
  // Julian day of a calendar date and time (Gregorian from 15 October 1582, Julian before).
  static double julianDay(int day, int month, int year, int hour, int minute, int second);
};

}  // namespace astro
