#include <gtest/gtest.h>

#include <cmath>

#include "info/DetailGraphs.h"
#include "info/DetailView.h"
#include "tests/places/PlacesFixture.h"

namespace {

constexpr float kPi = static_cast<float>(M_PI);
constexpr float kPixel = 37.7323f;
constexpr float kLatitude = 46.5f, kLongitude = 7.5f;

// Ground at 500 m. North: a 1000 m wall 1900 … 2100 m away, and behind it a cone peaking at
// 1500 m 5 km away. East: the same cone alone, 5 km away. South: flat.
double terrainHeight(double gx, double gy) {
  const double north = (placestest::LoadedPanorama::gridY(kLatitude) - gy) * kPixel;
  const double east = (gx - placestest::LoadedPanorama::gridX(kLongitude)) * kPixel;
  const auto cone = [](double dx, double dy) { return std::max(500.0, 1500.0 - 0.5 * std::hypot(dx, dy)); };
  double h = std::max(cone(east, north - 5000), cone(east - 5000, north));
  if (north > 1900 && north < 2100 && std::fabs(east) < 1500) h = std::max(h, 1000.0);
  return h;
}

// Hidden in one language's words, to show the rule reads the localised text.
std::string translate(const std::string& key) {
  if (key == "hidden") return "cach\xC3\xA9";
  if (key == "my position") return "ma position";
  if (key == "user no description") return "pas de description";
  return key;
}

class DetailViewTerrain : public ::testing::Test {
 protected:
  DetailViewTerrain()
      : panorama(kLatitude, kLongitude, terrainHeight),
        queries(*panorama.map),
        point(queries, kPixel, kPixel),
        detail(point, *panorama.map) {
    detail.setTranslate(translate);
  }
  // Vertical angle (from straight down) from the eye to a height `up` metres above sea level at
  // `distance` metres.
  float angleTo(float up, float distance) const {
    return kPi / 2 + std::atan((up - panorama.map->myAltitude()) / distance);
  }
  std::pair<float, float> positionAt(float east, float north) const {
    return placestest::LoadedPanorama::gridLatLong(placestest::LoadedPanorama::gridX(kLongitude) + east / kPixel,
                                                   placestest::LoadedPanorama::gridY(kLatitude) - north / kPixel);
  }

