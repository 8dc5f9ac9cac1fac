#include <gtest/gtest.h>

#include "pickers/MapPicker.h"

using pickers::MapGeometry;

TEST(MapPicker, CornersOfAMapWithoutBorderAreTheAreasCorners) {
  const MapGeometry g{1000, 500, 1, true, 0};
  struct Case {
    float x, y;
    double latitude, longitude;
  } cases[] = {
      {0, 0, 47.85, 5.9},
      {1000, 500, 45.8, 10.5},
      {500, 250, 46.825, 8.2},
      {0, 500, 45.8, 5.9},
  };
  for (const auto& c : cases) {
    auto [lat, lon] = g.positionAt(c.x, c.y);
    EXPECT_NEAR(lat, c.latitude, 1e-5) << c.x << "," << c.y;
    EXPECT_NEAR(lon, c.longitude, 1e-5) << c.x << "," << c.y;
  }
}

TEST(MapPicker, TheBorderIsOutsideTheImageAndZoomScalesTheContent) {
  // A 2:1 map in a 1280 × 720 view fills the height: 1440 × 720 does not fit, so it fills the
  // width instead, with 40-point borders above and below.
  const auto wide = MapGeometry::fit(1280, 720, 2000, 1000);
  EXPECT_FALSE(wide.matchHeight);
  EXPECT_FLOAT_EQ(wide.borderOffset, 40);
  EXPECT_NEAR(wide.positionAt(0, 40).first, 47.85, 1e-5);
  EXPECT_NEAR(wide.positionAt(0, 680).first, 45.8, 1e-5);
  // A map narrower than the view fills the height: borders left and right.
  auto g = MapGeometry::fit(1280, 720, 1120, 720);
  EXPECT_TRUE(g.matchHeight);
  EXPECT_FLOAT_EQ(g.borderOffset, 80);
  EXPECT_NEAR(g.positionAt(80, 0).second, 5.9, 1e-5);
  EXPECT_NEAR(g.positionAt(1200, 0).second, 10.5, 1e-5);
  EXPECT_LT(g.positionAt(40, 0).second, 5.9);  // on the border: outside the area
  // Zoomed twice, the content is twice as large: the same place lies twice as far.
  g.mapScale = 2;
  auto [lat, lon] = g.positionAt(2 * 640, 2 * 360);
  EXPECT_NEAR(lat, 46.825, 1e-5);
  EXPECT_NEAR(lon, 8.2, 1e-5);
  auto [x, y] = g.contentPointOf(46.0207, 7.7491);
  auto back = g.positionAt(x, y);
  EXPECT_NEAR(back.first, 46.0207, 1e-5);
  EXPECT_NEAR(back.second, 7.7491, 1e-5);
  EXPECT_EQ(pickers::centreText(46.0207, 7.7491), "46.021\u00b0 - 7.749\u00b0");
}
