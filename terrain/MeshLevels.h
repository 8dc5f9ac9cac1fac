#pragma once
// Levels of detail over a terrain block's vertices. The block's vertices stay as they are; coarser
// triangle lists reuse every 2nd, 4th or 8th vertex. A block is cut into square chunks, each of
// which can be drawn at its own level: a chunk's outer edge always keeps every vertex, so that
// chunks and blocks of different levels meet without cracks, and the coarse interior is joined to
// that edge by a strip of triangles.
#include <array>
#include <cstdint>
#include <vector>

#include "terrain/MeshBuilder.h"

namespace terrain {

// Vertex spacing of each level: level 0 is the full mesh.
inline constexpr std::array<int, 4> kLevelSteps{1, 2, 4, 8};
inline constexpr int kLevelCount = static_cast<int>(kLevelSteps.size());
// Grid cells along a chunk's side: 8 × 8 chunks of about 1 km on a tile-sized block. Smaller
// chunks follow the distance more closely; each costs a draw and a full-detail edge.
inline constexpr int kChunkCells = 27;

// The regular grid that a block's vertices lie on: column c runs east (x), row r south (z).
struct MeshGrid {
  int rows = 0, columns = 0;
  std::vector<uint32_t> vertex;  // rows × columns vertex numbers, row by row
  bool valid() const { return rows >= 2 && columns >= 2; }
  uint32_t at(int r, int c) const { return vertex[static_cast<size_t>(r) * columns + c]; }
};

// Recovers the grid of a block's vertices (`vertexCount` vertices of `floatsPerVertex` floats, x at
// 0 and z at 2). Vertices may come in any order and may repeat (a repeat keeps its first number).
// An empty grid when the vertices do not fill a regular grid.
MeshGrid findMeshGrid(const float* vertices, int vertexCount, int floatsPerVertex = kVertexFloats);

// A box around vertices.
struct MeshBox {
  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
};
// Parts along a chunk's side whose boxes the skyline test uses.
inline constexpr int kChunkParts = 4;

struct MeshChunk {
  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};       // box around the chunk's vertices
  // The chunk's grid cut into kChunkParts × kChunkParts parts, row by row: a box around each
  // part's vertices (parts share their border vertices).
  std::array<MeshBox, kChunkParts * kChunkParts> parts{};
  std::array<uint32_t, kLevelCount> first{}, count{};  // index range of each level in MeshLevels::indices
  std::array<float, kLevelCount> error{};              // largest height error of each level, metres
};

struct MeshLevels {
  std::vector<uint32_t> indices;  // every level of every chunk, triangle lists
  std::vector<MeshChunk> chunks;
  bool empty() const { return chunks.empty(); }
};

// Every level of every chunk of the grid. `clockwise` is the turning sense of the block's own
// triangles seen in (x, z), so that the levels face the same way. A chunk too small for a level
// draws that level with the next finer one.
MeshLevels buildMeshLevels(const MeshGrid& grid, const float* vertices, bool clockwise,
                           int floatsPerVertex = kVertexFloats, int chunkCells = kChunkCells);

// Turning sense in (x, z) of the first triangle of an index list that has an area; false when none.
bool trianglesClockwise(const float* vertices, const uint32_t* indices, int indexCount,
                        int floatsPerVertex = kVertexFloats);

// The coarsest level whose height error, seen from `eye` (same coordinates as the vertices) at the
// chunk box's nearest point, stays within `tolerancePixels` on a picture of `pixelsPerRadian`.
int chooseLevel(const MeshChunk& chunk, const float eye[3], float pixelsPerRadian, float tolerancePixels);

// Distance from `eye` to the chunk's box (0 inside it).
float distanceToChunk(const MeshChunk& chunk, const float eye[3]);

}  // namespace terrain
