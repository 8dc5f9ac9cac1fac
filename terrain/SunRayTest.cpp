#include "terrain/SunRayTest.h"

#include <algorithm>
#include <cmath>

#include "terrain/TileGrid.h"

namespace terrain {

namespace {

// Above the highest ground by more than this (metres), no interpolated height can reach the line:
// covers the rounding of the interpolation and of the float sums.
constexpr float kClearanceMargin = 0.5f;

}  // namespace

SunRayTest::SunRayTest(const HeightMap& map) : map_(&map) {
  float highest = 0;
  for (float h : map.hpixels) highest = std::max(highest, h);
  highest_ = highest * kHeightScale;
}

float SunRayTest::operator()(float dx, float dy, float incA, float incB, float latitude, float longitude) const {
  const HeightMap& m = *map_;
  auto [x, y] = m.blockCoordinates(latitude, longitude);
  float g = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
  float a = g + 5.0f, b = g + 5.0f;
  const bool majorX = std::fabs(dx) == 1.0f;
  const float rise = majorX ? incA : incB;
  const float clear = highest_ + 5.0f + kClearanceMargin;
  const float lastX = static_cast<float>(m.width) - 1, lastY = static_cast<float>(m.height) - 1;
  while (g > 0 && g < kHeightScale) {
    y += dy;
    if (!(y > 0 && y < lastY)) return 1.0f;
    x += dx;
    if (!(x > 0 && x < lastX)) return 1.0f;
    a += incA;
    b += incB;
    const float r = majorX ? a : b;
    g = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
    if (r - g < 5.0f) return 0.0f;
    if (rise > 0 && r > clear) return 1.0f;
  }
  return 1.0f;
}

}  // namespace terrain
