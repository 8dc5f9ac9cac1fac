#include <gtest/gtest.h>

#include <GeographicLib/LocalCartesian.hpp>
#include <cmath>
#include <fstream>

#include "platform/RunLoop.h"
#include "terrain/HeightMap.h"
#include "tests/platform/HostileImages.h"
#include "tests/support/TileFixture.h"

using namespace terrain;
using testsupport::TempDir;

namespace {

// Height in metres rising 0.5 m per pixel eastward and 0.25 m per pixel southward.
double ramp(double gx, double gy) { return 500 + 0.5 * gx + 0.25 * gy; }

HeightMapSettings quietSettings(int tiles, bool planeGame = false) {
  HeightMapSettings s;
  s.neighboorsImagesNumber = tiles;
  s.planeGameMode = planeGame;
  return s;
}

struct Recorder : LoadingStatusDelegate {
  std::vector<std::pair<std::string, float>> reports;
  void heightMapLoadingStatus(const std::string& stage, float percent) override {
    reports.emplace_back(stage, percent);
  }
};

class HeightMapTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::writeTerrainAround(dir.path(), 46.5f, 7.5f, 9, ramp); }
  void TearDown() override { platform::Resources::resetSearchPath(); }

  std::unique_ptr<HeightMap> load(float lat, float lon, int tiles = 9, bool planeGame = false) {
    auto map = std::make_unique<HeightMap>(tiles, quietSettings(tiles, planeGame));
    map->setDelegate(&recorder);
    map->computeHeightMap(lat, lon, neighbourTiles(lookForIndex(lat, lon), tiles));
    return map;
  }

  TempDir dir;
  Recorder recorder;
};

}  // namespace

TEST_F(HeightMapTest, AssemblesTilesNorthWestFirstAndPlacesTheObserver) {
  auto map = load(46.5f, 7.5f);
  EXPECT_EQ(map->width, 3u * kTileWidth);
  EXPECT_EQ(map->height, 3u * kTileHeight);
  // The block starts at tile column 15 and at the northern edge of row 11.
  EXPECT_FLOAT_EQ(map->xOffset, 215.0f * 14);
  EXPECT_FLOAT_EQ(map->yOffset, 216.0f * (28 - 10 - 1));
  // Every pixel holds the ramp of its position in the whole grid (to the 16-bit quantum).
  for (auto [px, py] : {std::pair{0u, 0u}, {214u, 215u}, {215u, 216u}, {644u, 647u}, {300u, 10u}}) {
    double expected = ramp(map->xOffset + px, map->yOffset + py);
    EXPECT_NEAR(map->h(px, py) * 5000.0, expected, 0.08) << px << "," << py;
  }
  auto [x, y] = map->blockCoordinates(46.5f, 7.5f);
  EXPECT_FLOAT_EQ(map->myXCoord, x);
  EXPECT_FLOAT_EQ(map->myInitYCoord, y);
  EXPECT_NEAR(map->trueAltitude(), ramp(map->xOffset + x, map->yOffset + y), 0.1);
  EXPECT_FLOAT_EQ(map->myAltitude(), map->trueAltitude() + 5);
  ASSERT_FALSE(recorder.reports.empty());
  EXPECT_EQ(recorder.reports.front(), std::make_pair(std::string("Build elevations"), 0.1f));
}

TEST_F(HeightMapTest, FlightGameEyeIs25MetresAboveTheGround) {
  auto map = load(46.5f, 7.5f, 9, true);
  EXPECT_NEAR(map->myAltitude() - map->returnElevation(46.5f, 7.5f), 25.0f, 0.01f);
}

TEST_F(HeightMapTest, CoordinatesRoundTripAndWholeGrid) {
  auto map = load(46.5f, 7.5f);
  for (auto [lat, lon] : {std::pair{46.5f, 7.5f}, {46.45f, 7.42f}, {46.56f, 7.6f}}) {
    auto [x, y] = map->blockCoordinates(lat, lon);
    auto [lat2, lon2] = map->latLongOfBlock(x, y);
    EXPECT_NEAR(lat2, lat, 1e-5);
    EXPECT_NEAR(lon2, lon, 1e-5);
    const float* whole = map->returnFullHeightMapValue(lat, lon);
    EXPECT_NEAR(whole[0], x + map->xOffset, 1e-2);
    EXPECT_NEAR(whole[1], y + map->yOffset, 1e-2);
  }
  // Offsets on the earth from the observer, as GeographicLib's frame there has them (the metres
  // per pixel given serve only a field without frames).
  const float* offset = map->returnPixelValue(46.52f, 7.51f, 2, 3);
  const GeographicLib::LocalCartesian frame(46.5, 7.5, 0, GeographicLib::Geocentric::WGS84());
  double east, north, up;
  frame.Forward(46.52f, 7.51f, 0, east, north, up);
  EXPECT_NEAR(offset[0], east, 0.5);
  EXPECT_NEAR(offset[1], north, 0.5);
}

