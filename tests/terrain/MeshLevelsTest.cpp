// Levels of detail over a block's vertices: the grid is recovered from the mesh builder's own
// blocks, level 0 is the block's mesh, every level of every chunk tiles the chunk exactly with the
// chunk's outer edge kept whole (so any mix of levels closes), and the level choice.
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
  s.progressSpin = 0;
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
  MeshGrid grid = findMeshGrid(l->vertices.data(), count);
  ASSERT_TRUE(grid.valid());
  EXPECT_EQ(grid.rows, 218);
  EXPECT_EQ(grid.columns, 216);
  // Rows run south and columns east, one pixel apart.
  for (auto [r, c] : {std::pair{0, 0}, {0, 215}, {217, 0}, {100, 37}}) {
    const float* v = &l->vertices[static_cast<size_t>(grid.at(r, c)) * kVertexFloats];
    const float* o = &l->vertices[static_cast<size_t>(grid.at(0, 0)) * kVertexFloats];
    EXPECT_NEAR(v[0] - o[0], c * 37.7323f, 0.05f);
    EXPECT_NEAR(v[2] - o[2], r * 37.7323f, 0.05f);
  }
  // The padding after the written vertices repeats the last one and is never used by the grid.
  for (uint32_t n : grid.vertex) EXPECT_LT(n, static_cast<uint32_t>(l->written));

  const bool clockwise = trianglesClockwise(l->vertices.data(), l->indices.data(), static_cast<int>(l->indices.size()));
  MeshLevels levels = buildMeshLevels(grid, l->vertices.data(), clockwise);
  ASSERT_EQ(levels.chunks.size(), 64u);  // 8 × 8 chunks of 27 cells
  std::vector<uint32_t> full;
  for (const auto& chunk : levels.chunks)
    full.insert(full.end(), levels.indices.begin() + chunk.first[0],
                levels.indices.begin() + chunk.first[0] + chunk.count[0]);
  EXPECT_EQ(triangles(full.data(), full.size()), triangles(l->indices.data(), l->indices.size()));
  for (const auto& chunk : levels.chunks) EXPECT_EQ(chunk.error[0], 0.0f);
}

TEST(MeshLevelsTest, EveryLevelTilesItsChunkAndKeepsTheChunkEdgeWhole) {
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
        std::set<std::pair<uint32_t, uint32_t>> border;
        for (int c = c0; c < c1; ++c) {
          border.insert(std::minmax(grid.at(r0, c), grid.at(r0, c + 1)));
          border.insert(std::minmax(grid.at(r1, c), grid.at(r1, c + 1)));
        }
        for (int r = r0; r < r1; ++r) {
          border.insert(std::minmax(grid.at(r, c0), grid.at(r + 1, c0)));
          border.insert(std::minmax(grid.at(r, c1), grid.at(r + 1, c1)));
        }
        for (int level = 0; level < kLevelCount; ++level) {
          SCOPED_TRACE(testing::Message() << k.rows << "x" << k.columns << " chunk " << ci << " level " << level
                                          << (clockwise ? " cw" : " ccw"));
          const uint32_t* idx = levels.indices.data() + chunk.first[level];
          const size_t n = chunk.count[level];
          ASSERT_GT(n, 0u);
          // Same turning for every triangle, areas adding up to the chunk's rectangle: no overlap,
          // no hole.
          double area = 0;
          std::map<std::pair<uint32_t, uint32_t>, int> edges;
          for (size_t t = 0; t < n; t += 3) {
            const float* a = &vertices[idx[t] * kVertexFloats];
            const float* b = &vertices[idx[t + 1] * kVertexFloats];
            const float* c = &vertices[idx[t + 2] * kVertexFloats];
            const double s = (b[0] - a[0]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[0] - a[0]);
            EXPECT_EQ(s < 0, clockwise);
            area += std::fabs(s) / 2;
            for (int e = 0; e < 3; ++e) ++edges[std::minmax(idx[t + e], idx[t + (e + 1) % 3])];
          }
          EXPECT_NEAR(area, double(r1 - r0) * (c1 - c0) * 900.0, 1.0);
          // Edges used by one triangle only are exactly the chunk's border, every grid step of it.
          std::set<std::pair<uint32_t, uint32_t>> outline;
          for (const auto& [edge, uses] : edges) {
            EXPECT_LE(uses, 2);
            if (uses == 1) outline.insert(edge);
          }
          EXPECT_EQ(outline, border);
        }
      }
    }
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
            return x >= p.low[0] - 0.01f && x <= p.high[0] + 0.01f && z >= p.low[2] - 0.01f &&
                   z <= p.high[2] + 0.01f && y >= p.low[1] && y <= p.high[1];
          });
          if (!inside) ++outside;
        }
      EXPECT_EQ(outside, 0);
    }
  }
}
