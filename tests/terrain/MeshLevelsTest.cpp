// Levels of detail over a block's vertices: the grid is recovered from the mesh builder's own
// blocks, level 0 is the block's mesh, every level of every chunk tiles the chunk exactly with its
// sides at any finer level, any mix of levels closes, and the level choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "terrain/MeshBuilder.h"
#include "terrain/MeshLevels.h"
#include "terrain/TileGrid.h"
#include "tests/support/TileFixture.h"

using namespace terrain;

namespace {

double hills(double gx, double gy) { return 1500 + 400 * std::sin(gx / 37.0) + 300 * std::cos(gy / 23.0); }

using Triangle = std::array<uint32_t, 3>;

// A triangle with its vertex order rotated to start at the smallest number (turning kept).
Triangle canonical(uint32_t a, uint32_t b, uint32_t c) {
  if (b < a && b < c) return {b, c, a};
  if (c < a && c < b) return {c, a, b};
  return {a, b, c};
}

std::multiset<Triangle> triangles(const uint32_t* indices, size_t count) {
  std::multiset<Triangle> set;
  for (size_t t = 0; t + 2 < count; t += 3) set.insert(canonical(indices[t], indices[t + 1], indices[t + 2]));
  return set;
}

// A synthetic block: rows × columns vertices 30 m apart, row by row, heights from `height`.
std::vector<float> gridVertices(int rows, int columns, const std::function<float(int, int)>& height) {
  std::vector<float> v;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) v.insert(v.end(), {c * 30.0f - 500, height(r, c), r * 30.0f + 200, 0, 0, -1, -1});
  return v;
}

struct Loaded {
  testsupport::TempDir dir;
  std::unique_ptr<HeightMap> map;
  std::vector<float> vertices;
  std::vector<uint32_t> indices;
  int written = 0;
};

// Inner block 4 of a 3 × 3 field made by the mesh builder.
std::unique_ptr<Loaded> builderBlock() {
  auto l = std::make_unique<Loaded>();
  testsupport::writeTerrainAround(l->dir.path(), 46.5f, 7.5f, 9, hills);
  HeightMapSettings s;
  s.neighboorsImagesNumber = 9;
  s.useLight = false;
  s.texCount = 9;
  s.texSize = 2048;
  l->map = std::make_unique<HeightMap>(9, s);
  l->map->computeHeightMap(46.5f, 7.5f, neighbourTiles(lookForIndex(46.5f, 7.5f), 9));
  l->map->computeNormalMap();
  MeshBuilder builder(*l->map);
  builder.getVertexSizeWithPixelMeterX(37.7323f, 37.7323f);
  for (int b = 0; b <= 4; ++b) {
    l->vertices = builder.getVertexArray(b);
    l->indices = builder.getIndexArray(b);
    l->written = builder.writtenVertexCount();
  }
  platform::Resources::resetSearchPath();
  return l;
}

}  // namespace

TEST(MeshLevelsTest, GridOfABuilderBlockAndItsFullLevelIsTheBlocksOwnMesh) {
  auto l = builderBlock();
  const int count = static_cast<int>(l->vertices.size() / kVertexFloats);
  // On the curved earth the positions are no even grid (a degree of longitude shrinks northwards);
  // the texture coordinates are.
  EXPECT_FALSE(findMeshGrid(l->vertices.data(), count).valid());
  MeshGrid grid = findMeshGrid(l->vertices.data(), count, kVertexFloats, kTextureColumnOffset, kTextureRowOffset);
  ASSERT_TRUE(grid.valid());
  EXPECT_EQ(grid.rows, 218);
  EXPECT_EQ(grid.columns, 216);
  // Rows run south and columns east, one pixel apart: east–west the grid's 4.6° / 9460 of longitude
  // at 46.5° N, where a degree is 76.77 km: 37.33 m; north–south 2.05° / 6048 of latitude at
  // 111.17 km a degree: 37.68 m. Over the block's 8 km the parallels bend north and the meridians
  // draw together by a few metres in the frame.
  for (auto [r, c] : {std::pair{0, 0}, {0, 215}, {217, 0}, {100, 37}}) {
    const float* v = &l->vertices[static_cast<size_t>(grid.at(r, c)) * kVertexFloats];
    const float* o = &l->vertices[static_cast<size_t>(grid.at(0, 0)) * kVertexFloats];
    EXPECT_NEAR(v[0] - o[0], c * 37.33f, 6);
    EXPECT_NEAR(v[2] - o[2], r * 37.68f, 6);
  }
  // The padding after the written vertices repeats the last one and is never used by the grid.
  for (uint32_t n : grid.vertex) EXPECT_LT(n, static_cast<uint32_t>(l->written));

  const bool clockwise = trianglesClockwise(l->vertices.data(), l->indices.data(), static_cast<int>(l->indices.size()));
  MeshLevels levels = buildMeshLevels(grid, l->vertices.data(), clockwise);
  ASSERT_EQ(levels.chunks.size(), 18u * 18);  // 18 × 18 chunks of about 12 cells
  std::vector<uint32_t> full;
  for (const auto& chunk : levels.chunks)
    full.insert(full.end(), levels.indices.begin() + chunk.first[0],
                levels.indices.begin() + chunk.first[0] + chunk.count[0]);
  EXPECT_EQ(triangles(full.data(), full.size()), triangles(l->indices.data(), l->indices.size()));
  for (const auto& chunk : levels.chunks) EXPECT_EQ(chunk.error[0], 0.0f);
}

