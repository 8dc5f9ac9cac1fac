#include <gtest/gtest.h>

#include <cmath>

#include "astro/StarVisibility.h"
#include "terrain/TerrainQueries.h"
#include "tests/astro/AstroFixture.h"

namespace {

// Observer in the middle of flat ground at 1000 m with a wall of 3000 m twenty pixels to the east:
// labels low in the east are hidden, the same elevations in the west and everything high are seen.
TEST(StarVisibilityArray, ReliefHidesLowLabelsBehindTheWall) {
  astrotest::ManagerScope scope;
  astrotest::ReliefField field(200, 200, [](unsigned x, unsigned) { return x == 120 ? 3000.0 : 1000.0; });
  field.map->myXCoord = field.map->myInitXCoord = 100;
  field.map->myYCoord = field.map->myInitYCoord = 100;
  field.map->setMyAltitude(1005);
  field.map->setNotVisibleAlpha(0.25f);
  terrain::TerrainQueries queries(*field.map);
  const float half = static_cast<float>(M_PI / 2), deg = static_cast<float>(M_PI / 180);
  struct Row {
    float elevation, azimuth, visibility;
  } rows[] = {
      {10, 90, 0.25f},                   // east, under the wall's top (atan(2000/754 m) ≈ 69°)
      {60, 80, 0.25f},  {75, 90, 0.8f},  // above it
      {10, 270, 0.8f},                   // west: open
      {10, 0, 0.8f},                     // north: open
      {-5, 270, 0.25f},                  // below the horizon: the ground
  };
  std::vector<float> vert, horiz;
  for (const auto& r : rows) {
    vert.push_back(r.elevation * deg + half);
    horiz.push_back(r.azimuth * deg);
  }
  std::vector<float> visibility(std::size(rows), -1);
  astro::findStarVisibilityArray(queries, vert.data(), horiz.data(), static_cast<int>(vert.size()), 37.7f, 37.7f,
                                 visibility.data());
  for (size_t i = 0; i < std::size(rows); ++i)
    EXPECT_FLOAT_EQ(visibility[i], rows[i].visibility) << rows[i].elevation << " / " << rows[i].azimuth;
}

}  // namespace
