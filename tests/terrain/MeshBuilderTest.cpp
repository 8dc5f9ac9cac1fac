#include <gtest/gtest.h>

#include <GeographicLib/LocalCartesian.hpp>
#include <cmath>
#include <map>

#include "terrain/MeshBuilder.h"
#include "terrain/TileGrid.h"
#include "tests/support/TileFixture.h"

using namespace terrain;
using testsupport::TempDir;

namespace {

// A landscape with relief in both directions, so that rows and columns are told apart.
double hills(double gx, double gy) { return 1500 + 400 * std::sin(gx / 37.0) + 300 * std::cos(gy / 23.0); }

constexpr float kMx = 37.7323f, kMy = 37.7323f;

struct Recorder : LoadingStatusDelegate {
  std::vector<std::pair<std::string, float>> reports;
  void heightMapLoadingStatus(const std::string& stage, float percent) override {
    reports.emplace_back(stage, percent);
  }
};

struct Vertex {
  float x, y, z, u, v, n1, n2;
};

Vertex vertexAt(const std::vector<float>& a, int n) {
  const float* p = &a[static_cast<size_t>(n) * kVertexFloats];
  return {p[0], p[1], p[2], p[3], p[4], p[5], p[6]};
}

// Pixel (row, column) a vertex was made from, recovered from its texture coordinates (three colour
// pixels a height pixel; the blocks' textures are not assigned here, so no offset).
std::pair<int, int> pixelOf(const HeightMap&, const Vertex& v) {
  return {static_cast<int>(std::lround(v.v * 2048 / 3)), static_cast<int>(std::lround(v.u * 2048 / 3))};
}

// Where GeographicLib puts the pixel's point at its height, seen from the observer's start position
// in east, up, south (straight lines of sight: no refraction).
std::array<double, 3> truePlace(const HeightMap& map, int row, int column) {
  const GeographicLib::LocalCartesian frame(map.myLatitude, map.myLongitude, 0, GeographicLib::Geocentric::WGS84());
  const double latitude = 47.85 - (row + map.yOffset) / static_cast<double>(map.stepHeight);
  const double longitude = 5.9 + (column + map.xOffset) / static_cast<double>(map.stepWidth);
  double east, north, up;
  frame.Forward(latitude, longitude, map.h(column, row) * 5000.0, east, north, up);
  return {east, up, -north};
}

void expectAtTruePlace(const HeightMap& map, const Vertex& v, int row, int column) {
  const auto p = truePlace(map, row, column);
  EXPECT_NEAR(v.x, p[0], 0.02) << row << "," << column;
  EXPECT_NEAR(v.y, p[1], 0.02) << row << "," << column;
  EXPECT_NEAR(v.z, p[2], 0.02) << row << "," << column;
}

class MeshBuilderTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::Resources::resetSearchPath(); }

  std::unique_ptr<HeightMap> load(float lat, float lon, int texCount = 9) {
    testsupport::writeTerrainAround(dir.path(), lat, lon, 9, hills);
    HeightMapSettings s;
    s.neighboorsImagesNumber = 9;
    s.useLight = false;
    s.texCount = texCount;
    s.texSize = 2048;
    s.refraction = refraction;
    auto map = std::make_unique<HeightMap>(9, s);
    map->setDelegate(&recorder);
    map->computeHeightMap(lat, lon, neighbourTiles(lookForIndex(lat, lon), 9));
    map->computeNormalMap();
    return map;
  }

  TempDir dir;
  Recorder recorder;
  double refraction = 0;
};

}  // namespace

TEST_F(MeshBuilderTest, SizesEveryBlockAndReportsTheStage) {
  auto map = load(46.5f, 7.5f);
  MeshBuilder builder(*map);
  recorder.reports.clear();
  builder.getVertexSizeWithPixelMeterX(kMx, kMy);
  ASSERT_EQ(map->arrayMeshSize.size(), 9u);
  for (int capacity : map->arrayMeshSize) EXPECT_EQ(capacity, 216 * 218);
  EXPECT_EQ(builder.nbrePixel(), 9 * 216 * 218);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_EQ(recorder.reports[0].first, "Generate 3D points");
  EXPECT_FLOAT_EQ(recorder.reports[0].second, 0.6f);
}