TEST_F(HeightMapTest, BilinearInterpolation) {
  auto map = load(46.5f, 7.5f);
  EXPECT_FLOAT_EQ(map->bilinearInterpolationHeightWithX(10, 20), map->h(10, 20));
  float mean = (map->h(1, 2) + map->h(2, 2) + map->h(1, 3) + map->h(2, 3)) / 4;
  EXPECT_NEAR(map->bilinearInterpolationHeightWithX(1.5f, 2.5f), mean, 1e-7);
  // Beyond the last row and column the border values extend.
  EXPECT_FLOAT_EQ(map->bilinearInterpolationHeightWithX(1e6f, 1e6f), map->h(map->width - 1, map->height - 1));
}

TEST_F(HeightMapTest, StepsWithin100PixelsOfTheBorderAreRefused) {
  auto map = load(46.5f, 7.5f);
  float dx = 99.0f - map->myXCoord + 0.5f;  // lands at x = 99.5: truncated to 99
  EXPECT_EQ(map->moveMyPositionOneStepLatLong(dx, 0)[0], -1.0f);
  float dx100 = 100.0f - map->myXCoord + 0.5f;
  const float* ok = map->moveMyPositionOneStepLatLong(dx100, 0);
  EXPECT_NE(ok[0], -1.0f);
  EXPECT_NEAR(ok[0], 46.5f, 0.01f);
  // The observer does not move until asked.
  float before = map->myXCoord;
  map->updateMovedPosition(3, 4);
  EXPECT_FLOAT_EQ(map->myXCoord, before + 3);
  map->resetToInitPosition();
  EXPECT_FLOAT_EQ(map->myXCoord, before);
  map->updatePositionWithLatitude(46.52f, 7.52f);
  EXPECT_FLOAT_EQ(map->myXCoord, map->blockCoordinates(46.52f, 7.52f).first);
}

TEST_F(HeightMapTest, SouthernmostRowTakesMissingTilesFromTheZeroTile) {
  // Row 1 of the grid: the three tiles south of it are the "0" tile (0 m here).
  float lat = 45.83f, lon = 7.5f;
  testsupport::writeTerrainAround(dir.path(), lat, lon, 9, ramp);
  auto map = load(lat, lon);
  EXPECT_EQ(map->height, 3u * kTileHeight);
  EXPECT_GE(map->myYCoord, kTileHeight);
  EXPECT_LT(map->myYCoord, 2 * kTileHeight);
  EXPECT_FLOAT_EQ(map->h(10, map->height - 1), 0.0f);  // bottom third from "0h"
  EXPECT_GT(map->h(10, 10), 0.0f);
}

TEST_F(HeightMapTest, AnObserverOnTheSouthOrEastEdgeStandsOnTheEdgeSamples) {
  // The grid's last sample row lies at 45.8° + 2.05°/6048 (pixel row 6047) and its last column at
  // 10.5° − 4.6°/9460 (pixel column 9459); the edges themselves are one pixel further, where the
  // missing tiles beyond read 0 m. Between the last samples and the edge the ground is the edge
  // sample's (the ramp there), so the eye stands above the terrain drawn, not hundreds of metres
  // below it. (A gentler ramp than the fixture's, to stay under the tiles' 5000 m at the east edge.)
  auto gentle = [](double gx, double gy) { return 500 + 0.3 * gx + 0.1 * gy; };
  struct Case {
    float lat, lon;
    double gx, gy;  // the grid pixel whose height the observer takes (a row or column clamped)
  } cases[] = {
      {45.8f, 7.5f, (7.5 - 5.9) * 9460 / 4.6, 6047},                        // on the south edge
      {45.8f + 0.5f * 2.05f / 6048, 7.5f, (7.5 - 5.9) * 9460 / 4.6, 6047},  // half a pixel inside it
      {46.5f, 10.5f, 9459, (47.85 - 46.5) * 6048 / 2.05},                   // on the east edge
  };
  for (const auto& c : cases) {
    testsupport::writeTerrainAround(dir.path(), c.lat, c.lon, 9, gentle);
    auto map = load(c.lat, c.lon);
    EXPECT_NEAR(map->trueAltitude(), gentle(c.gx, c.gy), 0.2) << c.lat << " " << c.lon;
    EXPECT_NEAR(map->returnElevation(c.lat, c.lon), gentle(c.gx, c.gy), 0.2) << c.lat << " " << c.lon;
  }
}