  placestest::LoadedPanorama panorama;
  terrain::TerrainQueries queries;
  info::PointInformation point;
  info::DetailView detail;
};

TEST_F(DetailViewTerrain, PlaceLabelsMeasureTheTerrainTheLoweredRayMeetsFirst) {
  using Kind = info::LabelFacts::Kind;
  struct Case {
    const char* what;
    float azimuth, vertAngle, visibility;
    float minDistance, maxDistance;  // of the described point
    const char* title;               // the bar's title, "%s" for the measured distance's text
    bool canVisit;
  } cases[] = {
      // Aimed 20 m over the lone summit: the ray misses, is lowered and meets the summit's face.
      {"over the summit", kPi / 2, angleTo(1520, 5000), 1, 4700, 5000,
       "G   East peak (1500 m - %s km \xE2\x86\x92"
       "90.0\xC2\xB0)",
       true},
      // Behind the wall: the ray meets the wall's face 1.9 km away, not the peak 5 km away.
      {"behind a ridge", 0, angleTo(1500, 5000), 0.8f, 1900 - 2 * kPixel, 1900 + 2 * kPixel,
       "G   North peak (1500 m - %s km \xE2\x86\x92"
       "0.0\xC2\xB0)",
       true},
      // Hidden: no visit icon, the label's own distance, the localised word in brackets.
      {"hidden", 0, angleTo(1500, 5000), 0.3f, 1900 - 2 * kPixel, 1900 + 2 * kPixel,
       "[cach\xC3\xA9] North peak (1500 m - 5.0 km \xE2\x86\x92"
       "0.0\xC2\xB0)",
       false},
  };
  for (const auto& c : cases) {
    info::LabelFacts label;
    label.kind = Kind::kPlace;
    label.name = c.azimuth == 0 ? "North peak" : "East peak";
    label.distance = 5000;
    label.azimuth = c.azimuth;
    label.vertAngle = c.vertAngle;
    label.visibility = c.visibility;
    label.altitude = 1500;
    std::tie(label.latitude, label.longitude) = c.azimuth == 0 ? positionAt(0, 5000) : positionAt(5000, 0);
    const auto d = detail.displayLabel(4, label);
    EXPECT_EQ(d.moreInfoTargetIndex, 4) << c.what;
    EXPECT_GE(d.distanceToTarget, c.minDistance) << c.what;
    EXPECT_LE(d.distanceToTarget, c.maxDistance) << c.what;
    EXPECT_EQ(point.distanceToTarget, d.distanceToTarget) << c.what;
    char distanceText[16];
    std::snprintf(distanceText, sizeof distanceText, "%0.1f", d.distanceToTarget / 1000);
    char expected[200];
    std::snprintf(expected, sizeof expected, c.title, distanceText);
    EXPECT_EQ(d.title, expected) << c.what;
    EXPECT_EQ(d.canVisit, c.canVisit) << c.what;
    EXPECT_EQ(info::bottomViewMoreInfoViewButtonPressed(d.title, "cach\xC3\xA9"), c.canVisit) << c.what;
    EXPECT_FLOAT_EQ(d.targetClickYaw, c.azimuth) << c.what;
    EXPECT_LE(d.targetClickRoll, c.vertAngle) << c.what;  // the lowered direction is kept for the flight
    EXPECT_FLOAT_EQ(d.detail_latitude, label.latitude) << c.what;
  }
}

TEST_F(DetailViewTerrain, UserPlacesSkyLabelsAndTheOwnPosition) {
  using Kind = info::LabelFacts::Kind;
  info::LabelFacts hut;
  hut.kind = Kind::kUserPlace;
  hut.name = "Hut";
  hut.description = "Open in\nsummer";
  hut.distance = 5000;
  hut.azimuth = kPi / 2;
  hut.vertAngle = angleTo(1500, 5000);
  std::tie(hut.latitude, hut.longitude) = positionAt(5000, 0);
  EXPECT_EQ(detail.displayLabel(0, hut).title, "G   Hut: Open insummer");
  hut.visibility = 0.5f;
  EXPECT_EQ(detail.displayLabel(0, hut).title, "[cach\xC3\xA9] Hut: Open insummer");
  hut.description.clear();
  hut.visibility = 1;
  EXPECT_EQ(detail.displayLabel(0, hut).title, "G   Hut:  pas de description");

  info::LabelFacts star;
  star.kind = Kind::kStar;
  star.name = "Sirius";
  star.distance = 8.6f;
  star.azimuth = kPi / 2;
  star.vertAngle = kPi / 2 + kPi / 6;
  auto d = detail.displayLabel(2, star);
  EXPECT_EQ(d.title,
            "Sirius (\xE2\x86\x91"
            "30.0\xC2\xB0 \xE2\x86\x92"
            "90.0\xC2\xB0 - 8.6 al)");
  EXPECT_TRUE(d.starMode);
  EXPECT_FALSE(d.canVisit);
  star.kind = Kind::kConstellation;
  star.name = "Orion";
  EXPECT_EQ(detail.displayLabel(2, star).title,
            "Orion (\xE2\x86\x91"
            "30.0\xC2\xB0 \xE2\x86\x92"
            "90.0\xC2\xB0)");

  d = detail.displayOwnPosition(kLatitude, kLongitude);
  EXPECT_EQ(d.title, "G   ma position: 46.500\xC2\xB0-7.500\xC2\xB0 (500 m)");
  EXPECT_EQ(d.moreInfoTargetIndex, info::kDescribedOwnPosition);
  EXPECT_TRUE(d.myPositionMode);
  EXPECT_TRUE(d.canVisit);
  EXPECT_NEAR(d.targetClickRoll, 0.005f, 1e-6);  // the ground under the observer
}

TEST_F(DetailViewTerrain, ScreenCentreGetsTheVisitIconOnlyWhenTheRayMeetsTerrain) {
  // South, 5 m down over 1000 m: flat ground 1 km away. Level toward the south: nothing.
  auto d = detail.displayCentre(kPi, angleTo(panorama.map->myAltitude() - 5, 1000), "FOCUS");
  EXPECT_NEAR(d.distanceToTarget, 1000, 2 * kPixel);
  EXPECT_EQ(d.title, "G   FOCUS");
  EXPECT_TRUE(d.canVisit);
  EXPECT_LT(d.detail_latitude, kLatitude);
  EXPECT_NEAR(d.detail_altitude, 500, 1);
  // Without a focus text: the hit's position, altitude, distance and azimuth.
  d = detail.displayCentre(kPi, angleTo(panorama.map->myAltitude() - 5, 1000), "");
  char expected[160];
  std::snprintf(expected, sizeof expected,
                "G   %.3f\xC2\xB0-7.500\xC2\xB0 (500 m - %.1f km \xE2\x86\x92"
                "180.0\xC2\xB0)",
                d.detail_latitude, d.distanceToTarget / 1000);
  EXPECT_EQ(d.title, expected);
  EXPECT_TRUE(d.title.find("46.491") != std::string::npos) << d.title;  // 1 km south of 46.5°
  d = detail.displayCentre(kPi, kPi / 2, "FOCUS");
  EXPECT_EQ(d.distanceToTarget, -1);
  EXPECT_EQ(d.title, "FOCUS");
  EXPECT_FALSE(d.canVisit);
}

TEST(BottomBar, VisitOnlyWithTheIconAndNotHidden) {
  struct Case {
    const char* title;
    const char* hidden;
    bool visit;
  } cases[] = {
      {"G   Piz Nair (3057 m - 4.2 km \xE2\x86\x92"
       "12.0\xC2\xB0)",
       "hidden", true},
      {"[hidden] Piz Nair (3057 m - 4.2 km \xE2\x86\x92"
       "12.0\xC2\xB0)",
       "hidden", false},
      {"G   [verdeckt] Hut: x", "verdeckt", false},
      {"Sirius (\xE2\x86\x91"
       "30.0\xC2\xB0)",
       "hidden", false},
      {"G", "hidden", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(info::bottomViewMoreInfoViewButtonPressed(c.title, c.hidden), c.visit) << c.title;
}

TEST_F(DetailViewTerrain, ProfileTowardThePeakClimbsToItsSummit) {
  const auto [lat, lon] = positionAt(5000, 0);
  const auto p = info::elevationProfile(queries, lat, lon, 5000, kPixel, kPixel);
  ASSERT_EQ(p.altitudes.size(), 100u);
  ASSERT_EQ(p.distances.size(), 100u);
  EXPECT_NEAR(p.east, 5000, 2 * kPixel);
  EXPECT_NEAR(p.north, 0, 2 * kPixel);
  EXPECT_FLOAT_EQ(p.distances[0], 0);
  EXPECT_FLOAT_EQ(p.distances[99], 5000);
  EXPECT_NEAR(p.distances[33], 33 * 5000.0f / 99, 0.01);
  // Sample i lies (i + 1)/100 of the way: flat 500 m until the cone's foot 3 km away, then up at 50 %.
  EXPECT_NEAR(p.altitudes[0], 500, 1);
  EXPECT_NEAR(p.altitudes[49], 500, 1);
  EXPECT_NEAR(p.altitudes[89], 1250, 25);
  EXPECT_NEAR(p.altitudes[99], 1500, 25);
  EXPECT_EQ(*std::max_element(p.altitudes.begin(), p.altitudes.end()), p.altitudes[99]);
}

TEST_F(DetailViewTerrain, ProfileSamplesOutsideTheHeightFieldAreZero) {
  // 200 km west lies far outside the nine loaded tiles.
  const auto [lat, lon] = positionAt(-200000, 0);
  const auto p = info::elevationProfile(queries, lat, lon, 200000, kPixel, kPixel);
  EXPECT_NEAR(p.altitudes[0], 500, 1);
  EXPECT_EQ(p.altitudes[99], 0);
}

TEST(YearSunExport, HeadingMonthsAndAverage) {
  info::YearSun sun = info::yearSunFromCurve({2.0f, 3.25f, 4, 5, 6, 7.04f, 7, 6, 5, 4, 3, 1.96f, 4.52f});
  const std::string months =
      "january: 2.0\nfebruary: 3.2\nmarch: 4.0\napril: 5.0\nmay: 6.0\njune: 7.0\njuly: 7.0\naugust: 6.0\n"
      "september: 5.0\noctober: 4.0\nnovember: 3.0\ndecember: 2.0\n\naverage: 4.5";
  const auto keys = [](const std::string& key) { return key; };
  EXPECT_EQ(info::yearSunExportText(sun, 46.38222f, 9.90778f, false, "Pontresina", keys),
            "year sun day (computed with relief)\n\n46.382 - 9.908\n\n" + months);
  EXPECT_EQ(info::yearSunExportText(sun, 46.488079f, 9.956364f, true, "Pontresina", keys),
            "year sun day (computed with relief)\n\nPontresina (46.488 - 9.956)\n\n" + months);
}

}  // namespace
