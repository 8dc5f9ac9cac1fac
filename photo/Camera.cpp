#include "photo/Camera.h"

#include <cmath>

#include "platform/Math.h"

namespace photo {

Camera::Camera(double yaw, double pitch, double roll, double horizontalFov, int width, int height)
    : yaw_(yaw), pitch_(pitch), roll_(roll), fov_(horizontalFov), width_(width), height_(height) {
  prepare();
}

void Camera::prepare() {
  focal_ = width_ / 2.0 / std::tan(fov_ / 2);
  const double sy = std::sin(yaw_), cy = std::cos(yaw_), sp = std::sin(pitch_), cp = std::cos(pitch_);
  const double sr = std::sin(roll_), cr = std::cos(roll_);
  // Level axes turned up by the pitch, then about the forward axis by the roll.
  const double forward[3] = {cp * sy, cp * cy, sp};
  const double up[3] = {-sp * sy, -sp * cy, cp};
  const double right[3] = {cy, -sy, 0};
  for (int i = 0; i < 3; ++i) {
    forward_[i] = forward[i];
    right_[i] = right[i] * cr + up[i] * sr;
    up_[i] = up[i] * cr - right[i] * sr;
  }
}

double Camera::verticalFov() const { return 2 * std::atan(height_ / 2.0 / focal_); }

Direction Camera::direction(PicturePoint p) const {
  const double u = (p.x - width_ / 2.0) / focal_, v = (height_ / 2.0 - p.y) / focal_;
  double d[3];
  for (int i = 0; i < 3; ++i) d[i] = forward_[i] + right_[i] * u + up_[i] * v;
  return {wrapAngle(std::atan2(d[0], d[1])), std::atan2(d[2], std::hypot(d[0], d[1]))};
}

bool Camera::project(Direction d, PicturePoint& out) const {
  const double ce = std::cos(d.elevation);
  const double w[3] = {ce * std::sin(d.azimuth), ce * std::cos(d.azimuth), std::sin(d.elevation)};
  const double depth = forward_[0] * w[0] + forward_[1] * w[1] + forward_[2] * w[2];
  if (!(depth > 1e-9)) return false;
  const double x = right_[0] * w[0] + right_[1] * w[1] + right_[2] * w[2];
  const double y = up_[0] * w[0] + up_[1] * w[1] + up_[2] * w[2];
  out = {width_ / 2.0 + focal_ * x / depth, height_ / 2.0 - focal_ * y / depth};
  return true;
}

double wrapAngle(double radians) {
  const double twoPi = 2 * math::kPi;
  double a = std::fmod(radians, twoPi);
  if (a < 0) a += twoPi;
  return a >= twoPi ? 0 : a;
}

double angleDifference(double a, double b) {
  double d = std::fmod(a - b + math::kPi, 2 * math::kPi);
  if (d < 0) d += 2 * math::kPi;
  return d - math::kPi;
}

}  // namespace photo
