#pragma once
// The 360° view's orbit around a point: the camera stands `distance` metres from the centre
// (cx east, cy north, cz up, scene metres) in the direction of the angles alpha (around the
// vertical) and beta (from the vertical), and looks at the centre.
#include <array>
#include <cmath>

namespace animation {

struct Orbit360 {
  bool active = false;
  float alpha = 0, beta = 0, oldAlpha = 0, oldBeta = 0, moveAlpha = 0, moveBeta = 0;
  float motionAlpha = 0, motionBeta = 0;
  float eyeYaw = 0, eyeRoll = 0;
  float distance = 0;
  float cx = 0, cy = 0, cz = 0;

  // Scene position (x east, y up, z south) of the camera for the angles.
  std::array<float, 3> cameraPosition(float a, float b) const {
    return {cx + distance * std::sin(b) * std::cos(a), cz + distance * std::cos(b),
            -(cy + distance * std::sin(b) * std::sin(a))};
  }
};

}  // namespace animation
