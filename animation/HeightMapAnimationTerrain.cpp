#include "animation/HeightMapAnimationTerrain.h"

#include "info/PointInformation.h"

namespace animation {

float HeightMapAnimationTerrain::rayDistance(float yaw, float roll) {
  const auto r = info::computeRaySetup(yaw, roll, distXPixel_, distYPixel_);
  return queries_.returnDistance(r.pixelStepX, r.pixelStepY, distXPixel_, distYPixel_, r.incX, r.incY);
}

std::array<float, 2> HeightMapAnimationTerrain::rayLatLong(float yaw, float roll) {
  const auto r = info::computeRaySetup(yaw, roll, distXPixel_, distYPixel_);
  const float* p = queries_.returnLatLong(r.pixelStepX, r.pixelStepY, r.incX, r.incY);
  return {p[0], p[1]};
}

std::array<float, 2> HeightMapAnimationTerrain::offsetMetres(float latitude, float longitude) {
  const float* p = map_.returnPixelValue(latitude, longitude, distXPixel_, distYPixel_);
  return {p[0], p[1]};
}

}  // namespace animation
