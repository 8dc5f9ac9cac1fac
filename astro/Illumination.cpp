#include "astro/Illumination.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Math.h"
#include "terrain/Distance.h"

namespace astro {

namespace {

// acos of a value that rounding may push just outside [−1, 1].
double safeAcos(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }
}  // namespace

long julianDayNumber(int year, int month, int day) {
  long a = (14 - month) / 12;
  long y = year + 4800 - a;
  long mm = month + 12 * a - 3;
  return day + (153 * mm + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

Illumination::Illumination(SunVisibilityTest test) : visibility_(std::move(test)) {
  daySunElevation.assign(kDaySamples, 0.0f);
  daySunAzimut.assign(kDaySamples, 0.0f);
  // Metres per pixel of the national height field (45.8°–47.85° N, 5.9°–10.5° E, 9460 × 6048
  // pixels) at its southern and western edges, for a test without a height field; one bound to a
  // height field takes the true ones where the observer stands.
  mx_ = findDistFrom2Points(45.8f, 5.9f, 45.8f, 10.5f) / 9460.0f;
  my_ = findDistFrom2Points(45.8f, 5.9f, 47.85f, 5.9f) / 6048.0f;
}

Illumination::~Illumination() { platform::log("--> dealloc Illumination"); }

float Illumination::findDistFrom2Points(float lat1, float lon1, float lat2, float lon2) {
  return terrain::findDistFrom2Points(lat1, lon1, lat2, lon2);
}

std::array<double, 2> Illumination::sunPosition(platform::Instant when, double latitude, double longitude) const {
  const auto utc = platform::utcFromInstant(when);
  const long jdn = julianDayNumber(utc.year, utc.month, utc.day);
  const int u = utc.hour, minute = utc.minute;
  const double jd = static_cast<double>(jdn) + (u - 12) / 24.0 + minute / 1440.0;
  const double t = (jd - 2451545.0) / 36525.0;

  const double l0 = std::fmod(280.46646 + t * (36000.76983 + 0.0003032 * t), 360.0);
  const double m0 = 357.52911 + t * (35999.05029 - 0.0001537 * t);
  const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
  const double m0r = m0 * math::kRadiansPerDegree;
  const double ec = std::sin(m0r) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                    std::sin(2 * m0r) * (0.019993 - 0.000101 * t) + std::sin(3 * m0r) * 0.000289;
  const double omega = 125.04 - 1934.136 * t;
  const double lambda = l0 + ec - 0.00569 - 0.00478 * std::sin(omega * math::kRadiansPerDegree);
  const double eps0 = 23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - 0.001813 * t))) / 60.0) / 60.0;
  const double eps = eps0 + 0.00256 * std::cos(omega * math::kRadiansPerDegree);
  const double decl =
      std::asin(std::sin(eps * math::kRadiansPerDegree) * std::sin(lambda * math::kRadiansPerDegree));  // radians

  const double v = std::pow(std::tan(eps * math::kRadiansPerDegree / 2), 2);
  const double l0r = l0 * math::kRadiansPerDegree;
  const double eot = 229.1831180523293 *
                     (v * std::sin(2 * l0r) - 2 * e * std::sin(m0r) + 4 * e * v * std::sin(m0r) * std::cos(2 * l0r) -
                      0.5 * v * v * std::sin(4 * l0r) - 1.25 * e * e * std::sin(2 * m0r));
  const double tst = std::fmod(u * 60.0 + minute + eot + 4 * longitude, 1440.0);
  const double ha = tst / 4 < 0 ? tst / 4 + 180 : tst / 4 - 180;

  const double phi = latitude * math::kRadiansPerDegree;
  const double zenith = safeAcos(std::sin(phi) * std::sin(decl) +
                                 std::cos(phi) * std::cos(decl) * std::cos(ha * math::kRadiansPerDegree));
  const double elevation = 90.0 - zenith * math::kDegreesPerRadian;
  const double a0 = safeAcos((std::sin(phi) * std::cos(zenith) - std::sin(decl)) / (std::cos(phi) * std::sin(zenith))) *
                    math::kDegreesPerRadian;
  double azimuth = ha > 0 ? std::fmod(a0 + 180.0, 360.0) : std::fmod(540.0 - a0, 360.0);
  if (azimuth < 0) azimuth += 360.0;
  return {elevation, azimuth};
}

std::array<float, 2> Illumination::getSunLight(platform::Instant t, float latitude, float longitude) {
  auto p = sunPosition(t, latitude, longitude);
  return {static_cast<float>(p[0]), static_cast<float>(p[1])};
}

namespace {
// The midnight that starts the civil day holding `t`.
platform::Instant civilDayStart(platform::Instant t) {
  auto c = platform::swissCivilFromInstant(t);
  c.hour = c.minute = c.second = 0;
  return platform::instantFromSwissCivil(c);
}
}  // namespace

void Illumination::findAllDaySunPosition(platform::Instant day, float latitude, float longitude) {
  const platform::Instant start = civilDayStart(day);
  for (int i = 0; i < 24; ++i) {
    for (int j = 0; j < 6; ++j) {
      auto p = sunPosition(start + 3600 * i + 600 * j, latitude, longitude);
      daySunElevation[6 * i + j] = static_cast<float>((p[0] + 90.0) * math::kRadiansPerDegree);
      daySunAzimut[6 * i + j] = static_cast<float>(p[1] * math::kRadiansPerDegree);
    }
  }
}

int Illumination::dayCurve(platform::Instant dayStart, float latitude, float longitude, float* out) {
  findAllDaySunPosition(dayStart, latitude, longitude);
  int sunny = 0;
  for (int k = 0; k < kDaySamples; ++k) {
    const float el = daySunElevation[k] - static_cast<float>(math::kPi / 2);
    const float az = daySunAzimut[k];
    const float east = std::cos(el) * std::sin(az);
    const float north = std::cos(el) * std::cos(az);
    float stepX, stepY, rise;
    if (std::fabs(east) > std::fabs(north)) {
      stepX = east < 0 ? -1.0f : 1.0f;
      stepY = -north / std::fabs(east);
      rise = mx_ * std::sin(el) / std::fabs(east);
    } else {
      stepX = east / std::fabs(north);
      stepY = north > 0 ? -1.0f : 1.0f;
      rise = my_ * std::sin(el) / std::fabs(north);
    }
    // The march reads the rise of its unit-step axis; both slots carry it.
    out[k] = visibility_(stepX, stepY, rise, rise, latitude, longitude);
    if (out[k] == 1.0f) ++sunny;
  }
  return sunny;
}

std::vector<float> Illumination::findSunIlluminationAllDay(platform::Instant day, float latitude, float longitude) {
  std::vector<float> result(kDaySamples);
  dayCurve(day, latitude, longitude, result.data());
  return result;
}

std::vector<float> Illumination::findSunIlluminationAllYear(int year, float latitude, float longitude) {
  std::vector<float> result(13, 0.0f);
  float samples[kDaySamples];
  float meanOfMonths = 0;
  for (int m = 1; m <= 12; ++m) {
    float monthSum = 0;
    for (int d = 1; d <= 30; ++d) {
      // The noon of the day (days roll over: 30 February is 2 March), whose civil day is taken.
      dayCurve(platform::instantFromUtc({year, m, 1, 12, 0, 0}) + 86400 * (d - 1), latitude, longitude, samples);
      float sum = 0;
      for (float v : samples) sum += v;
      monthSum += sum / 6.0f;
    }
    result[m - 1] = monthSum / 30.0f;
    meanOfMonths += result[m - 1];
  }
  result[12] = meanOfMonths / 12.0f;
  return result;
}

}  // namespace astro
