#include "platform/GyroAttitude.h"

#include <cmath>
#include <numbers>

namespace platform {

void GyroAttitude::integrate(double rateX, double rateY, double rateZ, double seconds) {
  tilt_ += rateX * seconds;
  turn_ += rateY * seconds;
  twist_ += rateZ * seconds;
}

void GyroAttitude::reset() { tilt_ = turn_ = twist_ = 0; }

Attitude GyroAttitude::attitude() const {
  Attitude a;
  a.roll = std::numbers::pi / 2 + tilt_;  // tilting the top edge back looks up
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
