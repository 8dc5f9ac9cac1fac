#include "terrain/TerrainQueries.h"

#include <algorithm>
#include <cmath>

#include "terrain/TileGrid.h"

namespace terrain {

namespace {

constexpr float kOutsideStart = 999999.0f;

// True when (x, y) lies strictly inside the block, one pixel away from its last row and column.
inline bool insideX(const HeightMap& m, float x) { return x > 0 && x < static_cast<float>(m.width) - 1; }
inline bool insideY(const HeightMap& m, float y) { return y > 0 && y < static_cast<float>(m.height) - 1; }

// One march along (dx, dy) from (x, y): `keepGoing(g)` is the loop condition on the ground,
// `onStep(g, R)` is called after every step and returns true when the march ends there.
// Returns true when the march ended through `onStep`, false when it ran out of the block or the
// loop condition stopped it. Each step costs one interpolation.
template <typename KeepGoing, typename OnStep>
bool march(const HeightMap& m, float& x, float& y, float& g, float startAltitude, float dx, float dy, float incA,
           float incB, KeepGoing keepGoing, OnStep onStep) {
  // A step of zero length would never leave the block: no march at all.
  if (dx == 0 && dy == 0) return false;
  float a = startAltitude;
  float b = startAltitude;
  const bool majorX = std::fabs(dx) == 1.0f;
  while (keepGoing(g)) {
    y += dy;
    if (!insideY(m, y)) return false;
    x += dx;
    if (!insideX(m, x)) return false;
    a += incA;
    b += incB;
    const float r = majorX ? a : b;
    g = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
    if (onStep(g, r)) return true;
  }
  return false;
}

inline bool aboveSeaLevel(float g) { return g > 0; }
inline bool insideHeightRange(float g) { return g > 0 && g < kHeightScale; }

}  // namespace

float TerrainQueries::computeVisibilityWithTargetLat(float latitude, float longitude, float addedMyAltitude,
                                                     float addedTargetAltitude) {
  const HeightMap& m = map_;
  auto [tx, ty] = m.blockCoordinates(latitude, longitude);
  const float targetGround = kHeightScale * m.bilinearInterpolationHeightWithX(tx, ty);
  const float ex = tx - m.myXCoord;
  const float ey = ty - m.myYCoord;
  // Half-pixel steps along the longer axis. A position that gives no usable span (not a number,
  // or absurdly far outside the grid) has no line of sight.
  const float span = 2.0f * std::max(std::fabs(ex), std::fabs(ey));
  if (!std::isfinite(ex) || !std::isfinite(ey) || !(span < 1.0e7f)) return m.notVisibleAlpha();
  const int steps = static_cast<int>(span);
  if (steps <= 0) return 1.0f;
  const float sx = ex / static_cast<float>(steps);
  const float sy = ey / static_cast<float>(steps);
  const float eye = m.myAltitude() + addedMyAltitude;
  const float rise = (targetGround + addedTargetAltitude - eye) / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    const float k = static_cast<float>(i + 1);
    const float g = kHeightScale * m.bilinearInterpolationHeightWithX(m.myXCoord + sx * k, m.myYCoord + sy * k);
    if (g > eye + rise * static_cast<float>(i)) {
      // Hidden only just before the target (a summit seen over its own shoulder): partly visible.
      if (i >= steps - 15) return std::max(0.6f, 1.0f - static_cast<float>(steps - i) / 30.0f);
      return m.notVisibleAlpha();
    }
  }
  return 1.0f;
}

void TerrainQueries::computeElevationArray(float dx, float dy, int count, float* elevationArray) {
  const HeightMap& m = map_;
  float x = m.myXCoord;
  float y = m.myYCoord;
  for (int k = 0; k < count; ++k) {
    y += dy;
    x += dx;
    if (insideY(m, y) && insideX(m, x)) elevationArray[k] = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
  }
}

float TerrainQueries::returnDistance(float dx, float dy, float mx, float my, float incA, float incB) {
  const HeightMap& m = map_;
  float x = m.myXCoord, y = m.myYCoord;
  float g = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
  bool hit = march(m, x, y, g, m.myAltitude(), dx, dy, incA, incB, aboveSeaLevel,
                   [](float ground, float line) { return ground > line; });
  if (!hit) return -1.0f;
  const float ddx = std::fabs(x - m.myXCoord) * mx;
  const float ddy = std::fabs(y - m.myYCoord) * my;
  return std::sqrt(ddx * ddx + ddy * ddy);
}

const float* TerrainQueries::returnLatLong(float dx, float dy, float incA, float incB) {
  HeightMap& m = map_;
  float x = m.myXCoord, y = m.myYCoord;
  float g = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
  float a = m.myAltitude(), b = m.myAltitude();
  const bool majorX = std::fabs(dx) == 1.0f;
  const bool moving = dx != 0 || dy != 0;
  // Unlike the other marches this one moves first and tests both axes afterwards, so the last
  // point may lie just outside the block.
  while (moving && g > 0) {
    x += dx;
    y += dy;
    if (!insideY(m, y) || !insideX(m, x)) break;
    a += incA;
    b += incB;
    const float r = majorX ? a : b;
    g = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
    if (g > r) break;
  }
  auto [latitude, longitude] = m.latLongOfBlock(x, y);
  m.heightMapLatLong[0] = latitude;
  m.heightMapLatLong[1] = longitude;
  return m.heightMapLatLong;
}

