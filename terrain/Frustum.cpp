#include "terrain/Frustum.h"

#include <cmath>

#include "platform/Log.h"

namespace terrain {

Frustum::Frustum() {
  for (auto& plane : frustum)
    for (float& value : plane) value = 0;
  for (float& value : clip) value = 0;
}

Frustum::~Frustum() { platform::log("--> dealloc Frustum"); }

void Frustum::buildFrustumWithModelView(const float* mv, const float* p) {
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      clip[4 * r + k] =
          mv[4 * r + 0] * p[k] + mv[4 * r + 1] * p[4 + k] + mv[4 * r + 2] * p[8 + k] + mv[4 * r + 3] * p[12 + k];

  // Plane n combines the fourth column of clip with column `axis`, added or subtracted.
  static constexpr int kAxis[6] = {0, 0, 1, 1, 2, 2};
  static constexpr float kSign[6] = {-1, 1, 1, -1, -1, 1};
  for (int n = 0; n < 6; ++n) {
    for (int row = 0; row < 4; ++row) frustum[n][row] = clip[4 * row + 3] + kSign[n] * clip[4 * row + kAxis[n]];
    t = std::sqrt(frustum[n][0] * frustum[n][0] + frustum[n][1] * frustum[n][1] + frustum[n][2] * frustum[n][2]);
    if (t > 0) {
      for (float& value : frustum[n]) value /= t;
    } else {
      // A degenerate matrix gives no direction for this plane: it rejects nothing.
      frustum[n][0] = frustum[n][1] = frustum[n][2] = 0;
      frustum[n][3] = 1;
    }
  }
}

bool Frustum::isSphereInFrustum(float x, float y, float z, float radius) const {
  for (const auto& plane : frustum)
    if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] <= -radius) return false;
  return true;
}

}  // namespace terrain