TEST_F(MeshBuilderTest, BlockZeroStartsAtTheNorthWestPixelWithRowsZeroAndOne) {
  auto map = load(46.5f, 7.5f);
  MeshBuilder builder(*map);
  builder.getVertexSizeWithPixelMeterX(kMx, kMy);
  auto vertices = builder.getVertexArray(0);
  ASSERT_EQ(builder.currentVertexMeshSize(), 216 * 218);
  ASSERT_EQ(vertices.size(), static_cast<size_t>(216 * 218 * kVertexFloats));

  Vertex first = vertexAt(vertices, 0);
  expectAtTruePlace(*map, first, 0, 0);
  EXPECT_FLOAT_EQ(first.u, 0.0f);
  EXPECT_FLOAT_EQ(first.v, 0.0f);
  // Zero-filled normal block (no light): both components −1.
  EXPECT_FLOAT_EQ(first.n1, -1.0f);
  EXPECT_FLOAT_EQ(first.n2, -1.0f);

  // Column c of the first row pair: upper vertex 2c (row 0), lower 2c + 1 (row 1).
  for (int c : {0, 1, 100, 215}) {
    EXPECT_EQ(pixelOf(*map, vertexAt(vertices, 2 * c)), std::make_pair(0, c));
    EXPECT_EQ(pixelOf(*map, vertexAt(vertices, 2 * c + 1)), std::make_pair(1, c));
    Vertex lower = vertexAt(vertices, 2 * c + 1);
    expectAtTruePlace(*map, lower, 1, c);
    EXPECT_FLOAT_EQ(lower.u, 3.0f * c / 2048.0f);
    EXPECT_FLOAT_EQ(lower.v, 3.0f / 2048.0f);
  }
}

TEST_F(MeshBuilderTest, BlocksCoverTheirRowsAndColumnsAndNeighboursShareTheirEdges) {
  auto map = load(46.5f, 7.5f);
  MeshBuilder builder(*map);
  builder.getVertexSizeWithPixelMeterX(kMx, kMy);

  // Pixel → vertex of every block, to compare what neighbours hold.
  std::vector<std::map<std::pair<int, int>, Vertex>> blocks(9);
  struct Extent {
    int block, top, bottom, left, right;
  };
  // Block rows: the first starts at row 0, an inner one one row above its tile, the last ends two
  // rows before the block's end; columns: one column past the tile, the last two columns short.
  const Extent expected[] = {{0, 0, 215, 0, 215},
                             {4, 215, 432, 215, 430},
                             {5, 215, 432, 430, 643},
                             {7, 431, 646, 215, 430},
                             {8, 431, 646, 430, 643}};
  for (int b = 0; b < 9; ++b) {
    auto vertices = builder.getVertexArray(b);
    builder.getIndexArray(b);
    for (int n = 0; n < builder.writtenVertexCount(); ++n) {
      Vertex v = vertexAt(vertices, n);
      blocks[b][pixelOf(*map, v)] = v;
    }
  }
  for (const auto& e : expected) {
    const auto& pixels = blocks[e.block];
    EXPECT_EQ(pixels.begin()->first, std::make_pair(e.top, e.left)) << "block " << e.block;
    EXPECT_EQ(pixels.rbegin()->first, std::make_pair(e.bottom, e.right)) << "block " << e.block;
    EXPECT_EQ(pixels.size(), static_cast<size_t>((e.bottom - e.top + 1) * (e.right - e.left + 1)))
        << "block " << e.block;
  }
  // Blocks 4 and 5 meet at column 430, blocks 1 and 4 at row 215: both hold them identically.
  for (int row = 215; row <= 432; ++row) {
    auto a = blocks[4].at({row, 430}), b = blocks[5].at({row, 430});
    EXPECT_EQ(std::make_tuple(a.x, a.y, a.z), std::make_tuple(b.x, b.y, b.z)) << row;
  }
  for (int column = 215; column <= 430; ++column) {
    auto a = blocks[1].at({215, column}), b = blocks[4].at({215, column});
    EXPECT_EQ(std::make_tuple(a.x, a.y, a.z), std::make_tuple(b.x, b.y, b.z)) << column;
  }
}

