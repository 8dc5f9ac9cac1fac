#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "grid.h"
#include "image_io.h"

using namespace pd;

TEST(TileGrid, TileNumbersFollowTheViewersBoundaries) {
  struct Case {
    double lat, lon;
    int tile;
  } cases[] = {
      {46.5, 7.5, 412},                      // column 16, row 10
      {45.81, 5.91, 1},                      // south-west corner tile
      {47.84, 10.49, 1232},                  // north-east corner tile
      {45.79, 7.5, 0},                       // south of the grid
      {46.5, 10.6, 0},                       // east of the grid
      {46.5, 5.9f + 15 * 0.10454545f, 412},  // on a stored column boundary: the tile east of it
  };
  for (const auto& c : cases) EXPECT_EQ(tileNumber(c.lat, c.lon), c.tile) << c.lat << " " << c.lon;
}

TEST(TileGrid, PixelRectangleOfATileMatchesItsCoordinates) {
  // Tile 412 (column 16, row 10): its north-west pixel maps back into the tile.
  int x = tileLeft(16), y = tileTop(10);
  EXPECT_EQ(x, 15 * 215);
  EXPECT_EQ(y, 18 * 216);
  EXPECT_EQ(tileNumber(gridLat(y + 0.5), gridLon(x + 0.5)), 412);
  EXPECT_EQ(tileNumber(gridLat(y + 215.5), gridLon(x + 214.5)), 412);
}

TEST(HeightTiles, PngKeepsTheEncodedHeightExactly) {
  const double metres[] = {0.0, 191.7, 1234.5, 4634.0, 4999.9};
  Image img(5, 1, 3);
  for (int i = 0; i < 5; ++i) {
    std::uint16_t e = encodeHeight(metres[i]);
    img.at(i, 0)[0] = 0;
    img.at(i, 0)[1] = static_cast<std::uint8_t>(e >> 8);
    img.at(i, 0)[2] = static_cast<std::uint8_t>(e & 0xFF);
  }
  auto path = (std::filesystem::temp_directory_path() / "pd_height_test.png").string();
  ASSERT_TRUE(writePng(path, img));
  Image back;
  ASSERT_TRUE(readPng(path, back));
  ASSERT_EQ(back.channels, 3);
  for (int i = 0; i < 5; ++i) {
    const std::uint8_t* p = back.at(i, 0);
    EXPECT_NEAR(decodeHeight(p[1], p[2]), metres[i], 5000.0 / 65535 / 2 + 1e-9);
  }
  std::remove(path.c_str());
}

TEST(HeightTiles, EncodingClampsToTheStoredRange) {
  EXPECT_EQ(encodeHeight(-20), 0);
  EXPECT_EQ(encodeHeight(6000), 65535);
}
