#pragma once
// Levels of detail over a terrain block's vertices. The block's vertices stay as they are; coarser
// triangle lists reuse every 2nd, 4th or 8th vertex. A block is cut into square chunks, each of
// which can be drawn at its own level. A coarse chunk is its interior and four side strips that
// join the interior to the chunk's edge; each side can be drawn at the chunk's level or any finer
// one, so that two chunks meet on the vertices of the finer of their levels, without cracks. The
// sides on a block's border keep every vertex, as blocks do not know each other's levels.
#include <array>
#include <cstdint>
#include <vector>

#include "terrain/MeshBuilder.h"

namespace terrain {

// Vertex spacing of each level: level 0 is the full mesh.
inline constexpr std::array<int, 4> kLevelSteps{1, 2, 4, 8};
inline constexpr int kLevelCount = static_cast<int>(kLevelSteps.size());
// Grid cells along a chunk's side: 18 × 18 chunks of about 450 m on a tile-sized block. Smaller
// chunks follow the distance and the skyline more closely: only the chunks the skyline may cross
// keep the finest levels. Each costs a draw and the skyline test's parts; and a chunk of fewer than
// 24 cells has no room for the coarsest step (8 cells) inside its sides, so it draws that level as
// its sides joined to its middle point.
inline constexpr int kChunkCells = 12;

// The regular grid that a block's vertices lie on: column c runs east (x), row r south (z).
struct MeshGrid {
  int rows = 0, columns = 0;
  std::vector<uint32_t> vertex;  // rows × columns vertex numbers, row by row
  bool valid() const { return rows >= 2 && columns >= 2; }
  uint32_t at(int r, int c) const { return vertex[static_cast<size_t>(r) * columns + c]; }
};

// Recovers the grid of a block's vertices (`vertexCount` vertices of `floatsPerVertex` floats) from
// two of their coordinates that run evenly along the grid's columns and rows: by default x at 0 and
// z at 2; a mesh placed on the curved earth passes its texture coordinates instead, which stay
// even where the positions do not. Vertices may come in any order and may repeat (a repeat keeps
// its first number). An empty grid when the vertices do not fill a regular grid.
MeshGrid findMeshGrid(const float* vertices, int vertexCount, int floatsPerVertex = kVertexFloats, int columnOffset = 0,
                      int rowOffset = 2);
// Offsets of the mesh vertices' texture coordinates (u along columns, v along rows).
inline constexpr int kTextureColumnOffset = 3;
inline constexpr int kTextureRowOffset = 4;

// A box around vertices.
struct MeshBox {
  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
};
// Parts along a chunk's side whose boxes the skyline test uses (3 cells each). The tighter the
// boxes, the more chunks the test finds under the skyline or hidden, and the fewer keep the finest
// levels (Rigi looking 210°: 168k triangles with 2 parts, 135k with 4; 6 parts save 6 % more for
// 480 more bytes a chunk, 22 MB in all).
inline constexpr int kChunkParts = 4;

// A range of MeshLevels::indices.
struct IndexRange {
  uint32_t first = 0, count = 0;
};

// A chunk's sides: its first and last row, its first and last column.
enum ChunkSide { kNorthSide, kSouthSide, kWestSide, kEastSide };
inline constexpr int kChunkSides = 4;
inline constexpr int kNoNeighbour = -1;

struct MeshChunk {
  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};  // box around the chunk's vertices
  // The chunk's grid cut into kChunkParts × kChunkParts parts, row by row: a box around each
  // part's vertices (parts share their border vertices).
  std::array<MeshBox, kChunkParts * kChunkParts> parts{};
  // The whole chunk at each level with its sides at the same level: its interior first, then the
  // four side strips. Level 0 is the full mesh and has no separate sides.
  std::array<uint32_t, kLevelCount> first{}, count{};
  std::array<uint32_t, kLevelCount> interiorCount{};
  // sides[level][side][sideLevel]: the strip joining the level's interior to the side's vertices of
  // sideLevel (≤ level); empty for level 0.
  std::array<std::array<std::array<IndexRange, kLevelCount>, kChunkSides>, kLevelCount> sides{};
  // The level whose lists each level uses: a chunk too small for a level draws the next finer one.
  std::array<int, kLevelCount> built{};
  std::array<float, kLevelCount> error{};  // largest height error of each level, metres
  // The chunk of the same block across each side (its place in MeshLevels::chunks), or kNoNeighbour.
  std::array<int, kChunkSides> neighbour{kNoNeighbour, kNoNeighbour, kNoNeighbour, kNoNeighbour};
};

struct MeshLevels {
  std::vector<uint32_t> indices;  // every level of every chunk, triangle lists
  std::vector<MeshChunk> chunks;
  bool empty() const { return chunks.empty(); }
};

// The index ranges that draw `chunk` at its built level `level` with each side at the built level
// `sideLevels[side]` (clamped to `level`), ranges that follow each other merged.
struct ChunkRanges {
  std::array<IndexRange, 1 + kChunkSides> range{};
  int size = 0;
};
ChunkRanges chunkRanges(const MeshChunk& chunk, int level, const std::array<int, kChunkSides>& sideLevels);

// The built level of each side of the chunk `index` drawn at built level `levels[index]`: the finer
// of its own and its neighbour's level; its own where the neighbour is not drawn (a level below 0)
// and level 0 on the block's border. `levels` holds one entry per chunk of the block.
std::array<int, kChunkSides> sideLevels(const std::vector<MeshChunk>& chunks, const std::vector<int>& levels,
                                        size_t index);

// Every level of every chunk of the grid. `clockwise` is the turning sense of the block's own
// triangles seen in (x, z), so that the levels face the same way. A chunk too small for a level
// draws that level with the next finer one; too small for the coarsest level only, it draws that
// one as its sides joined to its middle point.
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