TEST_F(MeshBuilderTest, TrianglesJoinRowPairsWithOneTurningSense) {
  auto map = load(46.5f, 7.5f);
  MeshBuilder builder(*map);
  builder.getVertexSizeWithPixelMeterX(kMx, kMy);
  auto vertices = builder.getVertexArray(4);
  auto indices = builder.getIndexArray(4);
  const int columns = 216, pairs = 109;
  ASSERT_EQ(builder.writtenVertexCount(), pairs * 2 * columns);
  ASSERT_EQ(builder.currentIndexMeshSize(), (2 * pairs - 1) * (columns - 1) * 6);
  ASSERT_EQ(indices.size(), static_cast<size_t>(builder.currentIndexMeshSize()));

  // The first pair's own triangles, then the second pair is joined to the first.
  const uint32_t D = 2 * columns;
  EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 6), (std::vector<uint32_t>{0, 1, 3, 0, 3, 2}));
  const size_t join = static_cast<size_t>(columns - 1) * 6;
  EXPECT_EQ(std::vector<uint32_t>(indices.begin() + join, indices.begin() + join + 6),
            (std::vector<uint32_t>{1, D, D + 2, 1, D + 2, 3}));

  // Every triangle refers to written vertices and turns the same way in the x–z plane.
  int positive = 0, negative = 0;
  for (size_t t = 0; t < indices.size(); t += 3) {
    ASSERT_LT(indices[t + 2], static_cast<uint32_t>(builder.writtenVertexCount()));
    Vertex a = vertexAt(vertices, indices[t]), b = vertexAt(vertices, indices[t + 1]),
           c = vertexAt(vertices, indices[t + 2]);
    float cross = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
    (cross > 0 ? positive : negative)++;
  }
  EXPECT_TRUE(positive == 0 || negative == 0) << positive << " / " << negative;

  // The index list is handed over once.
  EXPECT_TRUE(builder.getIndexArray(4).empty());
  EXPECT_EQ(builder.currentIndexMeshSize(), 0);
}

TEST_F(MeshBuilderTest, BoundsAndUnusedEntriesOfAnEdgeBlock) {
  auto map = load(46.5f, 7.5f);
  MeshBuilder builder(*map);
  builder.getVertexSizeWithPixelMeterX(kMx, kMy);
  auto vertices = builder.getVertexArray(8);
  const int written = builder.writtenVertexCount();
  ASSERT_EQ(written, 216 * 214);  // two rows and two columns short of the capacity
  ASSERT_EQ(builder.currentVertexMeshSize(), 216 * 218);

  Vertex first = vertexAt(vertices, 0), last = vertexAt(vertices, written - 1);
  const MeshBounds& bounds = map->meshFrustumArray[8];
  EXPECT_FLOAT_EQ(bounds.centre[0], (first.x + last.x) / 2);
  EXPECT_FLOAT_EQ(bounds.centre[1], (first.y + last.y) / 2);
  EXPECT_FLOAT_EQ(bounds.centre[2], (first.z + last.z) / 2);
  EXPECT_FLOAT_EQ(bounds.radius, 0.5f * std::hypot(last.x - first.x, last.z - first.z));
  EXPECT_EQ(bounds.textureIndex, -1);

  // Entries past the written ones repeat the last vertex: a height scan sees only terrain.
  for (int n = written; n < builder.currentVertexMeshSize(); n += 97) {
    Vertex v = vertexAt(vertices, n);
    EXPECT_EQ(std::make_tuple(v.x, v.y, v.z, v.u, v.v), std::make_tuple(last.x, last.y, last.z, last.u, last.v));
  }
}

TEST_F(MeshBuilderTest, BlockEndingOnTheSouthernGridEdgeStopsThreeRowsEarlier) {
  // Observer in the southernmost tile row: the block row below is outside the grid, and the middle
  // blocks would end on global row 6048.
  auto map = load(45.83f, 7.5f);
  ASSERT_FLOAT_EQ(map->yOffset, 216.0f * 26);
  MeshBuilder builder(*map);
  builder.getVertexSizeWithPixelMeterX(kMx, kMy);
  auto vertices = builder.getVertexArray(4);
  const int written = builder.writtenVertexCount();
  EXPECT_EQ(written, 107 * 2 * 216);
  EXPECT_EQ(pixelOf(*map, vertexAt(vertices, written - 1)), std::make_pair(428, 430));
  // The block above is not affected.
  builder.getIndexArray(4);
  builder.getVertexArray(1);
  EXPECT_EQ(builder.writtenVertexCount(), 108 * 2 * 216);
}

