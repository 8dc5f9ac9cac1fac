#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "grid.h"
#include "terrain.h"
#include "terrain_stage.h"

using namespace pd;

namespace {
// A point of the grid given in pixels.
HeightPoint at(double x, double y, double elevation, bool summit) {
  return {gridLat(y), gridLon(x), elevation, summit};
}
Field slopeField(int w, int h) {
  Field f(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.at(x, y) = static_cast<float>(1000 + 3 * x + 2 * y);
  return f;
}
}  // namespace

TEST(SurveyHeights, CoarseGroundIsFittedToSurveyedPointsBothWays) {
  Field h = slopeField(160, 160);
  std::vector<HeightPoint> pts = {at(40.3, 50.7, 1700, true), at(110.5, 60.2, 1100, false), at(80, 120, 1500, true)};
  int raised = 0, adjusted = 0;
  applyPointConstraints(h, pts, nullptr, nullptr, 8, &raised, &adjusted);
  for (const auto& p : pts) EXPECT_NEAR(h.bilinear(gridX(p.lon), gridY(p.lat)), p.elevation, 1.0);
  EXPECT_EQ(adjusted, 3);
  EXPECT_EQ(raised, 0);
  // far from every point the ground is untouched
  EXPECT_FLOAT_EQ(h.at(0, 0), 1000);
  EXPECT_FLOAT_EQ(h.at(159, 0), 1000 + 3 * 159);
}

TEST(SurveyHeights, MeasuredGroundIsOnlyRaisedAtSummits) {
  Field h = slopeField(160, 160);
  Field measured(160, 160, 1.0f);
  const Field before = h;
  double x = 60.4, y = 70.6;
  double ground = before.bilinear(x, y);
  struct Case {
    HeightPoint p;
    double expected;
  } cases[] = {
      {at(x, y, ground + 125, true), ground + 125},  // a summit the measurement cut: raised
      {at(x, y, ground - 80, true), ground},         // a summit below the measurement: left
      {at(x, y, ground + 60, false), ground},        // a pass: measured ground stays
  };
  for (const auto& c : cases) {
    h = before;
    int raised = 0;
    applyPointConstraints(h, {c.p}, &measured, nullptr, 8, &raised, nullptr);
    EXPECT_NEAR(h.bilinear(x, y), c.expected, 1.0);
    EXPECT_EQ(raised, c.expected > ground + 1 ? 1 : 0);
  }
}

TEST(SurveyHeights, LakesAreNotTouchedByNearbySummits) {
  Field h = slopeField(100, 100);
  std::vector<std::uint8_t> water(100 * 100, 0);
  std::vector<size_t> cells;
  for (int y = 40; y < 60; ++y)
    for (int x = 20; x < 45; ++x) cells.push_back(static_cast<size_t>(y) * 100 + x);
  flattenLake(h, water, cells, 1150);
  for (size_t i : cells) EXPECT_FLOAT_EQ(h.v[i], 1150);
  // the shore is above the water all round
  for (int x = 18; x < 47; ++x) {
    EXPECT_GE(h.at(x, 38), 1151);
    EXPECT_GE(h.at(x, 61), 1151);
  }
  applyPointConstraints(h, {at(50, 50, 1600, true)}, nullptr, &water, 8, nullptr, nullptr);
  for (size_t i : cells) EXPECT_FLOAT_EQ(h.v[i], 1150);
  EXPECT_NEAR(h.bilinear(50, 50), 1600, 1.0);
}

TEST(SurveyHeights, SummitsOnMeasuredGroundMoveOntoTheMeasuredTop) {
  Field h(80, 80, 2000);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) h.at(x, y) = static_cast<float>(3000 - 8 * std::hypot(x - 50, y - 30));
  Field measured(80, 80, 1.0f);
  struct Case {
    double x, y, elevation;
    bool moves;
  } cases[] = {
      {44, 36, 3020, true},   // 8.5 px off a 3000 m top surveyed at 3020: moved onto it
      {44, 36, 3300, false},  // the top is 300 m too low: another mountain
      {20, 70, 3000, false},  // no top within reach
  };
  for (const auto& c : cases) {
    std::vector<HeightPoint> pts = {at(c.x, c.y, c.elevation, true)};
    EXPECT_EQ(snapSummits(pts, h, measured, 12, nullptr), c.moves ? 1 : 0);
    if (c.moves) {
      EXPECT_NEAR(gridX(pts[0].lon), 50, 1e-6);
      EXPECT_NEAR(gridY(pts[0].lat), 30, 1e-6);
    }
  }
}

TEST(RaceCorridors, ARidgeAcrossTheFlightLineIsCutBelowIt) {
  // A valley at 1000 m crossed by a 600 m high ridge between two orbs.
  Field h(200, 60, 1000);
  for (int y = 0; y < 60; ++y)
    for (int x = 95; x < 105; ++x) h.at(x, y) = 1600;
  Track track = {{gridLon(5), gridLat(30)}, {gridLon(20), gridLat(30)}, {gridLon(180), gridLat(30)}};
  int samples = 0;
  int lowered = openTrackCorridors(h, {track}, nullptr, &samples);
  EXPECT_GT(samples, 0);
  EXPECT_GT(lowered, 0);
  EXPECT_LE(h.at(100, 30), 1000 + 50 - 25 + 0.01);  // orbs fly 50 m up, 25 m clearance
  EXPECT_FLOAT_EQ(h.at(100, 0), 1600);              // the ridge away from the corridor stays
  EXPECT_FLOAT_EQ(h.at(60, 30), 1000);              // the valley floor is not dug
}