namespace {

// Grid lines from `from` to `to` every `step`, `to` included.
std::vector<int> linesEvery(int from, int to, int step) {
  std::vector<int> lines;
  for (int v = from; v < to; v += step) lines.push_back(v);
  lines.push_back(to);
  return lines;
}

// Checks that the triangles of `ranges` have one turning, tile a rectangle of `area` square metres
// and that the edges used by one triangle only are exactly `border`.
void expectTiling(const MeshLevels& levels, const std::vector<IndexRange>& ranges, const std::vector<float>& vertices,
                  bool clockwise, double area, const std::set<std::pair<uint32_t, uint32_t>>& border) {
  double sum = 0;
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  for (const IndexRange& range : ranges) {
    ASSERT_EQ(range.count % 3, 0u);
    const uint32_t* idx = levels.indices.data() + range.first;
    for (size_t t = 0; t < range.count; t += 3) {
      const float* a = &vertices[idx[t] * kVertexFloats];
      const float* b = &vertices[idx[t + 1] * kVertexFloats];
      const float* c = &vertices[idx[t + 2] * kVertexFloats];
      const double s = (b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]);
      EXPECT_EQ(s < 0, clockwise);
      sum += std::fabs(s) / 2;
      for (int e = 0; e < 3; ++e) ++edges[std::minmax(idx[t + e], idx[t + (e + 1) % 3])];
    }
  }
  // Same turning for every triangle and areas adding up to the rectangle: no overlap, no hole.
  EXPECT_NEAR(sum, area, 1.0);
  std::set<std::pair<uint32_t, uint32_t>> outline;
  for (const auto& [edge, uses] : edges) {
    EXPECT_LE(uses, 2);
    if (uses == 1) outline.insert(edge);
  }
  EXPECT_EQ(outline, border);
}

std::vector<IndexRange> rangesOf(const ChunkRanges& r) { return {r.range.begin(), r.range.begin() + r.size}; }

}  // namespace

