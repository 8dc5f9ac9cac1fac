// The height-field binding of Illumination, kept apart so that users of the plain sun and moon
// computations do not pull in the terrain.
#include <algorithm>
#include <cmath>

#include "astro/Illumination.h"
#include "astro/ReliefSunTest.h"
#include "terrain/HeightMap.h"

namespace astro {

namespace {
constexpr float kHeightScale = 5000.0f;
}

ReliefSunTest::ReliefSunTest(const terrain::HeightMap& heightMap) : map_(&heightMap) {
  float top = 0;
  for (float h : heightMap.hpixels) top = std::max(top, h);
  highest_ = kHeightScale * top;
  // The ground falls away below a point's horizon with the earth's curvature, less the refraction's
  // bend of the line: (1 − k) s² / 2R, R the mean radius of curvature where the observer stands.
  const terrain::LocalFrame& frame = heightMap.startFrame();
  fall_ = static_cast<float>((1 - frame.refraction()) /
                             (2 * std::sqrt(frame.meridianRadius() * frame.primeVerticalRadius())));
  mx_ = heightMap.metresPerPixelX();
  my_ = heightMap.metresPerPixelY();
}

float ReliefSunTest::operator()(float dx, float dy, float incA, float incB, float latitude, float longitude) const {
  const terrain::HeightMap& m = *map_;
  auto [x, y] = m.blockCoordinates(latitude, longitude);
  float g = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
  const bool majorX = std::fabs(dx) == 1.0f;
  const float rise = majorX ? incA : incB;
  // One metre of margin over the strict bound keeps the shortcut clear of rounding.
  const float clear = highest_ + 5.0f + 1.0f;
  const float width = static_cast<float>(m.width) - 1, height = static_cast<float>(m.height) - 1;
  float a = g + 5.0f, b = g + 5.0f;
  const float step2 = dx * dx * mx_ * mx_ + dy * dy * my_ * my_;
  for (int i = 1; g > 0 && g < kHeightScale; ++i) {
    y += dy;
    if (!(y > 0 && y < height)) return 1.0f;
    x += dx;
    if (!(x > 0 && x < width)) return 1.0f;
    a += incA;
    b += incB;
    const float r = majorX ? a : b;
    g = kHeightScale * m.bilinearInterpolationHeightWithX(x, y);
    if (r - (g - fall_ * step2 * static_cast<float>(i) * static_cast<float>(i)) < 5.0f) return 0.0f;
    if (rise >= 0 && r > clear) return 1.0f;
  }
  return 1.0f;
}

Illumination::Illumination(terrain::HeightMap& heightMap) : Illumination(SunVisibilityTest(ReliefSunTest(heightMap))) {
  // The rises toward the sun over the true pixel sizes where the observer stands.
  if (heightMap.metresPerPixelX() > 0 && heightMap.metresPerPixelY() > 0) {
    mx_ = heightMap.metresPerPixelX();
    my_ = heightMap.metresPerPixelY();
  }
}

}  // namespace astro
