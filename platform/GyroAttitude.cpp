#include "platform/GyroAttitude.h"

#include <cmath>
#include <numbers>

#include "platform/Math.h"

namespace platform {

void GyroAttitude::integrate(double rateX, double rateY, double rateZ, double seconds) {
  tilt_ += rateX * seconds;
  turn_ += rateY * seconds;
  twist_ += rateZ * seconds;
}

void GyroAttitude::correctWithGravity(double ax, double ay, double az, double seconds) {
  const double g = std::sqrt(ax * ax + ay * ay + az * az);
  if (seconds <= 0 || std::abs(g / kStandardGravity - 1) > kGravityTolerance) return;
  const double k = seconds / (kGravityTimeConstant + seconds);
  // Gravity's "up" seen from a controller tilted by θ about x after a rotation φ about z:
  // (cos θ sin φ, cos θ cos φ, −sin θ).
  const double across = std::hypot(ax, ay);
  tilt_ += k * (std::atan2(-az, across) - tilt_);
  if (across < 0.5 * g) return;  // nearly straight up or down: the rotation is not seen
  double gap = std::atan2(ax, ay) - twist_;
  gap = std::remainder(gap, 2 * math::kPi);  // the shorter way round
  twist_ += k * gap;
}

void GyroAttitude::reset() { tilt_ = turn_ = twist_ = 0; }

Attitude GyroAttitude::attitude() const {
  Attitude a;
  a.roll = math::kPi / 2 + tilt_;  // tilting the top edge back looks up
  a.pitch = twist_;
  a.yaw = turn_;  // turning left is anticlockwise, as the platform's yaw
  const double cr = std::cos(a.roll / 2), sr = std::sin(a.roll / 2);
  const double cp = std::cos(a.pitch / 2), sp = std::sin(a.pitch / 2);
  const double cy = std::cos(a.yaw / 2), sy = std::sin(a.yaw / 2);
  a.quaternion[0] = sr * cp * cy - cr * sp * sy;
  a.quaternion[1] = cr * sp * cy + sr * cp * sy;
  a.quaternion[2] = cr * cp * sy - sr * sp * cy;
  a.quaternion[3] = cr * cp * cy + sr * sp * sy;
  return a;
}

}  // namespace platform
