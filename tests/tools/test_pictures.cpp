#include <gtest/gtest.h>

#include <cmath>

#include "pictures.h"

using namespace pd;

namespace {
// The viewer's choice of picture for an age of the moon.
int viewerIndex(double age) {
  double q = std::clamp(age / 29.53, 0.0, 1.0) + 0.5;
  if (q > 1) q -= 1;
  return static_cast<int>(99 * q);
}
double meanAlpha(const Image& img) {
  double s = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) s += img.at(x, y)[3];
  return s / (img.width * img.height * 255.0);
}
}  // namespace

TEST(MoonPictures, EachPictureShowsAnAgeTheViewerMapsToIt) {
  for (int i = 0; i < 100; ++i) EXPECT_EQ(viewerIndex(moonAgeForIndex(i)), i) << i;
}

TEST(MoonPictures, LitAreaFollowsThePhase) {
  Image albedo(72, 36, 1, 200);
  Image fresh = moonPicture(albedo, moonAgeForIndex(49), 64);
  Image quarter = moonPicture(albedo, moonAgeForIndex(74), 64);
  Image full = moonPicture(albedo, moonAgeForIndex(99), 64);
  double disc = M_PI * 0.49 * 0.49;  // share of the square the disc covers
  EXPECT_LT(meanAlpha(fresh), 0.02);
  EXPECT_NEAR(meanAlpha(quarter) / disc, 0.5, 0.1);
  EXPECT_GT(meanAlpha(full) / disc, 0.9);
  EXPECT_EQ(full.at(0, 0)[3], 0);  // transparent outside the disc
  // waxing: the right-hand side is the lit one
  EXPECT_GT(quarter.at(48, 32)[3], 200);
  EXPECT_EQ(quarter.at(16, 32)[3], 0);
}

TEST(SkyPictures, SkyGetsDeeperTowardsTheZenithAndSpriteIsSoft) {
  Image side = skyFace("1", 32), top = skyFace("t", 32);
  const std::uint8_t* horizon = side.at(16, 17);
  const std::uint8_t* upper = side.at(16, 1);
  EXPECT_GT(horizon[0], upper[0]);  // paler at the horizon
  EXPECT_LT(top.at(16, 16)[0], upper[0]);
  Image s = starSprite(32);
  EXPECT_GT(s.at(16, 16)[3], 240);
  EXPECT_EQ(s.at(0, 0)[3], 0);
}