TEST_F(HeightMapTest, PngTilesArePreferredAndJpegStillLoads) {
  // A JPEG set (no PNG) of a flat 1000 m terrain still loads, within JPEG's loss on the low byte.
  TempDir jpegDir;
  std::vector<uint8_t> rgb(kTileWidth * kTileHeight * 3, 0);
  unsigned v = static_cast<unsigned>(std::lround(1000.0 / 5000 * 65535));
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i + 1] = static_cast<uint8_t>(v >> 8);
    rgb[i + 2] = static_cast<uint8_t>(v & 0xFF);
  }
  auto centre = lookForIndex(46.5f, 7.5f);
  for (auto [x, y] : neighbourTiles(centre, 9))
    platform::writeJpeg(jpegDir.path() / (std::to_string(x + (y - 1) * 44) + "h.jpg"), rgb.data(), kTileWidth,
                        kTileHeight, 3, 100);
  platform::writeJpeg(jpegDir.path() / "0h.jpg", rgb.data(), kTileWidth, kTileHeight, 3, 100);
  platform::Resources::setSearchPath({jpegDir.path()});
  EXPECT_EQ(HeightMap::tileFileName({16, 10}, "h"), "412h.jpg");
  auto map = load(46.5f, 7.5f);
  EXPECT_NEAR(map->returnElevation(46.5f, 7.5f), 1000.0f, 20.0f);

  platform::Resources::setSearchPath({dir.path()});
  EXPECT_EQ(HeightMap::tileFileName({16, 10}, "h"), "412h.png");
}

TEST_F(HeightMapTest, NormalBlockIsZeroWithoutLightAndReleasedAfterwards) {
  auto settings = quietSettings(9);
  settings.useLight = false;
  HeightMap map(9, settings);
  map.computeHeightMap(46.5f, 7.5f, neighbourTiles(lookForIndex(46.5f, 7.5f), 9));
  map.computeNormalMap();
  EXPECT_EQ(map.npixels.size(), static_cast<size_t>(map.width) * map.height * 4);
  EXPECT_TRUE(std::all_of(map.npixels.begin(), map.npixels.end(), [](uint8_t b) { return b == 0; }));
  map.releaseHeightMapImages();
  EXPECT_TRUE(map.npixels.empty());
  EXPECT_EQ(map.hpixels.size(), static_cast<size_t>(map.width) * map.height);
}

// ---- tiles of the wrong size -----------------------------------------------------------------

// The "0" tile gives the block its size. One whose header declares another size than the grid's
// 215 × 216 leaves the field empty with an error naming it, before anything is allocated from it:
// a width of 2^31 asked for terabytes, one of 0x55555556 wrapped three tiles' width to 2 pixels.
TEST(HeightMapTiles, AZeroTileOfAnotherSizeIsAnErrorNamingTheFile) {
  struct Case {
    const char* what;
    std::string png;
  };
  const std::vector<uint8_t> small(8 * 8 * 3, 0);
  TempDir source;
  ASSERT_TRUE(platform::writePng(source.path() / "small.png", small.data(), 8, 8, 3));
  const Case cases[] = {
      {"width 2^31", hostile::pngDeclaring(0x80000000u, kTileHeight)},
      {"width 0x55555556", hostile::pngDeclaring(0x55555556u, kTileHeight)},
      {"height 0x55555556", hostile::pngDeclaring(kTileWidth, 0x55555556u)},
      {"a whole 8 x 8 image", *platform::readFile(source.path() / "small.png")},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::ofstream(dir.path() / "0h.png", std::ios::binary) << c.png;
    platform::Resources::setSearchPath({dir.path()});
    HeightMap map(9, quietSettings(9));
    ASSERT_TRUE(map.error()) << c.what;
    EXPECT_NE(map.error()->message.find((dir.path() / "0h.png").string()), std::string::npos)
        << c.what << ": " << map.error()->message;
    EXPECT_TRUE(map.hpixels.empty()) << c.what;
    platform::Resources::resetSearchPath();
  }
}

// A tile of the block in another size is refused whole (read as sea level, as a missing one),
// not read in part.
TEST_F(HeightMapTest, ATileOfAnotherSizeIsReadAsSeaLevel) {
  const auto tiles = neighbourTiles(lookForIndex(46.5f, 7.5f), 9);
  const auto [column, row] = tiles[4];  // the centre tile
  std::vector<uint8_t> high(100 * 100 * 3, 0xFF);
  ASSERT_TRUE(
      platform::writePng(dir.path() / (tileImageBaseName({column, row}, "h") + ".png"), high.data(), 100, 100, 3));
  auto map = load(46.5f, 7.5f);
  // The centre tile starts at (215, 216) in the block; the ramp elsewhere is untouched.
  EXPECT_EQ(map->h(kTileWidth + 10, kTileHeight + 10), 0.0f);
  EXPECT_EQ(map->h(kTileWidth + 150, kTileHeight + 150), 0.0f);
  EXPECT_NEAR(map->h(10, 10) * 5000.0, ramp(map->xOffset + 10, map->yOffset + 10), 0.08);
}
