#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <functional>
#include <memory>

#include "terrain/Distance.h"
#include "terrain/TerrainQueries.h"
#include "tests/support/TileFixture.h"

namespace {

using terrain::HeightMap;
using terrain::TerrainQueries;

constexpr float kMetresPerPixel = 37.7323f;

// A height field of w × h pixels with a known height function in metres, placed somewhere in
// the middle of the grid so that latitudes and longitudes convert as in a real panorama.
class Field {
 public:
  Field(unsigned w, unsigned h, const std::function<double(unsigned, unsigned)>& metres) {
    testsupport::writeZeroTile(dir_.path());
    platform::Resources::setSearchPath({dir_.path()});
    terrain::HeightMapSettings settings;
    map = std::make_unique<HeightMap>(1, settings);
    platform::Resources::resetSearchPath();
    map->width = w;
    map->height = h;
    map->hpixels.assign(static_cast<size_t>(w) * h, 0.0f);
    for (unsigned y = 0; y < h; ++y)
      for (unsigned x = 0; x < w; ++x)
        map->hpixels[static_cast<size_t>(y) * w + x] = static_cast<float>(metres(x, y) / 5000.0);
    map->stepWidth = 215.0f * 44.0f / 4.6f;
    map->stepHeight = 216.0f * 28.0f / 2.05f;
    map->xOffset = 215.0f * 20;
    map->yOffset = 216.0f * 12;
  }

  void placeObserver(float x, float y, float eyeAltitude) {
    map->myXCoord = map->myInitXCoord = x;
    map->myYCoord = map->myInitYCoord = y;
    map->setMyAltitude(eyeAltitude);
    map->placeOnEarth();
  }

  // Position of a block point, nudged a little east so that the float round trip through
  // degrees cannot bring it back short of the intended pixel.
  std::pair<float, float> latLong(float x, float y) const { return map->latLongOfBlock(x + 0.05f, y); }

  std::unique_ptr<HeightMap> map;