// Each level of each chunk, its sides at its own level, at every finer one and mixed: the
// triangles tile the chunk, and its outline runs through the points of each side's level, so that
// a neighbour drawing that side at the same level shares it exactly.
TEST(MeshLevelsTest, EveryLevelTilesItsChunkWithEachSideAtAnyFinerLevel) {
  struct Case {
    int rows, columns, chunkCells;
  };
  // Even and odd sizes, a last line that falls between the coarse steps, a chunk smaller than
  // the coarsest step allows.
  const Case cases[] = {{218, 216, kChunkCells}, {218, 216, 54}, {41, 37, 20}, {12, 12, 54}};
  for (const auto& k : cases) {
    auto vertices = gridVertices(k.rows, k.columns, [](int r, int c) { return static_cast<float>(hills(c, r)); });
    MeshGrid grid = findMeshGrid(vertices.data(), k.rows * k.columns);
    ASSERT_TRUE(grid.valid());
    for (bool clockwise : {false, true}) {
      MeshLevels levels = buildMeshLevels(grid, vertices.data(), clockwise, kVertexFloats, k.chunkCells);
      for (size_t ci = 0; ci < levels.chunks.size(); ++ci) {
        const MeshChunk& chunk = levels.chunks[ci];
        // The chunk's rectangle in grid lines, from its box.
        const int c0 = std::lround((chunk.low[0] + 500) / 30), c1 = std::lround((chunk.high[0] + 500) / 30);
        const int r0 = std::lround((chunk.low[2] - 200) / 30), r1 = std::lround((chunk.high[2] - 200) / 30);
        // The chunk's outline with each side through the points of its level.
        auto outline = [&](const std::array<int, kChunkSides>& sides) {
          std::set<std::pair<uint32_t, uint32_t>> border;
          auto along = [&](int side, bool row, int line, int from, int to) {
            const std::vector<int> points = linesEvery(from, to, kLevelSteps[sides[side]]);
            for (size_t p = 0; p + 1 < points.size(); ++p)
              border.insert(row ? std::minmax(grid.at(line, points[p]), grid.at(line, points[p + 1]))
                                : std::minmax(grid.at(points[p], line), grid.at(points[p + 1], line)));
          };
          along(kNorthSide, true, r0, c0, c1);
          along(kSouthSide, true, r1, c0, c1);
          along(kWestSide, false, c0, r0, r1);
          along(kEastSide, false, c1, r0, r1);
          return border;
        };
        for (int level = 0; level < kLevelCount; ++level) {
          const int built = chunk.built[level];
          ASSERT_LE(built, level);
          EXPECT_EQ(chunk.count[level], chunk.count[built]);
          std::vector<std::array<int, kChunkSides>> patterns;
          for (int s = 0; s <= built; ++s) patterns.push_back({s, s, s, s});
          patterns.push_back({0, built, built / 2, std::max(built - 1, 0)});
          for (const auto& sides : patterns) {
            SCOPED_TRACE(testing::Message()
                         << k.rows << "x" << k.columns << " chunk " << ci << " level " << level << " sides " << sides[0]
                         << sides[1] << sides[2] << sides[3] << (clockwise ? " cw" : " ccw"));
            const ChunkRanges ranges = chunkRanges(chunk, built, sides);
            ASSERT_GT(ranges.size, 0);
            // Level 0 has no sides of its own; a level drawn with its own sides is a single range.
            if (built == 0 || sides == std::array<int, kChunkSides>{built, built, built, built}) {
              ASSERT_EQ(ranges.size, 1);
              EXPECT_EQ(ranges.range[0].first, chunk.first[built]);
              EXPECT_EQ(ranges.range[0].count, chunk.count[built]);
            }
            const std::array<int, kChunkSides> drawn = built == 0 ? std::array<int, kChunkSides>{0, 0, 0, 0} : sides;
            expectTiling(levels, rangesOf(ranges), vertices, clockwise, double(r1 - r0) * (c1 - c0) * 900.0,
                         outline(drawn));
          }
        }
      }
    }
  }
}

// A whole block with its chunks at mixed levels, each side at the finer level of the two chunks
// meeting there: one closed surface whose outline is the block's border, every grid step of it.
TEST(MeshLevelsTest, AnyMixOfLevelsClosesTheBlock) {
  const int rows = 218, columns = 216;
  auto vertices = gridVertices(rows, columns, [](int r, int c) { return static_cast<float>(hills(c, r)); });
  MeshGrid grid = findMeshGrid(vertices.data(), rows * columns);
  ASSERT_TRUE(grid.valid());
  // Chunks of 27 cells, large enough for every level.
  MeshLevels levels = buildMeshLevels(grid, vertices.data(), false, kVertexFloats, 27);
  ASSERT_EQ(levels.chunks.size(), 64u);
  std::set<std::pair<uint32_t, uint32_t>> border;
  for (int c = 0; c + 1 < columns; ++c) {
    border.insert(std::minmax(grid.at(0, c), grid.at(0, c + 1)));
    border.insert(std::minmax(grid.at(rows - 1, c), grid.at(rows - 1, c + 1)));
  }
  for (int r = 0; r + 1 < rows; ++r) {
    border.insert(std::minmax(grid.at(r, 0), grid.at(r + 1, 0)));
    border.insert(std::minmax(grid.at(r, columns - 1), grid.at(r + 1, columns - 1)));
  }
  const std::function<int(size_t)> mixes[] = {
      [](size_t) { return kLevelCount - 1; },                                // all coarsest
      [](size_t i) { return ((i / 8 + i % 8) % 2) ? kLevelCount - 1 : 0; },  // checkerboard of full and coarsest
      [](size_t i) { return static_cast<int>((i * 7 + i / 8) % kLevelCount); },
      [](size_t i) { return std::min<int>(static_cast<int>(i % 8) / 2, kLevelCount - 1); },  // rising eastwards
  };
  size_t fewest = std::numeric_limits<size_t>::max(), most = 0;
  for (const auto& mix : mixes) {
    std::vector<int> built(levels.chunks.size());
    for (size_t i = 0; i < built.size(); ++i) built[i] = levels.chunks[i].built[mix(i)];
    std::vector<IndexRange> ranges;
    size_t triangles = 0;
    for (size_t i = 0; i < built.size(); ++i) {
      const auto r = rangesOf(chunkRanges(levels.chunks[i], built[i], sideLevels(levels.chunks, built, i)));
      for (const auto& range : r) triangles += range.count / 3;
      ranges.insert(ranges.end(), r.begin(), r.end());
    }
    expectTiling(levels, ranges, vertices, false, double(rows - 1) * (columns - 1) * 900.0, border);
    fewest = std::min(fewest, triangles);
    most = std::max(most, triangles);
  }
  // All at the coarsest level, the sides between chunks coarse too: under 1/20 of the full mesh.
  EXPECT_LT(fewest * 20, size_t(rows - 1) * (columns - 1) * 2);
  EXPECT_GT(most, fewest);
}

