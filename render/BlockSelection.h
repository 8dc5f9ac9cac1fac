#pragma once
// Which terrain blocks a frame draws, apart from the frustum test itself.
#include <vector>

namespace render {

// Blocks of the central `count` × `count` square of a √meshSize × √meshSize block grid (block i
// in row i / s and column i mod s, start (s − count) / 2 truncated towards zero), in block order.
std::vector<int> centralBlocks(int meshSize, int count);

// True when the frustum planes are to be rebuilt on this frame: every `frustumDetection` frames,
// starting with the first (the caller resets the count to 0 then, and adds 1 every frame).
bool frustumRebuildDue(int frustumDetectionCount, int frustumDetection);

}  // namespace render
