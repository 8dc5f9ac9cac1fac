#include "astro/StarVisibility.h"

#include <cmath>

#include "terrain/TerrainQueries.h"

namespace astro {

void findStarVisibilityArray(terrain::TerrainQueries& queries, const float* vertAngle, const float* horizAngle,
                             int arrayLength, float distXPixel, float distYPixel, float* visibility) {
  constexpr float kHalfPi = 1.57079632679489661923f;
  for (int i = 0; i < arrayLength; ++i) {
    const float el = vertAngle[i] - kHalfPi;
    const float az = horizAngle[i];
    const float east = std::cos(el) * std::sin(az);
    const float north = std::cos(el) * std::cos(az);
    float dx, dy, rise;
    if (std::fabs(east) > std::fabs(north)) {
      dx = east < 0 ? -1.0f : 1.0f;
      dy = -north / std::fabs(east);
      rise = distXPixel * std::sin(el) / std::fabs(east);
    } else {
      dx = east / std::fabs(north);
      dy = north > 0 ? -1.0f : 1.0f;
      rise = distYPixel * std::sin(el) / std::fabs(north);
    }
    visibility[i] = queries.computeStarVisibility(dx, dy, rise, rise);
  }
}

}  // namespace astro
