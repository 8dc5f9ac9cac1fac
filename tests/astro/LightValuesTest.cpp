#include <gtest/gtest.h>

#include <cmath>

#include "astro/LightValues.h"

namespace {

TEST(LightValues, FromTheSunElevation) {
  struct Row {
    float elevation;
    float vertical, luminosity, sunset, starAlpha;
  } rows[] = {
      {-3.6f, 0.48f, 0.2f, 1.0f, 1.2f},  // the sunset peak
      {-10.0f, 0.4444f, 0.1f, 0.1f, 1.5556f}, {10.0f, 0.5556f, 0.85f, 0.1f, 0.4444f}, {0.0f, 0.5f, 0.4f, 0.612f, 1.0f},
      {30.0f, 0.6667f, 0.85f, 0.1f, 0.0f},    {-20.0f, 0.3889f, 0.1f, 0.1f, 2.0f},    {18.0f, 0.6f, 0.85f, 0.1f, 0.0f},
      {-18.0f, 0.4f, 0.1f, 0.1f, 2.0f},       {8.1f, 0.545f, 0.85f, 0.1f, 0.55f},  // luminosity reaches its cap
      {-5.4f, 0.47f, 0.1f, 0.1f, 1.3f},                                            // and its floor
  };
  for (const auto& r : rows) {
    auto v = astro::computeLightValues(r.elevation, 180, 12, 10000);
    EXPECT_NEAR(v.sunVerticalAngle, r.vertical, 1e-3) << r.elevation;
    EXPECT_NEAR(v.luminosity, r.luminosity, 1e-3) << r.elevation;
    EXPECT_NEAR(v.skyLuminosity, r.luminosity + 0.1f, 1e-3) << r.elevation;
    EXPECT_NEAR(v.sunsetIntensity, r.sunset, 3e-3) << r.elevation;
    EXPECT_NEAR(v.star_alpha, r.starAlpha, 1e-3) << r.elevation;
    EXPECT_FLOAT_EQ(v.lightSpecular, 1.0f);
  }
}

TEST(LightValues, SunsetTintChangesAfterNoon) {
  auto morning = astro::computeLightValues(5, 100, 12, 10000);
  auto afternoon = astro::computeLightValues(5, 260, 13, 10000);
  EXPECT_FLOAT_EQ(morning.sunSetColorX, 1.5f);
  EXPECT_FLOAT_EQ(morning.sunSetColorY, 1.2f);
  EXPECT_FLOAT_EQ(morning.sunSetColorZ, 0.78f);
  EXPECT_FLOAT_EQ(afternoon.sunSetColorX, 1.5f);
  EXPECT_FLOAT_EQ(afternoon.sunSetColorY, 0.79f);
  EXPECT_FLOAT_EQ(afternoon.sunSetColorZ, 0.52f);
}

TEST(LightValues, SunPositionOnTheSkySphere) {
  struct Row {
    float elevation, azimuth, x, y, z;
  } rows[] = {
      {0, 180, 0, 0, 1000},   // south: +z
      {0, 90, 1000, 0, 0},    // east: +x
      {0, 270, -1000, 0, 0},  // west
      {0, 0, 0, 0, -1000},    // north: −z
      {90, 123, 0, 1000, 0},  // zenith
      {30, 180, 0, 500, 866.03f},
  };
  for (const auto& r : rows) {
    auto v = astro::computeLightValues(r.elevation, r.azimuth, 10, 1000);
    EXPECT_NEAR(v.lightX, r.x, 0.05) << r.azimuth;
    EXPECT_NEAR(v.lightY, r.y, 0.05) << r.azimuth;
    EXPECT_NEAR(v.lightZ, r.z, 0.05) << r.azimuth;
  }
}

}  // namespace
