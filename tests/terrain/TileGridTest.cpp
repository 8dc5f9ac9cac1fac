#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "terrain/Distance.h"
#include "terrain/TileGrid.h"

using namespace terrain;

TEST(TileGrid, ObserverTileOfKnownPositions) {
  struct Case {
    float lat, lon;
    int x, y, k;
  } cases[] = {
      {46.5f, 7.5f, 16, 10, 412},        {45.8f, 5.9f, 1, 1, 1},  // the south-west corner belongs to the first tile
      {47.84f, 10.49f, 44, 28, 1232},                             // north-east tile
      {45.79f, 7.0f, 11, 0, 11 - 44},                             // south of the grid: row 0
      {46.5f, 5.89f, 0, 10, 0 + 9 * 44},
  };
  for (const auto& c : cases) {
    auto index = lookForIndex(c.lat, c.lon);
    EXPECT_EQ(index.x, c.x) << c.lat << " " << c.lon;
    EXPECT_EQ(index.y, c.y) << c.lat << " " << c.lon;
    EXPECT_EQ(index.number(), c.k);
  }
}

TEST(TileGrid, LongitudeOnAStoredBoundaryBelongsToTheTileEastOfIt) {
  float boundary = 5.9f + 15 * 0.10454545f;  // start of column 16
  EXPECT_EQ(lookForIndex(46.5f, boundary).x, 16);
  EXPECT_EQ(lookForIndex(46.5f, std::nextafter(boundary, 0.0f)).x, 15);
  float rowBoundary = 45.8f + 9 * (2.05f / 28.0f);  // start of row 10
  EXPECT_EQ(lookForIndex(rowBoundary, 7.5f).y, 10);
}

TEST(TileGrid, BlockOrderIsColumnsThenRowsAndMissingTilesOutsideTheGrid) {
  auto tiles = neighbourTiles({16, 10}, 9);
  ASSERT_EQ(tiles.size(), 9u);
  EXPECT_EQ(tiles[0], std::make_pair(15, 9));
  EXPECT_EQ(tiles[1], std::make_pair(15, 10));
  EXPECT_EQ(tiles[3], std::make_pair(16, 9));
  EXPECT_EQ(tiles[4], std::make_pair(16, 10));  // the centre is entry N/2
  EXPECT_EQ(tiles[8], std::make_pair(17, 11));

  // Southernmost row: the three tiles of row 0 are missing.
  auto south = neighbourTiles({16, 1}, 9);
  int missing = 0;
  for (auto t : south) missing += t == std::make_pair(-1, -1);
  EXPECT_EQ(missing, 3);
  EXPECT_EQ(south[0], std::make_pair(-1, -1));
  EXPECT_EQ(south[1], std::make_pair(15, 1));
}

TEST(TileGrid, CoveredAreaHoldsItsEdgesAndNothingBeyond) {
  // The rectangle 45.8–47.85 N, 5.9–10.5 E, written out here apart from the grid's constants.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double lat, lon;
    bool inside;
  } cases[] = {
      {46.5, 7.5, true},     {45.8, 5.9, true},      {47.85, 10.5, true},  // centre, both corners
      {45.8, 10.5, true},    {47.85, 5.9, true},                           // the other corners
      {45.7999, 7.5, false}, {47.8501, 7.5, false},                        // just south, just north
      {46.5, 5.8999, false}, {46.5, 10.5001, false},                       // just west, just east
      {nan, 7.5, false},     {46.5, nan, false},     {inf, 7.5, false},   {46.5, -inf, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isInsideCoveredArea(c.lat, c.lon), c.inside) << c.lat << " " << c.lon;
}

TEST(TileGrid, TileFileNames) {
  EXPECT_EQ(tileImageBaseName({16, 10}, "h"), "412h");
  EXPECT_EQ(tileImageBaseName({-1, -1}, "wc"), "0wc");
}

TEST(Distance, HaversineAndGridMetresPerPixel) {
  EXPECT_NEAR(gridMetresPerPixelX(), 37.7323f, 0.01f);
  EXPECT_NEAR(gridMetresPerPixelY(), 37.7323f, 0.05f);
  EXPECT_FLOAT_EQ(findDistFrom2Points(46.5f, 7.5f, 46.5f, 7.5f), 0.0f);
  // One degree of latitude on the sphere of radius 6378137 m.
  EXPECT_NEAR(findDistFrom2Points(46.0f, 7.0f, 47.0f, 7.0f), 111319.5f, 2.0f);
}
