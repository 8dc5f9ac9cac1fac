// The far field made from the tiles: its heights where the tiles have them, its cache, and its mesh
// on the curved earth around the loaded block.
#include <gtest/gtest.h>

#include <GeographicLib/LocalCartesian.hpp>
#include <cmath>
#include <future>

#include "terrain/FarField.h"
#include "terrain/MeshBuilder.h"
#include "terrain/MeshLevels.h"
#include "terrain/TileGrid.h"
#include "tests/support/TileFixture.h"

namespace {

using namespace terrain;

// Heights that tell every pixel of the grid apart.
double relief(double gx, double gy) { return 800 + 0.25 * gx + 0.1 * gy + 300 * std::sin(gx / 50.0); }

class FarFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The nine tiles round the observer and, apart from them, one tile 40 km east.
    testsupport::writeTerrainAround(dir.path(), kLat, kLon, 9, relief);
    const auto centre = lookForIndex(kLat, kLon);
    testsupport::writeHeightTile(dir.path(), centre.x + 5, centre.y, relief);
    HeightMapSettings s;
    s.neighboorsImagesNumber = 9;
    s.useLight = false;
    map = std::make_unique<HeightMap>(9, s);
    map->computeHeightMap(kLat, kLon, neighbourTiles(centre, 9));
    farTile = {centre.x + 5, centre.y};
  }
  void TearDown() override { platform::Resources::resetSearchPath(); }

  static constexpr float kLat = 46.5f, kLon = 7.5f;
  testsupport::TempDir dir;
  std::unique_ptr<HeightMap> map;
  std::pair<int, int> farTile;
};

TEST_F(FarFieldTest, HeightsAreTheTilesPixelsEveryFourPixels) {
  auto far = makeFarField(*map, true);
  const FarFieldHeights& h = far->heights;
  ASSERT_EQ(h.step(), 4);
  EXPECT_EQ(h.columns(), 9460 / 4 + 1);
  EXPECT_EQ(h.rows(), 6048 / 4 + 1);
  // In the far tile, in the loaded block, and where no tile exists (sea level).
  const int farLeft = (farTile.first - 1) * kTileWidth, farTop = (kRows - farTile.second) * kTileHeight;
  const int blockX = static_cast<int>(map->xOffset) + 300, blockY = static_cast<int>(map->yOffset) + 200;
  for (auto [x, y] : {std::pair{farLeft + 8, farTop + 12}, {farLeft + 101, farTop + 4}, {blockX, blockY}}) {
    const int px = x / 4 * 4, py = y / 4 * 4;
    EXPECT_NEAR(h.sample(px / 4, py / 4), relief(px, py), 0.1) << px << "," << py;
    EXPECT_NEAR(h.at(px + 2, py), (relief(px, py) + relief(px + 4, py)) / 2, 0.2);
  }
  EXPECT_EQ(h.sample(10, 10), 0.0f);
  // The colours: the tiles' at an eighth, the plain meadow where there is no tile.
  EXPECT_EQ(far->colourWidth, 44 * 81);
  EXPECT_EQ(far->colourHeight, 28 * 81);
  EXPECT_EQ(far->colour.size(), static_cast<size_t>(far->colourWidth) * far->colourHeight * 3);
}

TEST_F(FarFieldTest, TheCacheKeepsWhatTheTilesGave) {
  const auto folder = dir.path() / "cache";
  auto made = loadFarField(*map, true, "stamp1", folder);
  ASSERT_TRUE(made);
  ASSERT_TRUE(std::filesystem::exists(folder / "farfield-stamp1-summer.bin"));
  // Without the far tile the next load still has its heights: they come from the cache.
  std::filesystem::remove(dir.path() / (std::to_string(farTile.first + (farTile.second - 1) * 44) + "h.png"));
  auto cached = loadFarField(*map, true, "stamp1", folder);
  ASSERT_TRUE(cached);
  for (int r = 0; r < made->heights.rows(); r += 97)
    for (int c = 0; c < made->heights.columns(); c += 89)
      ASSERT_EQ(cached->heights.sample(c, r), made->heights.sample(c, r)) << c << "," << r;
  EXPECT_EQ(cached->colour, made->colour);
  // Another data set is made again, from the tiles there are now: none beyond the loaded block,
  // so nothing further to see.
  EXPECT_FALSE(loadFarField(*map, true, "stamp2", folder));
  EXPECT_FALSE(std::filesystem::exists(folder / "farfield-stamp2-summer.bin"));
}

