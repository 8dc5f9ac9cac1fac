#include "terrain/FarFieldHeights.h"

#include <algorithm>
#include <cmath>

namespace terrain {

FarFieldHeights::FarFieldHeights(int step, int columns, int rows)
    : step_(std::max(step, 1)),
      columns_(std::max(columns, 2)),
      rows_(std::max(rows, 2)),
      heights_(static_cast<size_t>(columns_) * rows_, 0.0f) {}

bool FarFieldHeights::covers(double x, double y) const {
  return !heights_.empty() && x >= 0 && y >= 0 && x <= static_cast<double>((columns_ - 1) * step_) &&
         y <= static_cast<double>((rows_ - 1) * step_);
}

float FarFieldHeights::at(double x, double y) const {
  if (heights_.empty()) return 0;
  const double u = std::clamp(x / step_, 0.0, static_cast<double>(columns_ - 1));
  const double v = std::clamp(y / step_, 0.0, static_cast<double>(rows_ - 1));
  const int c = std::min(static_cast<int>(u), columns_ - 2), r = std::min(static_cast<int>(v), rows_ - 2);
  const double fu = u - c, fv = v - r;
  const double h00 = sample(c, r), h01 = sample(c + 1, r), h10 = sample(c, r + 1), h11 = sample(c + 1, r + 1);
  return static_cast<float>(h00 + (h01 - h00) * fu + (h10 - h00) * fv + (h00 - h01 - h10 + h11) * fu * fv);
}

}  // namespace terrain
