#include "astro/SkyCoordinates.h"

#include <algorithm>
#include <cmath>

#include "astro/Illumination.h"
#include "platform/Math.h"

namespace astro {

namespace {}  // namespace

float computeMST(platform::Instant t, float longitude) {
  const auto utc = platform::utcFromInstant(t);
  const double u = utc.hour + utc.minute / 60.0;
  return static_cast<float>(greenwichMeanSiderealTime(utc.year, utc.month, utc.day, u) + longitude);
}

HorizontalPosition findAltitudeAndAzimut(float mst, float latitude, float raHours, float raMinutes, float decDegrees,
                                         float decMinutes) {
  // The minutes take the sign of the degrees, minus zero included: "-0 30" is half a degree south.
  const double dec = std::signbit(decDegrees) ? decDegrees - decMinutes / 60.0 : decDegrees + decMinutes / 60.0;
  double ha = mst - 15.0 * (raHours + raMinutes / 60.0);
  if (ha < 0) ha += 360;
  const double d = dec * math::kRadiansPerDegree, phi = latitude * math::kRadiansPerDegree,
               h = ha * math::kRadiansPerDegree;
  const double a =
      std::asin(std::clamp(std::sin(d) * std::sin(phi) + std::cos(d) * std::cos(phi) * std::cos(h), -1.0, 1.0));
  const double az =
      std::acos(std::clamp((std::sin(d) - std::sin(a) * std::sin(phi)) / (std::cos(phi) * std::cos(a)), -1.0, 1.0)) *
      math::kDegreesPerRadian;
  HorizontalPosition p;
  p.elevation = static_cast<float>(a * math::kDegreesPerRadian);
  p.azimuth = static_cast<float>(std::sin(h) > 0 ? 360.0 - az : az);
  return p;
}

}  // namespace astro
