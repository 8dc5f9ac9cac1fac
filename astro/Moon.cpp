// Moon position, distance and age, and the degree helpers they use.
#include <algorithm>
#include <cmath>

#include "astro/Illumination.h"
#include "platform/Math.h"

namespace astro {

namespace {
double safeAcosDeg(double x) { return std::acos(std::clamp(x, -1.0, 1.0)) * math::kDegreesPerRadian; }
}  // namespace

double Illumination::normalize(double x) {
  double f = x - std::floor(x);
  if (f < 0) f += 1;
  return f;
}
double Illumination::ipart(double x) { return std::trunc(x); }
double Illumination::range(double x) {
  double b = x / 360.0;
  double a = 360.0 * (b - ipart(b));
  if (a < 0) a += 360.0;
  return a;
}
double Illumination::dsin(double x) { return std::sin(x * math::kRadiansPerDegree); }
double Illumination::dcos(double x) { return std::cos(x * math::kRadiansPerDegree); }
double Illumination::dtan(double x) { return std::tan(x * math::kRadiansPerDegree); }
double Illumination::dasin(double x) { return std::asin(x) * math::kDegreesPerRadian; }
double Illumination::datan(double x) { return std::atan(x) * math::kDegreesPerRadian; }
double Illumination::datan2(double y, double x) {
  if (x == 0 && y == 0) return 0;
  double a = datan(y / x);
  if (x < 0) a += 180;
  if (x > 0 && y < 0) a += 360;
  return a;
}

double Illumination::day2000(int year, int month, int day, double hour) {
  double y = year, m = month;
  if (month == 1 || month == 2) {
    y = year - 1;
    m = month + 12;
  }
  double b = 0;
  if (static_cast<long>(year) * 10000 + month * 100 + day > 15821004) {
    double a = std::floor(y / 100);
    b = 2 - a + std::floor(a / 4);
  }
  return std::floor(365.25 * y) + std::floor(30.6001 * (m + 1)) + b - 730550.5 + day + hour / 24.0;
}

double greenwichMeanSiderealTime(int year, int month, int day, double universalHours) {
  double y = year, mo = month;
  if (month == 1 || month == 2) {
    y = year - 1;
    mo = month + 12;
  }
  double a = std::trunc(y / 100);
  double b = 2 - a + std::trunc(a / 4);
  double d = std::trunc(365.25 * y) + std::trunc(30.6001 * (mo + 1)) + day + b - 730550.5 + universalHours / 24.0;
  double t = d / 36525.0;
  double gmst = 280.46061837 + 360.98564736629 * d + 0.000387933 * t * t - t * t * t / 38710000.0;
  while (gmst > 360) gmst -= 360;
  while (gmst < 0) gmst += 360;
  return gmst;
}

double Illumination::moonAge(int y, int m, int d) {
  int yy = y - (12 - m) / 10;
  int mm = m < 3 ? m + 9 : m - 3;
  double j = std::floor(30.6 * mm + 0.5) + std::floor(365.25 * (yy + 4712)) + d + 59;
  if (j > 2299160) j -= std::floor(std::floor(yy / 100.0 + 49) * 0.75) - 38;
  return normalize((j - 2451550.1) / 29.530588853) * 29.53;
}

Illumination::MoonEquatorial Illumination::moonEquatorial(double d) {
  const double t = d / 36525.0;
  const double t2 = t * t, t3 = t2 * t;
  const double ms = range(357.529 + 35999 * t - 0.0001536 * t2 + t3 / 24490000);
  const double lm = range(218.316 + 481268 * t);
  const double mm = range(134.963 + 477199 * t + 0.008997 * t2 + t3 / 69700);
  const double dm = range(297.85 + 445267 * t - 0.00163 * t2 + t3 / 545900);
  const double f = range(93.2721 + 483202 * t - 0.003403 * t2 - t3 / 3526000);

  const double lambda = lm + 6.289 * dsin(mm) + 1.274 * dsin(2 * dm - mm) + 0.6583 * dsin(2 * dm) +
                        0.2136 * dsin(2 * mm) - 0.1851 * dsin(ms) - 0.1143 * dsin(2 * f) +
                        0.0588 * dsin(2 * dm - 2 * mm) + 0.0572 * dsin(2 * dm - ms - mm) + 0.0533 * dsin(2 * dm + mm);
  const double beta = 5.128 * dsin(f) + 0.2806 * dsin(mm + f) + 0.2777 * dsin(mm - f) + 0.1732 * dsin(2 * dm - f);
  const double eps = (84381.448 - 46.815 * t) / 3600.0;
  MoonEquatorial q;
  q.distance = 385000 - 20954 * dcos(mm) - 3699 * dcos(2 * dm - mm) - 2956 * dcos(2 * dm);
  q.rightAscension = datan2(dsin(lambda) * dcos(eps) - dtan(beta) * dsin(eps), dcos(lambda));
  q.declination = dasin(dsin(beta) * dcos(eps) + dcos(beta) * dsin(eps) * dsin(lambda));
  return q;
}

namespace {
// Whole sixtieths of the fraction, toward zero; a hair of tolerance keeps a value written with
// whole minutes (−20.9 = −20° 54′) from losing a minute to binary rounding.
double wholeSixtieths(double fraction) { return std::trunc(60.0 * fraction + std::copysign(1e-9, fraction)); }
}  // namespace

double Illumination::truncateToArcMinutes(double x) { return std::trunc(x) + wholeSixtieths(x - std::trunc(x)) / 60.0; }

std::array<float, 4> Illumination::getMoonPositionSizeAndPhase(platform::Instant t, double latitude, double longitude) {
  const auto utc = platform::utcFromInstant(t);
  const int y = utc.year, mo = utc.month, dd = utc.day;
  const double u = utc.hour + utc.minute / 60.0;
  const MoonEquatorial q = moonEquatorial(day2000(y, mo, dd, u));
  const double gmst = greenwichMeanSiderealTime(y, mo, dd, u);
  const auto civil = platform::swissCivilFromInstant(t);  // the moon's age is its civil day's

  // Right ascension cut to whole minutes of time, declination toward zero to whole arc minutes.
  const double ah = q.rightAscension / 15.0;
  const double alphaCut = 15.0 * (std::trunc(ah) + wholeSixtieths(ah - std::trunc(ah)) / 60.0);
  const double deltaCut = truncateToArcMinutes(q.declination);

  double ha = gmst + longitude - alphaCut;
  if (ha < 0) ha += 360;
  const double sinEl = dsin(latitude) * dsin(deltaCut) + dcos(latitude) * dcos(deltaCut) * dcos(ha);
  const double elevation = dasin(std::clamp(sinEl, -1.0, 1.0));
  const double a =
      safeAcosDeg((dsin(deltaCut) - dsin(elevation) * dsin(latitude)) / (dcos(latitude) * dcos(elevation)));
  const double azimuth = dsin(ha) > 0 ? 360 - a : a;

  return {static_cast<float>(elevation), static_cast<float>(azimuth),
          static_cast<float>(moonAge(civil.year, civil.month, civil.day)), static_cast<float>(q.distance / 385000.0)};
}

}  // namespace astro