 private:
  testsupport::TempDir dir_;
};

double flat(unsigned, unsigned) { return 1000; }

// True metres of one pixel east and one pixel south at a block pixel (GeographicLib's geodesics).
std::pair<double, double> truePixel(const Field& field, float x, float y) {
  const auto& g = GeographicLib::Geodesic::WGS84();
  const HeightMap& m = *field.map;
  auto lat = [&](double py) { return 47.85 - (py + m.yOffset) / static_cast<double>(m.stepHeight); };
  auto lon = [&](double px) { return 5.9 + (px + m.xOffset) / static_cast<double>(m.stepWidth); };
  double east, south;
  g.Inverse(lat(y), lon(x), lat(y), lon(x + 1), east);
  g.Inverse(lat(y), lon(x), lat(y + 1), lon(x), south);
  return {east, south};
}

// ---- great-circle distance ---------------------------------------------------------------------

TEST(FindDistFrom2Points, OneDegreeOfLatitudeOnTheSphereOfTheGrid) {
  // 6378137 m × π / 180.
  EXPECT_NEAR(terrain::findDistFrom2Points(46.0f, 8.0f, 47.0f, 8.0f), 111319.49f, 1.0f);
  EXPECT_EQ(terrain::findDistFrom2Points(46.5f, 7.5f, 46.5f, 7.5f), 0.0f);
  // Symmetric.
  EXPECT_FLOAT_EQ(terrain::findDistFrom2Points(46.1f, 6.2f, 47.3f, 9.9f),
                  terrain::findDistFrom2Points(47.3f, 9.9f, 46.1f, 6.2f));
}

// ---- place visibility --------------------------------------------------------------------------

// Flat ground at 1000 m with a wall of 2000 m along column 40. The eye is at 1600 m and the target
// 600 m above its ground, so the sight line is level at 1600 m: the sample half-way up the wall's
// flank (1500 m) passes and the first blocked sample is the one on column 40, at half-pixel step
// i = 59 from an observer on column 10. Moving the target moves L and so L − i.
TEST(ComputeVisibility, ToleranceNearTheTarget) {
  Field field(100, 100, [](unsigned x, unsigned) { return x == 40 ? 2000.0 : 1000.0; });
  field.placeObserver(10, 50, 1600);
  TerrainQueries queries(*field.map);
  struct Row {
    float targetX;
    int stepsBeforeTarget;  // L − i
    float expected;
  } rows[] = {
      {41.0f, 3, 0.9f},                      // 1 − 3/30
      {44.0f, 9, 0.7f},  {46.5f, 14, 0.6f},  // 1 − 14/30 ≈ 0.533 is raised to 0.6
      {47.0f, 15, 0.6f},                     // the last step that still counts as near the target
      {47.5f, 16, 0.0f},                     // hidden: notVisibleAlpha
      {80.0f, 81, 0.0f},
  };
  for (const auto& row : rows) {
    auto [lat, lon] = field.latLong(row.targetX, 50);
    EXPECT_NEAR(queries.computeVisibilityWithTargetLat(lat, lon, 0, 600), row.expected, 1e-5)
        << "target x " << row.targetX << ", L - i = " << row.stepsBeforeTarget;
  }
}

TEST(ComputeVisibility, HiddenPlaceTakesNotVisibleAlpha) {
  Field field(100, 100, [](unsigned x, unsigned) { return x == 40 ? 2000.0 : 1000.0; });
  field.placeObserver(10, 50, 1600);
  field.map->setNotVisibleAlpha(0.4f);
  TerrainQueries queries(*field.map);
  auto [lat, lon] = field.latLong(80, 50);
  EXPECT_FLOAT_EQ(queries.computeVisibilityWithTargetLat(lat, lon, 0, 600), 0.4f);
}

TEST(ComputeVisibility, OpenViewAndOwnPositionAreVisible) {
  Field field(100, 100, flat);
  field.placeObserver(10, 50, 1005);
  TerrainQueries queries(*field.map);
  auto [lat, lon] = field.latLong(80, 20);
  EXPECT_EQ(queries.computeVisibilityWithTargetLat(lat, lon, 0, 0), 1.0f);
  auto own = field.map->latLongOfBlock(10, 50);
  EXPECT_EQ(queries.computeVisibilityWithTargetLat(own.first, own.second, 0, 0), 1.0f);
  // A position that is not a number has no line of sight.
  EXPECT_EQ(queries.computeVisibilityWithTargetLat(std::nanf(""), lon, 0, 0), 0.0f);
}

TEST(ComputeVisibility, AddedHeightsLiftTheSightLineOverALowRidge) {
  // A 3 m bump between observer and target on flat ground: hidden from an eye at the ground's
  // height, visible from 5 m above the eye to 5 m above the target.
  Field field(100, 100, [](unsigned x, unsigned) { return x == 40 ? 1003.0 : 1000.0; });
  field.placeObserver(10, 50, 1000);
  TerrainQueries queries(*field.map);
  auto [lat, lon] = field.latLong(80, 50);
  EXPECT_EQ(queries.computeVisibilityWithTargetLat(lat, lon, 0, 0), 0.0f);
  EXPECT_EQ(queries.computeVisibilityWithTargetLat(lat, lon, 5, 5), 1.0f);
}

// ---- elevation profile -------------------------------------------------------------------------

TEST(ComputeElevationArray, SamplesInsideTheBlockAndLeavesTheRestUntouched) {
  Field field(50, 50, [](unsigned x, unsigned) { return 1000.0 + 10.0 * x; });
  field.placeObserver(45, 20, 0);
  TerrainQueries queries(*field.map);
  float out[6] = {-7, -7, -7, -7, -7, -7};
  queries.computeElevationArray(1, 0, 6, out);
  EXPECT_FLOAT_EQ(out[0], 1460);
  EXPECT_FLOAT_EQ(out[1], 1470);
  EXPECT_FLOAT_EQ(out[2], 1480);
  // x = 49 is the last column: outside 0 < x < width − 1, and so is everything after it.
  EXPECT_EQ(out[3], -7);
  EXPECT_EQ(out[5], -7);
}

// ---- line marches ------------------------------------------------------------------------------

TEST(ReturnDistance, HitsTheGroundOrReturnsMinusOne) {
  Field field(100, 100, flat);
  field.placeObserver(10, 50, 1005);
  TerrainQueries queries(*field.map);
  // The line sinks 1 m per step along x: 1005 − 6 = 999 < 1000 at the sixth step, six true pixels
  // away (a pixel of the grid is 37.0 m east and 37.7 m south at 46.95° N).
  const auto [east, south] = truePixel(field, 10, 50);
  EXPECT_NEAR(queries.returnDistance(1, 0, kMetresPerPixel, kMetresPerPixel, -1, 0), 6 * east, 0.05);
  // Along y (|dx| ≠ 1) the second rise applies.
  EXPECT_NEAR(queries.returnDistance(0, 1, kMetresPerPixel, kMetresPerPixel, 0, -1), 6 * south, 0.05);
  // A level line leaves the block without meeting the ground.
  EXPECT_EQ(queries.returnDistance(1, 0, kMetresPerPixel, kMetresPerPixel, 0, 0), -1.0f);
}

TEST(LineMarches, AStepOfZeroLengthEndsWithoutAHit) {
  // A level line above level ground would march forever in place.
  Field field(100, 100, flat);
  field.placeObserver(10, 50, 1005);
  TerrainQueries queries(*field.map);
  EXPECT_EQ(queries.returnDistance(0, 0, kMetresPerPixel, kMetresPerPixel, 0, 0), -1.0f);
  EXPECT_FLOAT_EQ(queries.computeStarVisibility(0, 0, 0, 0), 0.8f);
  EXPECT_EQ(queries.returnWalkingSpeed(0, 0, kMetresPerPixel, kMetresPerPixel, 0, 0), 0.0f);
  auto own = field.map->latLongOfBlock(10, 50);
  EXPECT_FLOAT_EQ(queries.returnLatLong(0, 0, 0, 0)[0], own.first);
}

TEST(ReturnDistance, ObserverOverTheSeaDoesNotMarch) {
  Field field(100, 100, [](unsigned, unsigned) { return 0.0; });
  field.placeObserver(10, 50, 5);
  TerrainQueries queries(*field.map);
  EXPECT_EQ(queries.returnDistance(1, 0, kMetresPerPixel, kMetresPerPixel, -100, -100), -1.0f);
}

TEST(ReturnLatLong, HitPointOrLastPointJustOutsideTheBlock) {
  Field field(100, 100, flat);
  field.placeObserver(10, 50, 1005);
  TerrainQueries queries(*field.map);
  const float* hit = queries.returnLatLong(1, 0, -1, 0);
  auto expected = field.map->latLongOfBlock(16, 50);
  EXPECT_FLOAT_EQ(hit[0], expected.first);
  EXPECT_FLOAT_EQ(hit[1], expected.second);
  EXPECT_EQ(hit, field.map->heightMapLatLong);

  const float* miss = queries.returnLatLong(-1, 0, 0, 0);
  auto outside = field.map->latLongOfBlock(0, 50);  // x = 0 fails 0 < x
  EXPECT_FLOAT_EQ(miss[0], outside.first);
  EXPECT_FLOAT_EQ(miss[1], outside.second);
}

TEST(ReturnDenivPosNegSlope, UniformRampGivesItsSlopeAtTheHitPoint) {
  // Rising 10 m per pixel eastwards; the line rises 8 m per step from 5 m above the ground, so it
  // meets the ground at the third step (x = 13) after an ascent of 20 m.
  Field field(100, 100, [](unsigned x, unsigned) { return 1000.0 + 10.0 * x; });
  field.placeObserver(10, 50, 1105);
  TerrainQueries queries(*field.map);
  const float* r = queries.returnDenivPosNegSlope(1, 0, 99.0f, kMetresPerPixel, 8, 0);
  EXPECT_NEAR(r[0], 20, 1e-3);
  EXPECT_EQ(r[1], 0);
  // 20 m between the two neighbours across two true pixels eastwards.
  EXPECT_NEAR(r[2], 100 * 20 / (2 * truePixel(field, 13, 50).first), 0.05);
}

TEST(ReturnDenivPosNegSlope, ValleyThenRiseCountsBothWays) {
  // Down 10 m per pixel to x = 20, then up again; a level line at 1105 m meets the far side at
  // x = 31 (1110 m). The last step's +10 m is not stored.
  Field field(100, 100, [](unsigned x, unsigned) { return 1000.0 + 10.0 * std::abs(static_cast<int>(x) - 20); });
  field.placeObserver(10, 50, 1105);
  TerrainQueries queries(*field.map);
  const float* r = queries.returnDenivPosNegSlope(1, 0, kMetresPerPixel, kMetresPerPixel, 0, 0);
  EXPECT_NEAR(r[0], 100, 2e-3);
  EXPECT_NEAR(r[1], -100, 2e-3);
  EXPECT_NEAR(r[2], 100 * 20 / (2 * truePixel(field, 31, 50).first), 0.05);
}

TEST(ReturnDenivPosNegSlope, NoHitKeepsSlopeZero) {
  Field field(100, 100, [](unsigned x, unsigned) { return 1000.0 + 1.0 * x; });
  field.placeObserver(10, 50, 3000);
  TerrainQueries queries(*field.map);
  const float* r = queries.returnDenivPosNegSlope(1, 0, kMetresPerPixel, kMetresPerPixel, 0, 0);
  // x = 10 … 98, or a hair short of 99: the true track's steps are not exactly one pixel.
  EXPECT_NEAR(r[0], 88.5, 0.51);
  EXPECT_EQ(r[1], 0);
  EXPECT_EQ(r[2], 0);
}

TEST(ReturnWalkingSpeed, LevelGroundOverTenSteps) {
  Field field(100, 100, flat);
  field.placeObserver(10, 50, 1005);
  TerrainQueries queries(*field.map);
  // The line sinks 0.51 m per step and goes below the ground at the tenth step.
  const float speed = queries.returnWalkingSpeed(1, 0, kMetresPerPixel, kMetresPerPixel, -0.51f, 0);
  EXPECT_NEAR(speed, 6.0 * std::exp(-0.175) * 10.0 / 11.0, 1e-4);
  EXPECT_NEAR(speed, 4.579, 1e-3);
}

TEST(ReturnWalkingSpeed, SteepGroundIsSlowerUphillThanDownhill) {
  Field up(100, 100, [](unsigned x, unsigned) { return 1000.0 + 10.0 * x; });
  up.placeObserver(10, 50, 1105);
  TerrainQueries upQueries(*up.map);
  Field down(100, 100, [](unsigned x, unsigned) { return 2000.0 - 10.0 * x; });
  down.placeObserver(10, 50, 1905);
  TerrainQueries downQueries(*down.map);
  const float uphill = upQueries.returnWalkingSpeed(1, 0, kMetresPerPixel, kMetresPerPixel, 8, 0);
  const float downhill = downQueries.returnWalkingSpeed(1, 0, kMetresPerPixel, kMetresPerPixel, -12, 0);
  // Three steps up 10 m a true pixel: 6 e^(−3.5 |atan(10 / pixel) + 0.05|) each, divided by 4.
  const double pixel = truePixel(up, 10, 50).first;
  EXPECT_NEAR(uphill, 3 * 6 * std::exp(-3.5 * (std::atan(10 / pixel) + 0.05)) / 4, 2e-3);
  EXPECT_GT(downhill, uphill);
}

TEST(ComputeStarVisibility, RidgeHidesOpenSkyShows) {
  Field field(100, 100, [](unsigned x, unsigned) { return x >= 60 ? 2500.0 : 1000.0; });
  field.placeObserver(10, 50, 1005);
  field.map->setNotVisibleAlpha(0.3f);
  TerrainQueries queries(*field.map);
  // Star 10 m per pixel above the horizon eastwards: the ridge at 2500 m hides it.
  EXPECT_FLOAT_EQ(queries.computeStarVisibility(1, 0, 10, 0), 0.3f);
  // Westwards nothing is in the way.
  EXPECT_FLOAT_EQ(queries.computeStarVisibility(-1, 0, 10, 0), 0.8f);
}

TEST(ComputeSunVisibility, ShadowLitAndNoMarchOutsideTheHeightRange) {
  Field field(100, 100, [](unsigned x, unsigned y) {
    if (y < 10) return 0.0;     // sea
    if (y > 90) return 5000.0;  // top of the height range
    return x >= 60 ? 2500.0 : 1000.0;
  });
  field.placeObserver(50, 50, 0);
  TerrainQueries queries(*field.map);
  auto at = [&](float x, float y) { return field.map->latLongOfBlock(x, y); };
  auto [lat, lon] = at(20, 50);
  EXPECT_EQ(queries.computeSunVisibility(1, 0, 10, 0, lat, lon), 0.0f);   // ridge to the east
  EXPECT_EQ(queries.computeSunVisibility(-1, 0, 10, 0, lat, lon), 1.0f);  // open to the west
  // Level sun over level ground: the line stays exactly 5 m up, which is not "less than 5 m".
  EXPECT_EQ(queries.computeSunVisibility(-1, 0, 0, 0, lat, lon), 1.0f);
  auto [seaLat, seaLon] = at(70, 5);
  EXPECT_EQ(queries.computeSunVisibility(-1, 0, -100, -100, seaLat, seaLon), 1.0f);
  auto [topLat, topLon] = at(70, 95);
  EXPECT_EQ(queries.computeSunVisibility(-1, 0, -100, -100, topLat, topLon), 1.0f);
}

// ---- clearance and plane position --------------------------------------------------------------

TEST(ReturnXYZAltitude, ClearanceInsideAndSentinelOnTheBorder) {
  Field field(100, 80, flat);
  field.placeObserver(50, 40, 1005);
  field.map->myXCoord = 60;  // current position differs from the start position
  TerrainQueries queries(*field.map);
  const float m = 32;  // a power of two keeps the offsets exact
  // 25 m over the ground, which the earth's curvature lowers in the scene by centimetres here.
  EXPECT_NEAR(queries.returnXYZAltitude(10 * m, -5 * m, 20, m, m), 25, 0.02);
  // Exactly on the borders x = 0, x = width − 1, y = 0, y = height − 1.
  EXPECT_EQ(queries.returnXYZAltitude(-50 * m, 0, 0, m, m), 999999.0f);
  EXPECT_EQ(queries.returnXYZAltitude(49 * m, 0, 0, m, m), 999999.0f);
  EXPECT_EQ(queries.returnXYZAltitude(0, -40 * m, 0, m, m), 999999.0f);
  EXPECT_EQ(queries.returnXYZAltitude(0, 39 * m, 0, m, m), 999999.0f);
  // The plane clearance is measured from the current position: x = 60 + 39 = 99 is outside.
  EXPECT_EQ(queries.returnPlaneAltitude(39 * m, 0, 0, m, m), -1.0f);
  // 40 pixels (1.5 km) from the start the ground stands 0.15 m lower in the scene.
  EXPECT_NEAR(queries.returnPlaneAltitude(30 * m, 0, 20, m, m), 25.15, 0.03);
}

TEST(ReturnPlaneLatLon, PositionOfTheOffsetFromTheCurrentPosition) {
  Field field(100, 80, flat);
  field.placeObserver(50, 40, 1005);
  TerrainQueries queries(*field.map);
  const float m = kMetresPerPixel;
  const float* p = queries.returnPlaneLatLon(200 * m, 300 * m, m, m);  // no range check
  auto expected = field.map->latLongOfBlock(250, 340);
  EXPECT_NEAR(p[0], expected.first, 1e-5);
  EXPECT_NEAR(p[1], expected.second, 1e-5);
}

}  // namespace
