#include "terrain/Geodesy.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"

namespace terrain {

namespace {

constexpr double kEccentricity2 = kFlattening * (2 - kFlattening);

double primeVertical(double sinLat) { return kEquatorialRadius / std::sqrt(1 - kEccentricity2 * sinLat * sinLat); }

double meridian(double sinLat) {
  const double w = 1 - kEccentricity2 * sinLat * sinLat;
  return kEquatorialRadius * (1 - kEccentricity2) / (w * std::sqrt(w));
}

double wrapAzimuth(double a) {
  a = std::fmod(a, 2 * math::kPi);
  return a < 0 ? a + 2 * math::kPi : a;
}

}  // namespace

LocalFrame::LocalFrame(double latitude, double longitude, double refraction)
    : latitude_(latitude), longitude_(longitude), refraction_(refraction) {
  sinLat_ = std::sin(math::radians(latitude));
  cosLat_ = std::cos(math::radians(latitude));
  meridianRadius_ = meridian(sinLat_);
  primeVerticalRadius_ = primeVertical(sinLat_);
  originX_ = primeVerticalRadius_ * cosLat_;
  originZ_ = primeVerticalRadius_ * (1 - kEccentricity2) * sinLat_;
}

FramePoint LocalFrame::position(double latitude, double longitude, double height) const {
  const double sinLat = std::sin(math::radians(latitude)), cosLat = std::cos(math::radians(latitude));
  const double dLon = math::radians(longitude - longitude_);
  const double n = primeVertical(sinLat);
  // Earth-centred, turned so that the origin's meridian is the x–z plane.
  const double ex = (n + height) * cosLat * std::cos(dLon);
  const double ey = (n + height) * cosLat * std::sin(dLon);
  const double ez = (n * (1 - kEccentricity2) + height) * sinLat;
  const double dx = ex - originX_, dz = ez - originZ_;
  const double north = -sinLat_ * dx + cosLat_ * dz;
  const double up = cosLat_ * dx + sinLat_ * dz;
  return {ey, up, -north};
}

double LocalFrame::refractionLift(double east, double north) const {
  // Euler: 1/R(α) = cos²α / M + sin²α / N, so s²/R(α) = north²/M + east²/N.
  return refraction_ * (north * north / meridianRadius_ + east * east / primeVerticalRadius_) / 2;
}

FramePoint LocalFrame::apparent(double latitude, double longitude, double height) const {
  FramePoint p = position(latitude, longitude, height);
  p.y += refractionLift(p.x, -p.z);
  return p;
}

Sight LocalFrame::sight(double latitude, double longitude, double height, double eyeHeight) const {
  const FramePoint p = apparent(latitude, longitude, height);
  const double horizontal = std::hypot(p.x, p.z);
  Sight s;
  s.azimuth = horizontal > 0 ? wrapAzimuth(std::atan2(p.x, -p.z)) : 0.0;
  s.elevation = std::atan2(p.y - eyeHeight, horizontal);
  s.distance = distance(latitude, longitude);
  return s;
}

double LocalFrame::distance(double latitude, double longitude) const {
  // The chord between the two feet, bent to the arc of the ellipsoid's section in its direction.
  const FramePoint p = position(latitude, longitude, 0);
  const double chord = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  const double horizontal2 = p.x * p.x + p.z * p.z;
  if (horizontal2 <= 0) return chord;
  const double inverseRadius = (p.z * p.z / meridianRadius_ + p.x * p.x / primeVerticalRadius_) / horizontal2;
  const double half = std::min(1.0, chord * inverseRadius / 2);
  return 2 * std::asin(half) / inverseRadius;
}

void LocalFrame::geodetic(const FramePoint& p, double& latitude, double& longitude, double& height) const {
  const double north = -p.z, up = p.y;
  // Back to earth-centred coordinates turned to the origin's meridian.
  const double ex = originX_ + cosLat_ * up - sinLat_ * north;
  const double ey = p.x;
  const double ez = originZ_ + sinLat_ * up + cosLat_ * north;
  const double radial = std::hypot(ex, ey);
  double phi = std::atan2(ez, radial * (1 - kEccentricity2));
  double h = 0;
  // Three rounds bring the latitude to well under a millimetre at the heights of the terrain.
  for (int i = 0; i < 3; ++i) {
    const double sinPhi = std::sin(phi);
    const double n = primeVertical(sinPhi);
    h = radial / std::cos(phi) - n;
    phi = std::atan2(ez, radial * (1 - kEccentricity2 * n / (n + h)));
  }
  latitude = math::degrees(phi);
  longitude = longitude_ + math::degrees(std::atan2(ey, ex));
  height = h;
}

double LocalFrame::radiusAt(double azimuth) const {
  const double c = std::cos(azimuth), s = std::sin(azimuth);
  return 1 / (c * c / meridianRadius_ + s * s / primeVerticalRadius_);
}

void LocalFrame::footAt(double azimuth, double horizontal, double& latitude, double& longitude) const {
  // A point of the vertical plane near the ellipsoid (its section's circle of curvature); the
  // foot of the normal through it lies on the plane to well under a metre.
  const double r = radiusAt(azimuth);
  const double drop = r - std::sqrt(std::max(r * r - horizontal * horizontal, 0.0));
  double height = 0;
  geodetic({horizontal * std::sin(azimuth), -drop, -horizontal * std::cos(azimuth)}, latitude, longitude, height);
}

double LocalFrame::metresPerDegreeLongitude() const { return primeVerticalRadius_ * cosLat_ * math::kRadiansPerDegree; }

double LocalFrame::metresPerDegreeLatitude() const { return meridianRadius_ * math::kRadiansPerDegree; }

GridPlacement::GridPlacement(const LocalFrame& frame, double lon0, double dLon, int columns, double lat0, double dLat,
                             int rows, int firstColumn, int firstRow)
    : frame_(frame),
      firstColumn_(firstColumn),
      firstRow_(firstRow),
      lon0_(lon0),
      dLon_(dLon),
      lat0_(lat0),
      dLat_(dLat) {
  rows_.resize(static_cast<size_t>(std::max(rows, 2)));
  for (size_t r = 0; r < rows_.size(); ++r) rows_[r] = exactRow(static_cast<double>(r));
  columns_.resize(static_cast<size_t>(std::max(columns, 2)));
  for (size_t c = 0; c < columns_.size(); ++c) columns_[c] = exactColumn(static_cast<double>(c));
}

GridPlacement::Row GridPlacement::exactRow(double row) const {
  const double latitude = math::radians(lat0_ - row * dLat_);
  const double sinLat = std::sin(latitude), cosLat = std::cos(latitude);
  const double n = primeVertical(sinLat);
  return {n * cosLat, sinLat, cosLat, n * (1 - kEccentricity2) * sinLat};
}

GridPlacement::Column GridPlacement::exactColumn(double column) const {
  const double dl = math::radians(lon0_ + column * dLon_ - frame_.longitude());
  return {std::sin(dl), std::cos(dl)};
}

GridPlacement::Row GridPlacement::rowAt(double row) const {
  if (rows_.empty()) return {frame_.originX_, frame_.sinLat_, frame_.cosLat_, frame_.originZ_};
  row += firstRow_;
  if (row < 0 || row > static_cast<double>(rows_.size() - 1)) return exactRow(row);
  const double last = static_cast<double>(rows_.size() - 2);
  const double base = std::clamp(std::floor(row), 0.0, last);
  const double t = row - base;
  const Row& a = rows_[static_cast<size_t>(base)];
  const Row& b = rows_[static_cast<size_t>(base) + 1];
  if (t == 0) return a;
  return {a.nCos + (b.nCos - a.nCos) * t, a.sinLat + (b.sinLat - a.sinLat) * t, a.cosLat + (b.cosLat - a.cosLat) * t,
          a.zTerm + (b.zTerm - a.zTerm) * t};
}

GridPlacement::Column GridPlacement::columnAt(double column) const {
  if (columns_.empty()) return {0, 1};
  column += firstColumn_;
  if (column < 0 || column > static_cast<double>(columns_.size() - 1)) return exactColumn(column);
  const double last = static_cast<double>(columns_.size() - 2);
  const double base = std::clamp(std::floor(column), 0.0, last);
  const double t = column - base;
  const Column& a = columns_[static_cast<size_t>(base)];
  const Column& b = columns_[static_cast<size_t>(base) + 1];
  if (t == 0) return a;
  return {a.sinDLon + (b.sinDLon - a.sinDLon) * t, a.cosDLon + (b.cosDLon - a.cosDLon) * t};
}

FramePoint GridPlacement::place(const Row& r, const Column& c, double height) const {
  const LocalFrame& f = frame_;
  const double radial = r.nCos + height * r.cosLat;
  const double dx = radial * c.cosDLon - f.originX_;
  const double dz = r.zTerm + height * r.sinLat - f.originZ_;
  const double north = -f.sinLat_ * dx + f.cosLat_ * dz;
  const double up = f.cosLat_ * dx + f.sinLat_ * dz;
  return {radial * c.sinDLon, up, -north};
}

FramePoint GridPlacement::position(double column, double row, double height) const {
  return place(rowAt(row), columnAt(column), height);
}

FramePoint GridPlacement::apparent(double column, double row, double height) const {
  FramePoint p = position(column, row, height);
  p.y += frame_.refractionLift(p.x, -p.z);
  return p;
}

void GridPlacement::apparentHeightAndDistance(double column, double row, double height, double& up,
                                              double& distance) const {
  const FramePoint p = apparent(column, row, height);
  up = p.y;
  distance = std::sqrt(p.x * p.x + p.z * p.z);
}

}  // namespace terrain
