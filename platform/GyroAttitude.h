#pragma once
// An attitude from a gyroscope alone: the angular rates of a game controller held like a tablet
// in landscape (x to the right, y up, z towards the user; radians per second) integrated over
// time. It starts level and facing the angle 0; without a compass the north comes from the
// panorama's calibration. Integrated rates drift slowly; where the controller also has an
// accelerometer, gravity pulls the tilt and the picture rotation back (a complementary filter).
#include "platform/Sensors.h"

namespace platform {

class GyroAttitude {
 public:
  // Adds `seconds` of rotation at the given rates.
  void integrate(double rateX, double rateY, double rateZ, double seconds);
  void reset();
  // Pulls the tilt and the picture rotation toward the attitude gravity shows: `ax`, `ay`, `az`
  // the accelerometer's reading in the gyroscope's axes (m/s², the support against gravity, so
  // (0, g, 0) when level), taken over `seconds`. The pull closes a gap over about
  // kGravityTimeConstant seconds. Readings away from 1 g by more than kGravityTolerance (the
  // controller swung or shaken) are skipped, and so is the picture rotation while the controller
  // points nearly straight up or down. The heading has nothing to pull it and keeps drifting.
  void correctWithGravity(double ax, double ay, double az, double seconds);
  static constexpr double kStandardGravity = 9.80665;
  static constexpr double kGravityTimeConstant = 0.5;
  static constexpr double kGravityTolerance = 0.2;
  // Roll: angle from straight down (π/2 level); pitch: rotation of the picture; yaw: the
  // platform's anticlockwise heading. The quaternion is the same rotation (yaw about z, then
  // roll about x, then pitch about y).
  Attitude attitude() const;

 private:
  double tilt_ = 0, turn_ = 0, twist_ = 0;  // about x (up positive), y (left positive), z
};

}  // namespace platform