// The level of each side: the finer of the two chunks, the chunk's own where its neighbour is not
// drawn, the full level on the block's border.
TEST(MeshLevelsTest, SideLevelsTakeTheFinerOfTwoDrawnChunks) {
  auto vertices = gridVertices(82, 82, [](int r, int c) { return static_cast<float>(hills(c, r)); });
  MeshGrid grid = findMeshGrid(vertices.data(), 82 * 82);
  MeshLevels levels = buildMeshLevels(grid, vertices.data(), false, kVertexFloats, 27);
  ASSERT_EQ(levels.chunks.size(), 9u);  // 3 × 3 chunks of 27 cells, the middle one is 4
  struct Case {
    std::vector<int> built;
    size_t chunk;
    std::array<int, kChunkSides> sides;  // north, south, west, east
  };
  const Case cases[] = {
      {{3, 1, 3, 2, 3, 0, 3, 3, 3}, 4, {1, 3, 2, 0}},
      {{3, 3, 3, 3, 2, 3, 3, 3, 3}, 4, {2, 2, 2, 2}},
      {{3, -1, 3, -1, 3, -1, 3, 1, 3}, 4, {3, 1, 3, 3}},  // neighbours not drawn
      {{2, 3, 3, 1, 3, 3, 3, 3, 3}, 0, {0, 1, 0, 2}},     // the block's corner
  };
  for (const auto& k : cases) {
    EXPECT_EQ(sideLevels(levels.chunks, k.built, k.chunk), k.sides) << k.chunk;
  }
}

TEST(MeshLevelsTest, CoarseLevelsCutTheTrianglesAndMeasureTheirHeightError) {
  // A tilted plane: every level is exact. A single spike off the coarse points: each coarse level
  // misses it by its full height, the chunk holding it only.
  auto plane = gridVertices(218, 216, [](int r, int c) { return 1000.0f + 3.0f * r - 2.0f * c; });
  auto spike = gridVertices(218, 216, [](int r, int c) { return (r == 31 && c == 29) ? 350.0f : 0.0f; });
  for (auto* vertices : {&plane, &spike}) {
    MeshGrid grid = findMeshGrid(vertices->data(), 218 * 216);
    MeshLevels levels = buildMeshLevels(grid, vertices->data(), false, kVertexFloats, 54);
    ASSERT_EQ(levels.chunks.size(), 16u);
    size_t total[kLevelCount] = {};
    for (size_t ci = 0; ci < levels.chunks.size(); ++ci) {
      const auto& chunk = levels.chunks[ci];
      for (int level = 0; level < kLevelCount; ++level) {
        total[level] += chunk.count[level] / 3;
        const float expected = (vertices == &spike && ci == 0 && level > 0) ? 350.0f : 0.0f;
        EXPECT_NEAR(chunk.error[level], expected, 1e-3f) << ci << " " << level;
      }
    }
    EXPECT_EQ(total[0], 217u * 215 * 2);
    // Every coarser level has fewer triangles than the finer one; the coarsest under a tenth of the
    // full mesh, its chunk edges included.
    for (int level = 1; level < kLevelCount; ++level) EXPECT_LT(total[level], total[level - 1]) << level;
    EXPECT_LT(total[1] * 3, total[0]);
    EXPECT_LT(total[3] * 10, total[0]);
  }
}