TEST_F(FarFieldTest, MeshBlocksStandOnTheCurvedEarthAroundTheLoadedBlock) {
  auto far = makeFarField(*map, true);
  const auto blocks = buildFarFieldMesh(far->heights, *map);
  ASSERT_FALSE(blocks.empty());
  const GeographicLib::LocalCartesian frame(map->myLatitude, map->myLongitude, 0, GeographicLib::Geocentric::WGS84());
  const double k = map->startFrame().refraction();
  size_t vertices = 0;
  for (const auto& b : blocks) {
    ASSERT_EQ(b.vertices.size() % kVertexFloats, 0u);
    const size_t n = b.vertices.size() / kVertexFloats;
    vertices += n;
    EXPECT_EQ(b.bounds.textureIndex, kFarFieldTextureIndex);
    for (uint32_t i : b.levels.indices) ASSERT_LT(i, n);
    // Some vertices of each block: where GeographicLib has the point (the texture coordinates give
    // the grid pixel), raised by refraction's k s² / 2R.
    for (size_t v = 0; v < n; v += 1013) {
      const float* p = &b.vertices[v * kVertexFloats];
      const double gx = p[3] * 9460.0, gy = p[4] * 6048.0;
      const double lat = 47.85 - gy * 2.05 / 6048, lon = 5.9 + gx * 4.6 / 9460;
      double east, north, up;
      frame.Forward(lat, lon, far->heights.at(gx, gy), east, north, up);
      const double s2 = east * east + north * north;
      EXPECT_NEAR(p[0], east, 0.5);
      EXPECT_NEAR(p[2], -north, 0.5);
      EXPECT_NEAR(p[1], up + k * s2 / (2 * 6.381e6), 0.5 + 0.003 * k * s2 / (2 * 6.381e6));
      EXPECT_LE(p[5] * p[5] + p[6] * p[6], 1.0f);
    }
  }
  // The grid's 1183 × 757 mesh points, less the blocks wholly under the loaded one (a 3 × 3 tile
  // block covers no whole far block), so about all of them (blocks share their edges).
  EXPECT_GT(vertices, 1183u * 757);
}

// Every block comes with its levels of detail over an even grid, the southern and eastern edge
// blocks too (a last row pulled in to the grid's last pixel left the whole southern row of blocks
// without levels, drawn at full detail): the grid that its texture coordinates span, and level 0 of
// its chunks is its whole mesh, two triangles a cell.
TEST_F(FarFieldTest, EveryMeshBlockHasLevelsOfDetailOverItsEvenGrid) {
  auto far = makeFarField(*map, true);
  const auto blocks = buildFarFieldMesh(far->heights, *map);
  ASSERT_FALSE(blocks.empty());
  float southernmost = 0;
  for (const auto& b : blocks) {
    const int n = static_cast<int>(b.vertices.size() / kVertexFloats);
    const MeshGrid grid = findMeshGrid(b.vertices.data(), n, kVertexFloats, kTextureColumnOffset, kTextureRowOffset);
    ASSERT_TRUE(grid.valid()) << "block at " << b.vertices[3] << ", " << b.vertices[4];
    EXPECT_EQ(grid.rows * grid.columns, n);
    for (int v = 0; v < n; ++v)
      southernmost = std::max(southernmost, b.vertices[static_cast<size_t>(v) * kVertexFloats + 4]);
    ASSERT_FALSE(b.levels.empty());
    long wholeTriangles = 0;
    bool coarser = false;
    for (const MeshChunk& chunk : b.levels.chunks) {
      wholeTriangles += chunk.count[0] / 3;
      coarser = coarser || chunk.first[kLevelCount - 1] != chunk.first[0];
    }
    EXPECT_EQ(wholeTriangles, 2L * (grid.rows - 1) * (grid.columns - 1));
    EXPECT_TRUE(coarser);
  }
  // The mesh reaches the grid's southern edge: 756 mesh steps of 8 pixels are its 6048 rows.
  EXPECT_FLOAT_EQ(southernmost, 1.0f);
}

// What a panorama takes of the far field, made on a thread of its own: the heights and, with the
// mesh, the blocks and the colours, each what the separate steps give; without tiles beyond the
// loaded block, nothing. Attached, the height field has the heights.
TEST_F(FarFieldTest, APreparedFarFieldHoldsWhatTheStepsGiveMadeOnAThreadOfItsOwn) {
  const auto folder = dir.path() / "cache";
  const auto made = loadFarField(*map, true, "stamp1", folder);
  ASSERT_TRUE(made);
  const auto mesh = buildFarFieldMesh(made->heights, *map);
  map->startPlacement();
  for (bool withMesh : {true, false}) {
    std::future<PreparedFarField> prepared =
        std::async(std::launch::async, [&] { return prepareFarField(*map, true, "stamp1", folder, withMesh); });
    const PreparedFarField far = prepared.get();
    ASSERT_TRUE(far.heights) << withMesh;
    ASSERT_EQ(far.heights->rows(), made->heights.rows());
    for (int r = 0; r < made->heights.rows(); r += 53)
      for (int c = 0; c < made->heights.columns(); c += 61)
        ASSERT_EQ(far.heights->sample(c, r), made->heights.sample(c, r)) << c << "," << r;
    if (!withMesh) {
      EXPECT_TRUE(far.blocks.empty());
      EXPECT_TRUE(far.colour.empty());
      continue;
    }
    EXPECT_EQ(far.colour, made->colour);
    EXPECT_EQ(far.colourWidth, made->colourWidth);
    EXPECT_EQ(far.colourHeight, made->colourHeight);
    ASSERT_EQ(far.blocks.size(), mesh.size());
    for (size_t b = 0; b < mesh.size(); ++b) {
      EXPECT_EQ(far.blocks[b].vertices, mesh[b].vertices) << b;
      EXPECT_EQ(far.blocks[b].levels.indices, mesh[b].levels.indices) << b;
    }
  }
  EXPECT_FALSE(map->farField());
  EXPECT_TRUE(attachFarField(*map, true));
  EXPECT_TRUE(map->farField());
  // Another data set without a tile beyond the loaded block: nothing further to see.
  std::filesystem::remove(dir.path() / (std::to_string(farTile.first + (farTile.second - 1) * 44) + "h.png"));
  EXPECT_FALSE(prepareFarField(*map, true, "stamp2", folder, true).heights);
}

}  // namespace
