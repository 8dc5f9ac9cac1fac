#pragma once
// An attitude from a gyroscope alone: the angular rates of a game controller held like a tablet
// in landscape (x to the right, y up, z towards the user; radians per second) integrated over
// time. It starts level and facing the angle 0; without a compass the north comes from the
// panorama's calibration. Integrated rates drift slowly.
#include "platform/Sensors.h"

namespace platform {

class GyroAttitude {
 public:
  // Adds `seconds` of rotation at the given rates.
  void integrate(double rateX, double rateY, double rateZ, double seconds);
  void reset();
  // Roll: angle from straight down (π/2 level); pitch: rotation of the picture; yaw: the
  // platform's anticlockwise heading. The quaternion is the same rotation (yaw about z, then
  // roll about x, then pitch about y).
  Attitude attitude() const;

 private:
  double tilt_ = 0, turn_ = 0, twist_ = 0;  // about x (up positive), y (left positive), z
};

}  // namespace platform
