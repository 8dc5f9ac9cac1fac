// The relief's shadows on a generated ridge: a ridge running north-south 500 m above flat ground
// at 1000 m, its flanks falling over 1000 m to each side. From a point 2 km east of the crest the
// horizon towards the west stands at atan(500 / 2000) = 14.0°; the grid's cells of 50 m round the
// crest off by a quarter cell (the mean over the cell next to it stands 487.5 m up, 2025 m away:
// 13.5°), and the march's coarser steps out there place the crest within ±100 m (±0.7°); the lit
// share passes from 0 to 1 over the sun's diameter plus the margin (1.5°) around the horizon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "terrain/ReliefShadow.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

float ridgeHeight(float x) { return 1000 + 500 * std::max(0.0f, 1.0f - std::fabs(x) / 1000); }

// Vertices every 25 m over the square of 8 km around the origin (four to a cell).
terrain::ReliefShadow ridgeField() {
  terrain::ReliefShadow field(5000, 50);
  std::vector<float> vertices;
  for (float z = -3987.5f; z < 4000; z += 25)
    for (float x = -3987.5f; x < 4000; x += 25) vertices.insert(vertices.end(), {x, ridgeHeight(x), z});
  field.addVertices(vertices.data(), static_cast<int>(vertices.size() / 3), 3);
  return field;
}

// The unit direction towards the sun at `elevation` degrees, from the west (azimuth 270) or the
// east (90). x is east, z south.
void sunFrom(double azimuthDegrees, double elevationDegrees, float out[3]) {
  const double a = azimuthDegrees * kDegree, e = elevationDegrees * kDegree;
  out[0] = static_cast<float>(std::sin(a) * std::cos(e));
  out[1] = static_cast<float>(std::sin(e));
  out[2] = static_cast<float>(-std::cos(a) * std::cos(e));
}

TEST(ReliefShadow, TheRidgeShadowsTheGroundAwayFromTheSunUpToItsHorizonWithASoftEdge) {
  terrain::ReliefShadow field = ridgeField();
  EXPECT_NEAR(field.heightAt(2012, 10), 1000, 1e-3);
  EXPECT_NEAR(field.heightAt(25, 10), 1487.5, 1e-3);
  struct Case {
    double azimuth, elevation;
    float x;  // metres east of the crest
    float lowest, highest;
  };
  const Case cases[] = {
      {270, 10, 2000, 0, 0},          // well under the horizon: dark
      {270, 14.0, 2000, 0.1f, 0.9f},  // on the horizon: within the soft edge
      {270, 16, 2000, 1, 1},          // above the horizon and its edge: lit
      {270, 60, 2000, 1, 1},          // noon: lit
      {270, 3, 3900, 0, 0},           // 3.9 km away the horizon is still 7.3°
      {270, 10, -2000, 1, 1},         // the side facing the sun
      {90, 10, 2000, 1, 1},           // the sun behind the point: nothing towards it
      {90, 10, -2000, 0, 0},          // and the ridge's shadow falls to the west
  };
  for (const Case& c : cases) {
    float sun[3];
    sunFrom(c.azimuth, c.elevation, sun);
    field.compute(sun);
    const float lit = field.litAt(c.x, 10);
    EXPECT_GE(lit, c.lowest) << c.azimuth << " " << c.elevation << " at " << c.x;
    EXPECT_LE(lit, c.highest) << c.azimuth << " " << c.elevation << " at " << c.x;
  }
}

TEST(ReliefShadow, TheShadowsLengthFollowsTheSunsElevation) {
  // The shadow of the crest (500 m over the ground) at elevation e ends atan-free where
  // 500 / tan(e) metres from it: 2836 m at 10°, 1374 m at 20° (the flank takes 1000 m of it).
  terrain::ReliefShadow field = ridgeField();
  for (double elevation : {10.0, 20.0}) {
    float sun[3];
    sunFrom(270, elevation, sun);
    field.compute(sun);
    const double end = 500 / std::tan(elevation * kDegree);
    EXPECT_LT(field.litAt(static_cast<float>(end - 300), 0), 0.05f) << elevation;
    EXPECT_GT(field.litAt(static_cast<float>(end + 300), 0), 0.95f) << elevation;
  }
}

TEST(ReliefShadow, GroundOutsideTheGridOrWithoutVerticesIsLitAndTheSunBelowTheLevelLightsNothing) {
  terrain::ReliefShadow field = ridgeField();
  float sun[3];
  sunFrom(270, 5, sun);
  field.compute(sun);
  EXPECT_TRUE(field.anyShadow());
  EXPECT_EQ(field.litAt(4500, 0), 1.0f);   // no vertex in the cell
  EXPECT_EQ(field.litAt(20000, 0), 1.0f);  // beyond the grid
  EXPECT_TRUE(std::isnan(field.heightAt(4500, 0)));
  sunFrom(270, -5, sun);
  field.compute(sun);
  EXPECT_LT(field.litAt(-3000, 0), 0.05f);  // flat ground, the sun 5° under its level
  sunFrom(270, 90, sun);
  field.compute(sun);
  EXPECT_FALSE(field.anyShadow());
}

TEST(ReliefShadow, ANarrowCrestFarAwayStillCastsItsShadow) {
  // A wall 600 m high and 100 m thick 15 km to the west over flat ground at sea level, seen from
  // ground level: 2.29° up (2.23° once the earth's curvature, less the refraction, lowers it by
  // 15 m). The march's steps are far wider than the wall out there.
  terrain::ReliefShadow field(20000, 50);
  std::vector<float> vertices;
  for (float z = -987.5f; z < 1000; z += 25)
    for (float x = -19987.5f; x < 2000; x += 25)
      vertices.insert(vertices.end(), {x, x > -15050 && x < -14950 ? 600.0f : 0.0f, z});
  field.addVertices(vertices.data(), static_cast<int>(vertices.size() / 3), 3);
  float sun[3];
  sunFrom(270, 1.2, sun);
  field.compute(sun);
  EXPECT_LT(field.litAt(0, 0), 0.05f);
  sunFrom(270, 3.5, sun);
  field.compute(sun);
  EXPECT_GT(field.litAt(0, 0), 0.95f);
}

}  // namespace
