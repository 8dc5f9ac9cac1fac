#include "animation/CameraTables.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"

namespace animation {

DescentTables computeDescentTables(AnimationTerrain& terrain, float yaw, float roll, float newAltitude,
                                   float startSatelliteAltitude, int n) {
  DescentTables t;
  float r = roll;
  float D = terrain.rayDistance(yaw, r);
  // Lowered until it meets the terrain; a ray that still meets none when pointing straight down
  // (a hole in the height field) looks straight down at the observer's own ground.
  while (D == -1 && r > kDescentRayLowering) {
    r -= kDescentRayLowering;
    D = terrain.rayDistance(yaw, r);
  }
  // The look-at point is where the ray meets the terrain: its height is the ray's there. (The
  // ground height of the cell it falls in may differ on a steep face; aiming at that would leave
  // the descent in another direction than the view it started from.)
  float h = newAltitude;
  if (D == -1) {
    D = 0;
    t.lookHeight = newAltitude;
  } else {
    const auto latLong = terrain.rayLatLong(yaw, r);
    t.lookLatitude = latLong[0];
    t.lookLongitude = latLong[1];
    t.lookHeight = terrain.elevation(latLong[0], latLong[1]);
    h = newAltitude + D * std::tan(r - math::kHalfPiF);
  }
  t.distance = D;
  t.lookRoll = r;

  n = std::max(n, 1);
  t.altitude.resize(static_cast<size_t>(n));
  t.roll.resize(static_cast<size_t>(n));
  const float A = startSatelliteAltitude;
  const int lowSteps = static_cast<int>(std::floor(0.2f * static_cast<float>(n))) - 1;
  // The look-at distance reaches 0 after the lower fifth: above it the camera looks straight down.
  const float shrink = lowSteps > 0 ? D / static_cast<float>(lowSteps) : D;
  float a = newAltitude, g = D, s = 0;
  for (int k = 0; k < n; ++k) {
    t.altitude[static_cast<size_t>(k)] = a;
    const float hyp = std::sqrt(g * g + (h - a) * (h - a));
    const float angle = hyp > 0 ? std::acos(std::clamp(g / hyp, -1.0f, 1.0f)) : math::kHalfPiF;
    t.roll[static_cast<size_t>(k)] = h > a ? math::kHalfPiF + angle : math::kHalfPiF - angle;
    if (A > 0) s += (1 - s / A) * 100 + (s / A) * 1000;
    g = std::max(g - shrink, 0.0f);
    a = newAltitude + s;
  }
  return t;
}

FlightTables computeFlightTables(const FlightInput& in) {
  FlightTables t;
  const bool climb = in.starMode && !in.myPositionMode;
  for (int i = 0; i < kFlightSteps; ++i) {
    const float f = static_cast<float>(i + 1);
    if (climb) {
      t.x[i] = in.glOriginX + 1000 * f * std::sin(in.yaw);
      t.y[i] = 1000 * f * std::cos(in.yaw) - in.glOriginY;
      t.z[i] = 1000 * f * std::tan(in.roll - math::kHalfPiF);
    } else {
      t.x[i] = in.glOriginX + f * in.dx / kFlightSteps;
      t.y[i] = f * in.dy / kFlightSteps - in.glOriginY;
      t.z[i] = f * (in.pointHeight - in.observerAltitude) / kFlightSteps;
    }
    t.roll[i] = in.roll - math::kHalfPiF;
    t.zoom[i] = 1;
  }
  const float lastX = t.x[kFlightSteps - 1], lastY = t.y[kFlightSteps - 1];
  if (in.moveToNewPosition) {
    t.stopIndex = kFlightSteps - 1;
    t.cameraDistance = 0;
  } else {
    for (int i = 0; i < kFlightSteps; ++i) {
      const float d = std::hypot(t.x[i] - lastX, t.y[i] - lastY);
      if (d < kOrbitDistance) {
        t.stopIndex = i;
        t.cameraDistance = d;
        break;
      }
    }
  }
  const int k = t.stopIndex;
  for (int i = 0; i < k; ++i)
    t.zoom[i] = in.zoomScale + static_cast<float>(i) * (1 - in.zoomScale) / static_cast<float>(k);
  return t;
}

}  // namespace animation