// Seen through the air, a point stands higher than its true place by the bend of the line of sight:
// k s² / 2R, with R the earth's radius (6.37–6.39 Mm in any direction here).
TEST_F(MeshBuilderTest, RefractionRaisesVerticesByTheBendOfTheLineOfSight) {
  refraction = 0.13;
  auto map = load(46.5f, 7.5f);
  MeshBuilder builder(*map);
  builder.getVertexSizeWithPixelMeterX(kMx, kMy);
  auto vertices = builder.getVertexArray(0);
  const Vertex corner = vertexAt(vertices, 0);
  const auto p = truePlace(*map, 0, 0);
  const double s2 = p[0] * p[0] + p[2] * p[2];
  ASSERT_GT(s2, 1e4 * 1e4);
  EXPECT_NEAR(corner.x, p[0], 0.02);
  EXPECT_NEAR(corner.z, p[2], 0.02);
  EXPECT_GT(corner.y - p[1], 0.13 * s2 / (2 * 6.39e6));
  EXPECT_LT(corner.y - p[1], 0.13 * s2 / (2 * 6.37e6));
}

TEST_F(MeshBuilderTest, NormalComponentsComeFromTheFirstTwoBytes) {
  auto map = load(46.5f, 7.5f);
  for (size_t p = 0; p < map->npixels.size(); p += 4) {
    map->npixels[p] = 255;
    map->npixels[p + 1] = 51;
    map->npixels[p + 2] = 9;
  }
  MeshBuilder builder(*map);
  builder.getVertexSizeWithPixelMeterX(kMx, kMy);
  auto vertices = builder.getVertexArray(2);
  Vertex v = vertexAt(vertices, 17);
  EXPECT_FLOAT_EQ(v.n1, 1.0f);
  EXPECT_FLOAT_EQ(v.n2, 51 / 255.0f * 2 - 1);
}

TEST(MeshTextureOffsets, OffsetsOfTheTwoSplits) {
  struct Case {
    int w, texCount, side;
    float j, k;
  };
  const Case cases[] = {
      {0, 4, 7, 0, 0},
      {1, 4, 7, -12 * 215.f, 0},
      {2, 4, 7, 0, -12 * 216.f},
      {3, 4, 7, -12 * 215.f, -12 * 216.f},
      {-1, 4, 7, 0, 0},
      {0, 9, 7, 0, 0},
      {4, 9, 7, -9 * 215.f, -9 * 216.f},
      {8, 9, 7, -18 * 215.f, -18 * 216.f},
      {5, 9, 7, -18 * 215.f, -9 * 216.f},
      {9, 9, 7, 0, 0},
      {-1, 9, 7, 0, 0},
      {4, 9, 3, -3 * 215.f, -3 * 216.f},
      {3, 4, 3, -6 * 215.f, -6 * 216.f},
  };
  for (const auto& c : cases) {
    float j = 1, k = 1;
    MeshBuilder::textureOffsets(c.w, c.texCount, c.side, 215, 216, j, k);
    EXPECT_FLOAT_EQ(j, c.j) << c.w << " of " << c.texCount << " side " << c.side;
    EXPECT_FLOAT_EQ(k, c.k) << c.w << " of " << c.texCount << " side " << c.side;
  }
  // With 49 tiles and 9 textures, tile column 3 is the first of texture 4: u starts at 0 there.
  float j = 0, k = 0;
  MeshBuilder::textureOffsets(4, 9, 7, 215, 216, j, k);
  EXPECT_FLOAT_EQ(3.0f * 3 * 215 + j, 0.0f);
  EXPECT_FLOAT_EQ(3.0f * 3 * 216 + k, 0.0f);
}

TEST_F(MeshBuilderTest, TextureCoordinatesStartAtTheOriginOfTheBlocksTexture) {
  // 3 × 3 tiles split in 2 × 2 textures: texture 3 holds only the south-east tile.
  auto map = load(46.5f, 7.5f, 4);
  map->meshFrustumArray[8].textureIndex = 3;
  MeshBuilder builder(*map);
  builder.getVertexSizeWithPixelMeterX(kMx, kMy);
  auto vertices = builder.getVertexArray(8);
  // Vertex 1 is pixel (432, 430), the block's own first row and column.
  Vertex v = vertexAt(vertices, 1);
  expectAtTruePlace(*map, v, 432, 430);
  EXPECT_FLOAT_EQ(v.u, 0.0f);
  EXPECT_FLOAT_EQ(v.v, 0.0f);
}