const float* TerrainQueries::returnDenivPosNegSlope(float dx, float dy, float mx, float my, float incA, float incB) {
  const HeightMap& m = map_;
  denivPosNegSlope_[0] = denivPosNegSlope_[1] = denivPosNegSlope_[2] = 0;
  float x = m.myXCoord, y = m.myYCoord;
  float g = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
  float previous = g;
  float ascent = 0, descent = 0;
  bool hit = march(m, x, y, g, m.myAltitude(), dx, dy, incA, incB, aboveSeaLevel, [&](float ground, float line) {
    const float delta = ground - previous;
    if (ground > line) return true;  // the hit step's difference is not kept
    if (delta > 0)
      ascent += delta;
    else
      descent += delta;
    denivPosNegSlope_[0] = ascent;
    denivPosNegSlope_[1] = descent;
    previous = ground;
    return false;
  });
  if (hit) {
    auto neighbour = [&](float nx, float ny) {
      if (!insideX(m, nx) || !insideY(m, ny)) return g;
      return kHeightScale * m.bilinearInterpolationHeightWithX(nx, ny);
    };
    const float h1 = neighbour(x, y + 1), h2 = neighbour(x, y - 1);
    const float h3 = neighbour(x + 1, y), h4 = neighbour(x - 1, y);
    // Both axes use the north-south pixel size.
    const float d = 2.0f * my;
    const float sy = std::fabs(h1 - h2) / d;
    const float sx = std::fabs(h4 - h3) / d;
    denivPosNegSlope_[2] = 100.0f * std::sqrt(sy * sy + sx * sx);
  }
  return denivPosNegSlope_;
}

float TerrainQueries::returnWalkingSpeed(float dx, float dy, float mx, float my, float incA, float incB) {
  const HeightMap& m = map_;
  const double stepLength = std::sqrt(std::pow(std::fabs(dx) * mx, 2.0) + std::pow(std::fabs(dy) * my, 2.0));
  float x = m.myXCoord, y = m.myYCoord;
  float g = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
  float previous = g;
  double sum = 0;
  int count = 1;
  march(m, x, y, g, m.myAltitude(), dx, dy, incA, incB, aboveSeaLevel, [&](float ground, float line) {
    const float gradient = std::atan(static_cast<float>((ground - previous) / stepLength));
    sum += 6.0 * std::exp(-3.5 * std::fabs(static_cast<double>(gradient) + 0.05));
    ++count;
    previous = ground;
    return ground > line;
  });
  return static_cast<float>(sum / count);
}

float TerrainQueries::computeStarVisibility(float dx, float dy, float incA, float incB) {
  const HeightMap& m = map_;
  float x = m.myXCoord, y = m.myYCoord;
  float g = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
  bool hit = march(m, x, y, g, m.myAltitude(), dx, dy, incA, incB, insideHeightRange,
                   [](float ground, float line) { return ground > line; });
  return hit ? m.notVisibleAlpha() : 0.8f;
}

float TerrainQueries::computeSunVisibility(float dx, float dy, float incA, float incB, float latitude,
                                           float longitude) {
  const HeightMap& m = map_;
  auto [x, y] = m.blockCoordinates(latitude, longitude);
  float g = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
  // Shadow as soon as the line toward the sun passes less than 5 m above the ground.
  bool hit = march(m, x, y, g, g + 5.0f, dx, dy, incA, incB, insideHeightRange,
                   [](float ground, float line) { return line - ground < 5.0f; });
  return hit ? 0.0f : 1.0f;
}

float TerrainQueries::returnXYZAltitude(float ex, float ez, float h, float mx, float my) {
  const HeightMap& m = map_;
  const float x = m.myInitXCoord + ex / mx;
  const float y = m.myInitYCoord + ez / my;
  if (!insideY(m, y) || !insideX(m, x)) return kOutsideStart;
  return m.myAltitude() + h - kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
}

float TerrainQueries::returnPlaneAltitude(float ex, float ez, float h, float mx, float my) {
  const HeightMap& m = map_;
  const float x = m.myXCoord + ex / mx;
  const float y = m.myYCoord + ez / my;
  if (!insideY(m, y) || !insideX(m, x)) return -1.0f;
  return m.myAltitude() + h - kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
}

const float* TerrainQueries::returnPlaneLatLon(float ex, float ez, float mx, float my) {
  HeightMap& m = map_;
  m.heightMapLatLong[0] = 47.85f - (ez / my + m.myYCoord + m.yOffset) / m.stepHeight;
  m.heightMapLatLong[1] = (ex / mx + m.myXCoord + m.xOffset) / m.stepWidth + 5.9f;
  return m.heightMapLatLong;
}

}  // namespace terrain