TEST(ReliefDetail, NoiseIsDeterministicAndZeroAtLatticePoints) {
  EXPECT_DOUBLE_EQ(gradientNoise(3.25, 7.5, 9), gradientNoise(3.25, 7.5, 9));
  EXPECT_NE(gradientNoise(3.25, 7.5, 9), gradientNoise(3.25, 7.5, 10));
  EXPECT_DOUBLE_EQ(gradientNoise(4, -2, 9), 0.0);
  double lo = 0, hi = 0;
  for (int i = 0; i < 2000; ++i) {
    double v = gradientNoise(i * 0.37, i * 0.21, 3);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, -0.3);
  EXPECT_GT(hi, 0.3);
  EXPECT_GE(lo, -1.5);
  EXPECT_LE(hi, 1.5);
}

TEST(Feathering, WeightRisesSmoothlyFromTheSourceEdge) {
  EXPECT_FLOAT_EQ(featherWeight(0, 20), 0);
  EXPECT_FLOAT_EQ(featherWeight(20, 20), 1);
  EXPECT_FLOAT_EQ(featherWeight(10, 20), 0.5f);
  EXPECT_LT(featherWeight(2, 20), 0.05f);
}

TEST(Normals, FlatGroundPointsUpAndSlopesTiltAway) {
  Field flat(5, 5, 700);
  double nx, ny, nz;
  surfaceNormal(flat, 2, 2, nx, ny, nz);
  EXPECT_DOUBLE_EQ(ny, 1.0);
  Field east(5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      east.at(x, y) = static_cast<float>(x * kMetresPerPixel);  // rises to the east at 45 degrees
  surfaceNormal(east, 2, 2, nx, ny, nz);
  EXPECT_NEAR(nx, -std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(ny, std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(nz, 0, 1e-9);
}

TEST(MeasuredLakes, OnlyLargeFlatsInsideMeasuredGroundBecomeWater) {
  // Gently sloping measured ground below the flats (neighbours differ by 0.5 m) with three flat
  // squares: a large one inside, a small one inside, and a large one running into coarse ground.
  struct Patch {
    int x0, y0, side;
    float level;
    bool water;
  };
  const Patch patches[] = {{10, 10, 20, 400, true}, {60, 10, 10, 300, false}, {10, 80, 20, 200, false}};
  TerrainResult res;
  res.height = Field(120, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) res.height.at(x, y) = 100 + 0.5f * static_cast<float>(x + y);
  res.realWeight = Field(120, 120, 1.0f);
  res.water.assign(120 * 120, 0);
  for (int y = 95; y < 120; ++y)
    for (int x = 0; x < 120; ++x) res.realWeight.at(x, y) = 0.5f;
  for (const auto& p : patches)
    for (int y = p.y0; y < p.y0 + p.side; ++y)
      for (int x = p.x0; x < p.x0 + p.side; ++x) res.height.at(x, y) = p.level;
  markMeasuredFlatLakes(res);
  EXPECT_EQ(res.measuredFlatLakes, 1);
  for (const auto& p : patches) {
    SCOPED_TRACE(p.level);
    EXPECT_EQ(res.water[static_cast<size_t>(p.y0 + p.side / 2) * 120 + p.x0 + p.side / 2], p.water ? 1 : 0);
  }
  // The shore of the lake stands at least 1 m above its level.
  for (int x = 8; x < 32; ++x) EXPECT_GE(res.height.at(x, 9), 401.0f) << x;
}

TEST(ReliefCalibration, GreyLevelsFollowTheOverlappingSourceAndExtendLinearly) {
  // Grey levels 100..200 over the field, each seen far more than 30 times; the finer source
  // says 100 + 20 m per level.
  const int w = 400, h = 404;
  Field grey(w, h);
  Layer finer;
  finer.height = Field(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int g = 100 + (y / 4) % 101;
      grey.at(x, y) = static_cast<float>(g);
      finer.height.at(x, y) = static_cast<float>(100 + 20 * g);
    }
  ReliefCalibration c = calibrateRelief(grey, {finer});
  EXPECT_EQ(c.levels, 101);
  struct Case {
    int grey;
    double metres;
  };
  for (const Case& k :
       {Case{0, 100}, Case{50, 1100}, Case{100, 2100}, Case{150, 3100}, Case{200, 4100}, Case{255, 5200}})
    EXPECT_NEAR(c.metres[static_cast<size_t>(k.grey)], k.metres, 1e-3) << k.grey;
  Field cells(2, 1);
  cells.at(0, 0) = 150.5f;
  cells.at(1, 0) = std::numeric_limits<float>::quiet_NaN();
  applyReliefCalibration(cells, c.metres);
  EXPECT_NEAR(cells.at(0, 0), 3110, 1e-2);
  EXPECT_TRUE(std::isnan(cells.at(1, 0)));

  ReliefCalibration none = calibrateRelief(grey, {});
  EXPECT_EQ(none.levels, 0);
  EXPECT_NEAR(none.metres[255], 8850, 1e-9);
}
