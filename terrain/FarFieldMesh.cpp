// The far field's mesh: its height samples placed on the curved earth, seen from the start position.
#include <algorithm>
#include <cmath>

#include "terrain/FarField.h"
#include "terrain/MeshBuilder.h"
#include "terrain/MeshLevels.h"
#include "terrain/TileGrid.h"

namespace terrain {

namespace {

struct MeshGridOfFar {
  const FarFieldHeights& heights;
  const HeightMap& block;
  int ratio = kFarFieldMeshStep / kFarFieldStep;  // height samples a mesh step
  int columns() const { return (heights.columns() - 1) / ratio + 1; }
  int rows() const { return (heights.rows() - 1) / ratio + 1; }
  float height(int c, int r) const {
    return heights.sample(std::clamp(c * ratio, 0, heights.columns() - 1),
                          std::clamp(r * ratio, 0, heights.rows() - 1));
  }
};

// The vertex of mesh point (c, r): position, far texture coordinates, normal from the heights round it.
void putVertex(const MeshGridOfFar& g, int c, int r, float* out) {
  const HeightMap& block = g.block;
  // Every mesh point on the even grid, the last row and column too (up to the grid's far edge, a
  // pixel past its last one, whose heights they take): the levels of detail need an even grid.
  const double gx = c * kFarFieldMeshStep, gy = r * kFarFieldMeshStep;
  const float h = g.height(c, r);
  const FramePoint p = block.startPlacement().apparent(gx - block.xOffset, gy - block.yOffset, h);
  out[0] = static_cast<float>(p.x);
  out[1] = static_cast<float>(p.y);
  out[2] = static_cast<float>(p.z);
  out[3] = static_cast<float>(gx / kGridWidthPixels);
  out[4] = static_cast<float>(gy / kGridHeightPixels);
  // The slopes east and south over two mesh steps, and the unit normal (−sx, 1, −sz)'s x and z.
  const double span = 2.0 * kFarFieldMeshStep;
  const double sx = (g.height(std::min(c + 1, g.columns() - 1), r) - g.height(std::max(c - 1, 0), r)) /
                    (span * block.metresPerPixelX());
  const double sz =
      (g.height(c, std::min(r + 1, g.rows() - 1)) - g.height(c, std::max(r - 1, 0))) / (span * block.metresPerPixelY());
  const double length = std::sqrt(1 + sx * sx + sz * sz);
  out[5] = static_cast<float>(-sx / length);
  out[6] = static_cast<float>(-sz / length);
}

// The levels of detail of a block of `columns` × `rows` mesh points stored row by row: its grid is
// known, and its triangles turn as the loaded mesh's cells (upper-left, lower-left, lower-right).
MeshLevels blockLevels(const std::vector<float>& vertices, int columns, int rows) {
  MeshGrid grid;
  grid.columns = columns;
  grid.rows = rows;
  grid.vertex.resize(static_cast<size_t>(columns) * rows);
  for (size_t i = 0; i < grid.vertex.size(); ++i) grid.vertex[i] = static_cast<uint32_t>(i);
  const uint32_t cell[3] = {0, static_cast<uint32_t>(columns), static_cast<uint32_t>(columns) + 1};
  return buildMeshLevels(grid, vertices.data(), trianglesClockwise(vertices.data(), cell, 3));
}

}  // namespace

std::vector<FarFieldBlock> buildFarFieldMesh(const FarFieldHeights& far, const HeightMap& block) {
  std::vector<FarFieldBlock> blocks;
  const MeshGridOfFar g{far, block};
  // The loaded block's mesh in mesh steps of the whole grid (it ends two pixels short).
  const double left = block.xOffset / kFarFieldMeshStep, top = block.yOffset / kFarFieldMeshStep;
  const double right = (block.xOffset + block.width - 2) / kFarFieldMeshStep;
  const double bottom = (block.yOffset + block.height - 2) / kFarFieldMeshStep;
  for (int r0 = 0; r0 + 1 < g.rows(); r0 += kFarFieldBlockCells)
    for (int c0 = 0; c0 + 1 < g.columns(); c0 += kFarFieldBlockCells) {
      const int r1 = std::min(r0 + kFarFieldBlockCells, g.rows() - 1),
                c1 = std::min(c0 + kFarFieldBlockCells, g.columns() - 1);
      if (c0 >= left && c1 <= right && r0 >= top && r1 <= bottom) continue;  // wholly under the loaded block
      FarFieldBlock b;
      const int columns = c1 - c0 + 1;
      b.vertices.resize(static_cast<size_t>(columns) * (r1 - r0 + 1) * kVertexFloats);
      float* out = b.vertices.data();
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c, out += kVertexFloats) putVertex(g, c, r, out);
      b.levels = blockLevels(b.vertices, columns, r1 - r0 + 1);
      const float* first = b.vertices.data();
      const float* last = b.vertices.data() + b.vertices.size() - kVertexFloats;
      for (int k = 0; k < 3; ++k) b.bounds.centre[k] = (first[k] + last[k]) / 2;
      b.bounds.radius = 0.5f * std::hypot(last[0] - first[0], last[2] - first[2]);
      b.bounds.textureIndex = kFarFieldTextureIndex;
      blocks.push_back(std::move(b));
    }
  return blocks;
}

}  // namespace terrain
