#pragma once
// Terrain chunks described by their boxes alone, for the tests of which chunks reach the skyline
// or are hidden and at which level they are drawn.
#include <algorithm>

#include "terrain/MeshLevels.h"

namespace testsupport {

// A chunk of even height: every part has the chunk's box.
inline terrain::MeshChunk box(float x0, float x1, float z0, float z1, float low, float high) {
  terrain::MeshChunk c;
  c.low[0] = x0, c.high[0] = x1;
  c.low[1] = low, c.high[1] = high;
  c.low[2] = z0, c.high[2] = z1;
  for (terrain::MeshBox& part : c.parts) {
    std::copy(c.low, c.low + 3, part.low);
    std::copy(c.high, c.high + 3, part.high);
  }
  return c;
}

// A chunk 900 … 1100 m east: the parts nearer the eye (x 900 … 1000) lie in a valley at 0 … 100 m,
// the farther ones (x 1000 … 1100) form a ridge at 1000 … 1200 m.
inline terrain::MeshChunk ridgeOverValley() {
  using terrain::kChunkParts;
  terrain::MeshChunk ridge = box(900, 1100, -500, 500, 0, 1200);
  for (int r = 0; r < kChunkParts; ++r)
    for (int c = 0; c < kChunkParts; ++c) {
      terrain::MeshBox& part = ridge.parts[static_cast<size_t>(r) * kChunkParts + c];
      const bool valley = c < kChunkParts / 2;
      const float z0 = -500 + 1000.0f * r / kChunkParts, z1 = -500 + 1000.0f * (r + 1) / kChunkParts;
      part = valley ? terrain::MeshBox{{900, 0, z0}, {1000, 100, z1}}
                    : terrain::MeshBox{{1000, 1000, z0}, {1100, 1200, z1}};
    }
  return ridge;
}

}  // namespace testsupport
