#include <gtest/gtest.h>

#include <cmath>

#include "info/LineGraph.h"
#include "tests/support/TileFixture.h"

namespace {

bool isWhite(const platform::Image& image, int x, int y) {
  const uint8_t* p = image.pixel(x, y);
  return p[0] > 200 && p[1] > 200 && p[2] > 200;
}
// A white pixel within `radius` of (x, y).
bool whiteNear(const platform::Image& image, float x, float y, int radius = 2) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
      if (px >= 0 && py >= 0 && px < image.width && py < image.height && isWhite(image, px, py)) return true;
    }
  return false;
}
bool isTint(const uint8_t* p) { return p[0] > 200 && p[1] > 120 && p[1] < 200 && p[2] < 80; }

info::LineGraph threeValues() {
  info::LineGraph g;
  g.width = 400;
  g.height = 300;
  g.valuesY = {0, 10, 5};
  g.valuesX = {0, 50, 100};
  g.unitX = "m";
  g.unitY = "m";
  g.stepX = 10;
  return g;
}

TEST(LineGraph, CurveRunsThroughTheValuesWithTheMaximumAtTheTop) {
  const auto g = threeValues();
  const auto scale = info::graphScale(g);
  // Margin 60: zero on row 300 − 60, the maximum 10 below the top; (400 − 60 − 10)/3 per value.
  EXPECT_FLOAT_EQ(scale.dx, 110);
  EXPECT_FLOAT_EQ(scale.y(0), 240);
  EXPECT_FLOAT_EQ(scale.y(10), 10);
  EXPECT_FLOAT_EQ(scale.y(5), 125);
  const auto image = info::drawMoreInfoGraph(g);
  ASSERT_EQ(image.width, 400);
  ASSERT_EQ(image.height, 300);
  ASSERT_EQ(image.bytesPerPixel, 4);
  // The segments (60, 240) → (170, 10) → (280, 125): their ends and middles are white.
  for (auto [x, y] :
       std::initializer_list<std::pair<float, float>>{{60, 240}, {115, 125}, {170, 10}, {225, 67.5f}, {280, 125}})
    EXPECT_TRUE(whiteNear(image, x, y)) << x << "," << y;
  // The top band holds the curve only at the maximum.
  for (int x = 70; x < 390; ++x) {
    if (std::abs(x - 170) <= 3) continue;
    EXPECT_FALSE(isWhite(image, x, 10)) << x;
  }
  // No segment after the last value, nothing white in the empty plot.
  EXPECT_FALSE(whiteNear(image, 330, 125, 4));
  EXPECT_FALSE(whiteNear(image, 120, 200, 4));
}

TEST(LineGraph, MeanInTheTintColourOnlyWhenAsked) {
  auto g = threeValues();
  const auto countTint = [](const platform::Image& image) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) count += isTint(image.pixel(x, y));
    return count;
  };
  EXPECT_EQ(countTint(info::drawMoreInfoGraph(g)), 0);
  g.drawMean = true;
  const auto image = info::drawMoreInfoGraph(g);
  EXPECT_GT(countTint(image), 20);
  // The mean 5 lies on row 125: its label in the left margin and its line across the plot are tinted.
  int labelTint = 0, lineTint = 0;
  for (int y = 115; y <= 135; ++y)
    for (int x = 0; x < 60; ++x) labelTint += isTint(image.pixel(x, y));
  for (int x = 60; x < 390; ++x) lineTint += isTint(image.pixel(x, 125));
  EXPECT_GT(labelTint, 5);
  EXPECT_GT(lineTint, 50);
}

TEST(LineGraph, AFlatZeroCurveStaysOnTheZeroLine) {
  auto g = threeValues();
  g.valuesY = {0, 0, 0};
  const auto scale = info::graphScale(g);
  EXPECT_EQ(scale.k, 0);
  const auto image = info::drawMoreInfoGraph(g);
  EXPECT_TRUE(whiteNear(image, 170, 240));
  EXPECT_FALSE(whiteNear(image, 170, 10, 4));
}

TEST(LineGraph, WritesAPngAndReportsAnUnwritablePath) {
  testsupport::TempDir dir;
  const auto image = info::drawMoreInfoGraph(threeValues());
  const auto path = dir.path() / "graph.png";
  EXPECT_EQ(info::writeGraphPng(image, path), std::nullopt);
  const auto back = platform::decodeImageFile(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 400);
  EXPECT_EQ(back->height, 300);
  EXPECT_EQ(back->pixels, image.pixels);
  const auto error = info::writeGraphPng(image, dir.path() / "missing" / "graph.png");
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("missing/graph.png"), std::string::npos) << *error;
}

}  // namespace
