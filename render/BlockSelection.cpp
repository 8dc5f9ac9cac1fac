#include "render/BlockSelection.h"

#include <cmath>

namespace render {

std::vector<int> centralBlocks(int meshSize, int count) {
  std::vector<int> blocks;
  if (meshSize <= 0) return blocks;
  const int s = static_cast<int>(std::sqrt(static_cast<double>(meshSize)) + 1e-9);
  const int start = (s - count) / 2;  // C++ division truncates towards zero
  for (int i = 0; i < meshSize; ++i) {
    const int row = i / s, column = i % s;
    if (row >= start && row <= start + count - 1 && column >= start && column <= start + count - 1) blocks.push_back(i);
  }
  return blocks;
}

bool frustumRebuildDue(int frustumDetectionCount, int frustumDetection) {
  if (frustumDetection <= 0) return true;
  return frustumDetectionCount % frustumDetection == 0;
}

}  // namespace render
