#include "terrain/Distance.h"

#include <cmath>

#include "platform/Math.h"

namespace terrain {

float findDistFrom2Points(float lat1, float lon1, float lat2, float lon2) {
  const double k = math::kRadiansPerDegree;
  float dLat = lat2 - lat1;
  float dLon = lon2 - lon1;
  double s1 = std::sin((dLat * k) / 2);
  double s2 = std::sin((dLon * k) / 2);
  float a = static_cast<float>(std::cos(lat1 * k) * std::cos(lat2 * k) * s2 * s2 + s1 * s1);
  float theta = std::atan2(std::sqrt(a), std::sqrt(1.0f - a));
  return static_cast<float>(2.0 * theta * 6378137.0);
}

float gridMetresPerPixelX() { return findDistFrom2Points(45.8f, 5.9f, 45.8f, 10.5f) / 9460.0f; }
float gridMetresPerPixelY() { return findDistFrom2Points(45.8f, 5.9f, 47.85f, 5.9f) / 6048.0f; }

}  // namespace terrain