// A chunk of 12 cells has no room for the coarsest step (8 cells) between its sides: that level
// joins its sides to its middle point, with fewer triangles than the finer level, and its height
// error is measured on those triangles: none on a plane, the full height of a spike off them, and
// some on a roof along each chunk's middle row, which 2 × 2 cells through the middle would follow.
TEST(MeshLevelsTest, ASmallChunksCoarsestLevelJoinsItsSidesToItsMiddle) {
  const int n = 25;  // 2 × 2 chunks of 12 cells
  auto plane = gridVertices(n, n, [](int r, int c) { return 1000.0f + 3.0f * r - 2.0f * c; });
  auto spike = gridVertices(n, n, [](int r, int c) { return (r == 15 && c == 3) ? 350.0f : 0.0f; });
  auto roof =
      gridVertices(n, n, [](int r, int) { return 100.0f - 100.0f * static_cast<float>(std::abs(r % 12 - 6)) / 6; });
  for (auto* vertices : {&plane, &spike, &roof}) {
    MeshLevels levels =
        buildMeshLevels(findMeshGrid(vertices->data(), n * n), vertices->data(), false, kVertexFloats, 12);
    ASSERT_EQ(levels.chunks.size(), 4u);
    for (size_t ci = 0; ci < levels.chunks.size(); ++ci) {
      const MeshChunk& chunk = levels.chunks[ci];
      const int coarsest = kLevelCount - 1;
      EXPECT_EQ(chunk.built[coarsest], coarsest) << ci;
      EXPECT_EQ(chunk.interiorCount[coarsest], 0u) << ci;
      // Each side's two segments (0, 8, 12) joined to the middle: 8 triangles.
      EXPECT_EQ(chunk.count[coarsest], 8u * 3) << ci;
      EXPECT_LT(chunk.count[coarsest], chunk.count[coarsest - 1]) << ci;
      if (vertices == &roof) {
        EXPECT_GT(chunk.error[coarsest], 20.0f) << ci;
        continue;
      }
      const float expected = (vertices == &spike && ci == 2) ? 350.0f : 0.0f;  // the south-west chunk
      EXPECT_NEAR(chunk.error[coarsest], expected, 1e-3f) << ci;
    }
  }
}

TEST(MeshLevelsTest, LevelChoiceFollowsTheErrorSeenFromTheEye) {
  MeshChunk chunk;
  chunk.low[0] = 0, chunk.low[1] = 0, chunk.low[2] = 0;
  chunk.high[0] = 2000, chunk.high[1] = 500, chunk.high[2] = 2000;
  chunk.error = {0, 2, 8, 30};
  struct Case {
    float eye[3];
    float pixelsPerRadian, tolerance;
    int level;
  };
  const Case cases[] = {
      {{1000, 100, 1000}, 1000, 1, 0},         // inside the box: full detail
      {{1000, 100, -1500}, 1000, 1, 0},        // 1500 m: 2 m → 1.3 px
      {{1000, 100, -2500}, 1000, 1, 1},        // 2500 m: 2 m → 0.8 px, 8 m → 3.2 px
      {{1000, 100, -2500}, 1000, 6, 2},        //   with a looser tolerance; 30 m → 12 px
      {{1000, 100, -40000}, 1000, 1, 3},       // 40 km: 30 m → 0.75 px
      {{1000, 100, -40000}, 4000, 1, 2},       // a narrower view (zoom) sees more: 8 m → 0.8 px, 30 m → 3 px
      {{1000, 600 + 3000, 1000}, 1000, 1, 1},  // 3 km above it
  };
  for (const auto& k : cases) {
    EXPECT_EQ(chooseLevel(chunk, k.eye, k.pixelsPerRadian, k.tolerance), k.level)
        << k.eye[0] << " " << k.eye[1] << " " << k.eye[2] << " " << k.pixelsPerRadian;
  }
}

