#include "render/MovingViewBlur.h"

#include <algorithm>

namespace render {

float MovingViewBlur::blurWeight(const float* projection, const float* modelView, double now) {
  std::array<float, 32> camera;
  std::copy_n(projection, 16, camera.begin());
  std::copy_n(modelView, 16, camera.begin() + 16);
  moved_ = camera_ && *camera_ != camera;
  camera_ = camera;
  if (moved_) {
    lastMove_ = now;
    return 0;
  }
  if (!lastMove_) return 1;
  const double since = now - *lastMove_;
  if (since >= kFadeSeconds) {
    lastMove_.reset();
    return 1;
  }
  return static_cast<float>(std::max(since, 0.0) / kFadeSeconds);
}

void MovingViewBlur::forget() {
  camera_.reset();
  lastMove_.reset();
  moved_ = false;
}

}  // namespace render
