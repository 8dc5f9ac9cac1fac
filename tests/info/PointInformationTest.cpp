#include <gtest/gtest.h>

#include <cmath>

#include "info/PointInformation.h"
#include "tests/places/PlacesFixture.h"

namespace {

constexpr float kPi = static_cast<float>(M_PI);
constexpr float kPixel = 37.7323f;

TEST(RaySetup, UnitStepOnTheMajorAxisAndRiseOfTheElevation) {
  struct Case {
    const char* what;
    float yaw, elevation;  // radians
    float stepX, stepY;    // expected steps
    bool xUnit;            // which axis carries the unit step
    float rise;            // expected metres per unit step
  } cases[] = {
      {"north, 0.1 down", 0, -0.1f, 0, -1, false, -kPixel * std::tan(0.1f)},
      {"east, 0.2 up", kPi / 2, 0.2f, 1, 0, true, kPixel * std::tan(0.2f)},
      {"south, 0.05 up", kPi, 0.05f, 0, 1, false, kPixel * std::tan(0.05f)},
      {"west, 0.3 down", 3 * kPi / 2, -0.3f, -1, 0, true, -kPixel * std::tan(0.3f)},
      // 30° east of north: one pixel north and tan 30° east per step; the step is 1/cos 30° pixels long.
      {"north-north-east, 0.1 up", kPi / 6, 0.1f, std::tan(kPi / 6), -1, false,
       kPixel * std::tan(0.1f) / std::cos(kPi / 6)},
  };
  for (const auto& c : cases) {
    const auto ray = info::computeRaySetup(c.yaw, c.elevation + kPi / 2, kPixel, kPixel);
    EXPECT_NEAR(ray.pixelStepX, c.stepX, 1e-4) << c.what;
    EXPECT_NEAR(ray.pixelStepY, c.stepY, 1e-4) << c.what;
    EXPECT_NEAR(c.xUnit ? ray.incX : ray.incY, c.rise, 1e-3) << c.what;
  }
}

TEST(RaySetup, ExactNorthEastStepsAlongTheYAxis) {
  const auto ray = info::computeRaySetup(kPi / 4, kPi / 2, kPixel, kPixel);
  EXPECT_EQ(ray.pixelStepY, -1.0f);
  EXPECT_NEAR(ray.pixelStepX, 1.0f, 1e-5);
}

TEST(WalkingTime, HoursAndRoundedMinutesWithTwoDigits) {
  struct Case {
    float distance, speed;
    const char* text;
  } cases[] = {
      {5000, 4, "1:15"},       // 1.25 h
      {400, 4, "0:06"},        // 0.1 h
      {640, 4, "0:10"},        // 9.6 minutes
      {626.6667f, 4, "0:09"},  // 9.4 minutes
      {7990, 4, "2:00"},       // 1 h 59.85 min: the next hour, not 1:60
      {1000, 0, ""},           // no speed: no finite time
  };
  for (const auto& c : cases) EXPECT_EQ(info::walkingTimeText(c.distance, c.speed), c.text) << c.distance;
}

TEST(TemperatureChange, SixTenthsOfADegreePerHundredMetres) {
  struct Case {
    float from, to;
    const char* text;
  } cases[] = {{1500, 500, "+6.0\xC2\xB0"}, {800, 800, "+0.0\xC2\xB0"}, {500, 1000, "-3.0\xC2\xB0"}};
  for (const auto& c : cases) EXPECT_EQ(info::temperatureChangeText(c.from, c.to), c.text);
}

// Flat ground at 500 m around the observer; from 3 km north of it the ground rises by 20 %.
class RampTerrain : public ::testing::Test {
 protected:
  static constexpr float kLatitude = 46.5f, kLongitude = 7.5f;
  RampTerrain()
      : panorama(kLatitude, kLongitude,
                 [](double, double gy) {
                   const double north = (placestest::LoadedPanorama::gridY(kLatitude) - gy) * kPixel;
                   return north < 3000 ? 500.0 : 500.0 + 0.2 * (north - 3000);
                 }),
        queries(*panorama.map),
        point(queries, kPixel, kPixel) {}

