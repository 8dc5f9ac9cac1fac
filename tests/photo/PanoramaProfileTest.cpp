// The panorama's skyline profile over a generated height field: flat 700 m ground with one
// flat-topped block 1000 m high standing 6 km north-east of the eye (tests/support/TileFixture.h).
// Its expected elevation is the plain angle atan(rise / distance) over the block's near edge,
// less the earth's drop over that distance (d² / 2R, 2.8 m at 6 km: 0.03°), and elsewhere the
// ground lies just below the horizontal.
#include <gtest/gtest.h>

#include <cmath>

#include "photo/PanoramaProfile.h"
#include "terrain/HeightMap.h"
#include "terrain/TileGrid.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLat = 46.5, kLon = 7.5;

double gridX(double lon) {
  return (lon - terrain::kMinLongitude) / terrain::kMapWidth * terrain::kColumns * terrain::kTileWidth;
}
double gridY(double lat) {
  return (terrain::kMaxLatitude - lat) / terrain::kMapHeight * terrain::kRows * terrain::kTileHeight;
}

TEST(PanoramaProfile, ABlockStandsAtItsAzimuthAndAngle) {
  testsupport::TempDir dir;
  // The block's centre: 6 km at 45° (metres east and north to degrees at this latitude).
  const double east = 6000 / std::sqrt(2.0), north = east;
  const double lat = kLat + north / 111195.0, lon = kLon + east / (111195.0 * std::cos(kLat * kPi / 180));
  const double bx = gridX(lon), by = gridY(lat);
  const auto centre = testsupport::writeTerrainAround(dir.path(), kLat, kLon, 9, [=](double x, double y) {
    return std::fabs(x - bx) < 8 && std::fabs(y - by) < 8 ? 1700.0 : 700.0;
  });
  terrain::HeightMapSettings settings;
  settings.neighboorsImagesNumber = 9;
  terrain::HeightMap map(9, settings);
  map.computeHeightMap(static_cast<float>(kLat), static_cast<float>(kLon), terrain::neighbourTiles(centre, 9));
  const double eye = 705;
  const auto profile = photo::skylineProfile(map, eye, 2);
  ASSERT_EQ(profile.samples(), photo::kProfileSamples);

  // The highest sample and where it lies.
  int best = 0;
  for (int i = 0; i < profile.samples(); ++i)
    if (profile.sample(i)[photo::kLayers - 1] > profile.sample(best)[photo::kLayers - 1]) best = i;
  EXPECT_NEAR(best * profile.step() * 180 / kPi, 45, 0.5);
  // The near edge is about 8 pixels (of some 20 m) short of the centre: between 5.6 and 6 km.
  const double top = profile.sample(best)[photo::kLayers - 1] * 180 / kPi;
  const double drop = 6000.0 * 6000.0 / (2 * 6.371e6);
  EXPECT_GT(top, std::atan((1000 - 5 - drop) / 6000) * 180 / kPi - 0.05);
  EXPECT_LT(top, std::atan((1000 - 5) / 5600.0) * 180 / kPi + 0.05);
  // Within 20 km: the block is in the near layers too.
  EXPECT_NEAR(profile.sample(best)[0] * 180 / kPi, top, 1e-6);
  // Away from the block: the flat ground, 5 m below the eye, a little below the horizontal.
  const double west = profile.elevation(270 * kPi / 180) * 180 / kPi;
  EXPECT_LT(west, 0);
  EXPECT_GT(west, -0.5);
}

}  // namespace