TEST(MeshLevelsTest, VerticesOffAGridGiveNoGrid) {
  auto vertices = gridVertices(6, 6, [](int, int) { return 0.0f; });
  EXPECT_TRUE(findMeshGrid(vertices.data(), 36).valid());
  vertices[7 * kVertexFloats] += 11.0f;  // one vertex a third of a step off its point
  EXPECT_FALSE(findMeshGrid(vertices.data(), 36).valid());
  auto missing = gridVertices(6, 6, [](int, int) { return 0.0f; });
  EXPECT_FALSE(findMeshGrid(missing.data(), 35).valid());  // a hole in the last row
  EXPECT_FALSE(findMeshGrid(nullptr, 0).valid());
}

// Blocks far from the eye keep their grid: the outer ring of 81 tiles lies over 36 km away and
// that of 289 tiles about 70 km, where a step of 37.7 m is a small fraction of the coordinates.
// Coordinates one rounding step off their line still count as on it.
TEST(MeshLevelsTest, ABlockFarFromTheEyeIsStillAGrid) {
  constexpr float kStep = 37.7323f;
  const struct {
    float x0, z0;
  } origins[] = {{-500, 200}, {36000, -8000}, {-44000, 40000}, {-69000, 69000}, {62000, -70000}};
  for (const auto& o : origins) {
    std::vector<float> v;
    for (int r = 0; r < 218; ++r)
      for (int c = 0; c < 216; ++c) v.insert(v.end(), {o.x0 + c * kStep, 900, o.z0 + r * kStep, 0, 0, -1, -1});
    // A few coordinates rounded the other way.
    for (size_t i : {1u, 500u, 30000u}) {
      float& x = v[i * kVertexFloats];
      x = std::nextafter(x, x + 1);
      float& z = v[i * kVertexFloats + 2];
      z = std::nextafter(z, z - 1);
    }
    MeshGrid grid = findMeshGrid(v.data(), 218 * 216);
    ASSERT_TRUE(grid.valid()) << o.x0 << " " << o.z0;
    EXPECT_EQ(grid.rows, 218) << o.x0 << " " << o.z0;
    EXPECT_EQ(grid.columns, 216) << o.x0 << " " << o.z0;
    EXPECT_EQ(grid.at(217, 215), 218u * 216 - 1) << o.x0 << " " << o.z0;
  }
}

// The parts of a chunk: each holds its share of the chunk's grid (about a quarter of each side)
// and every vertex of the chunk lies in one of their boxes.
TEST(MeshLevelsTest, EveryVertexOfAChunkLiesInTheBoxOfOneOfItsSmallParts) {
  struct Case {
    int rows, columns, chunkCells;
  };
  const Case cases[] = {{218, 216, kChunkCells}, {41, 37, 20}, {12, 12, 54}};
  for (const auto& k : cases) {
    auto height = [](int r, int c) { return static_cast<float>(hills(c, r)); };
    auto vertices = gridVertices(k.rows, k.columns, height);
    MeshGrid grid = findMeshGrid(vertices.data(), k.rows * k.columns);
    ASSERT_TRUE(grid.valid());
    MeshLevels levels = buildMeshLevels(grid, vertices.data(), false, kVertexFloats, k.chunkCells);
    for (size_t ci = 0; ci < levels.chunks.size(); ++ci) {
      SCOPED_TRACE(testing::Message() << k.rows << "x" << k.columns << " chunk " << ci);
      const MeshChunk& chunk = levels.chunks[ci];
      const int c0 = std::lround((chunk.low[0] + 500) / 30), c1 = std::lround((chunk.high[0] + 500) / 30);
      const int r0 = std::lround((chunk.low[2] - 200) / 30), r1 = std::lround((chunk.high[2] - 200) / 30);
      for (const MeshBox& part : chunk.parts) {
        EXPECT_LE(part.high[0] - part.low[0], 30.0f * ((c1 - c0 + kChunkParts - 1) / kChunkParts) + 0.01f);
        EXPECT_LE(part.high[2] - part.low[2], 30.0f * ((r1 - r0 + kChunkParts - 1) / kChunkParts) + 0.01f);
      }
      int outside = 0;
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
          const float x = c * 30.0f - 500, y = height(r, c), z = r * 30.0f + 200;
          const bool inside = std::any_of(chunk.parts.begin(), chunk.parts.end(), [&](const MeshBox& p) {
            return x >= p.low[0] - 0.01f && x <= p.high[0] + 0.01f && z >= p.low[2] - 0.01f && z <= p.high[2] + 0.01f &&
                   y >= p.low[1] && y <= p.high[1];
          });
          if (!inside) ++outside;
        }
      EXPECT_EQ(outside, 0);
    }
  }
}