  placestest::LoadedPanorama panorama;
  terrain::TerrainQueries queries;
  info::PointInformation point;
};

TEST_F(RampTerrain, RayUpTheRampHitsWhereTheGroundMeetsTheLine) {
  // Eye at 505 m, looking north 0.1 up (tan): 505 + 0.1 d = 500 + 0.2 (d − 3000) at d = 6050 m,
  // ground 1110 m there; 610 m of ascent on the way, 20 % slope.
  point.computeCenterScreenInformation(0, kPi / 2 + std::atan(0.1f));
  const float distance = point.findDistanceClicked();
  EXPECT_NEAR(distance, 6050, 2 * kPixel);
  const auto latLong = point.findLatLongClicked();
  EXPECT_NEAR(latLong[1], kLongitude, 1e-4);
  EXPECT_NEAR(terrain::findDistFrom2Points(kLatitude, kLongitude, latLong[0], latLong[1]), 6050, 2 * kPixel);
  EXPECT_GT(latLong[0], kLatitude);
  EXPECT_NEAR(panorama.map->returnElevation(latLong[0], latLong[1]), 1110, 20);
  const auto deniv = point.findDenivPosNegAndSlopeClicked();
  EXPECT_NEAR(deniv[0], 610, 20);
  EXPECT_NEAR(deniv[1], 0, 1);
  EXPECT_NEAR(deniv[2], 20, 1);
  point.computeWalkingTimeClicked(distance);
  EXPECT_TRUE(point.walkingTime.size() >= 4 && point.walkingTime.find(':') != std::string::npos) << point.walkingTime;
}

TEST_F(RampTerrain, RayOverFlatGroundDownwardsAndAwayFromTheRamp) {
  // Looking south 5 m over 1000 m down meets the flat ground 1 km away; level towards the south
  // meets nothing.
  point.computeCenterScreenInformation(kPi, kPi / 2 - std::atan(5.0f / 1000.0f));
  EXPECT_NEAR(point.findDistanceClicked(), 1000, 2 * kPixel);
  point.computeCenterScreenInformation(kPi, kPi / 2);
  EXPECT_EQ(point.findDistanceClicked(), -1);
}

std::vector<std::string> keys(const std::vector<info::InfoRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.key);
  return out;
}

TEST_F(RampTerrain, InformationRowsOfEveryCase) {
  point.computeCenterScreenInformation(0, kPi / 2 + std::atan(0.1f));
  point.distanceToTarget = point.findDistanceClicked();
  info::MoreInfoInput in;
  in.targetMode = 2;
  in.visibilityDistance = 30000;
  in.openingAltitude = 505;
  in.detail_altitude = 1110;
  in.detail_azimut = 0;
  int dayLightCalls = 0;
  in.computeIlluminationDay = [&](float, float, info::SkyFacts& facts) {
    ++dayLightCalls;
    facts.sunUpTime = "06:10";
  };

  auto rows = point.computeMoreInfoInformationValue(in);
  EXPECT_EQ(keys(rows), (std::vector<std::string>{"distance target", "computed altitude", "azimuth", "slope",
                                                  "computed sun up", "computed sun down", "computed day sun",
                                                  "temperature difference", "uphill", "downhill", "walk duration"}));
  EXPECT_TRUE(rows[0].value == "6.0 km" || rows[0].value == "6.1 km") << rows[0].value;
  EXPECT_EQ(rows[1].value, "1110 m");
  EXPECT_EQ(rows[4].value, "06:10");
  EXPECT_EQ(rows[7].value, "-3.6\xC2\xB0");
  EXPECT_EQ(dayLightCalls, 1);

  in.myPositionMode = true;
  EXPECT_EQ(keys(point.computeMoreInfoInformationValue(in)),
            (std::vector<std::string>{"computed altitude", "slope", "sun azimut elevation", "computed sun up",
                                      "computed sun down", "computed day sun", "moon phase", "moon azimut elevation",
                                      "user shared near"}));

  in.myPositionMode = false;
  in.visibilityDistance = 5000;  // the hit lies beyond: distance and altitude only
  EXPECT_EQ(keys(point.computeMoreInfoInformationValue(in)),
            (std::vector<std::string>{"distance target", "computed altitude"}));

  point.distanceToTarget = -1;  // nothing hit: nothing shown
  EXPECT_TRUE(point.computeMoreInfoInformationValue(in).empty());

  // Sky labels: from the label, whatever the ray.
  in.targetMode = 3;
  in.labelDistance = 8.6f;
  in.labelAzimuth = kPi / 2;
  in.labelVertAngle = kPi / 2 + 0.5236f;
  rows = point.computeMoreInfoInformationValue(in);
  EXPECT_EQ(keys(rows), (std::vector<std::string>{"distance target", "azimuth", "elevation"}));
  EXPECT_EQ(rows[1].value, "90.0\xC2\xB0");
  EXPECT_EQ(rows[2].value, "30.0\xC2\xB0");
  in.targetMode = 4;
  EXPECT_EQ(keys(point.computeMoreInfoInformationValue(in)), (std::vector<std::string>{"azimuth", "elevation"}));
}

TEST_F(RampTerrain, MyPositionDescribesTheGroundUnderTheObserver) {
  // The view looks up the ramp; "my position" measures straight down and leaves that ray alone.
  point.computeCenterScreenInformation(0, kPi / 2 + std::atan(0.1f));
  const auto before = point.ray();
  info::MoreInfoInput in;
  in.visibilityDistance = 30000;
  in.detail_altitude = 500;
  const auto rows = point.currentPositionInformation(in);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].key, "computed altitude");
  EXPECT_LT(point.distanceToTarget, 2 * kPixel);  // the ground at the observer's feet
  EXPECT_GE(point.distanceToTarget, 0);
  EXPECT_EQ(rows[1].value, "0.0 %");  // flat there
  EXPECT_EQ(point.ray().pixelStepX, before.pixelStepX);
  EXPECT_EQ(point.ray().pixelStepY, before.pixelStepY);
  EXPECT_EQ(point.ray().incY, before.incY);
}

}  // namespace
