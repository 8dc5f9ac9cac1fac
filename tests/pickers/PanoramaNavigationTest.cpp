// The map and search inside a panorama: when the buttons act, the heading towards a picked point,
// the window of places on it, where the labels start, and the markers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "pickers/PanoramaNavigation.h"
#include "places/PlaceKinds.h"

namespace {
constexpr double kPi = M_PI;
}

TEST(PanoramaNavigation, ButtonsActOnlyOutsideTheBlockingModes) {
  struct Case {
    pickers::PanoramaModes modes;
    bool search, map;
  } cases[] = {
      {{}, true, true},
      {{.gesturesDisabled = true}, false, false},
      {{.dynamicMode = true}, false, false},
      {{.quiz = true}, false, false},
      {{.skyKind = true}, true, false},  // stars are searched, never shown on the map
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pickers::searchButtonActs(c.modes), c.search);
    EXPECT_EQ(pickers::mapButtonActs(c.modes), c.map);
  }
}

TEST(PanoramaNavigation, HeadingTowardsAPointIsClockwiseFromNorthInOneTurn) {
  struct Case {
    float east, north;
    double degrees;
  } cases[] = {
      {0, 1000, 0},   {1000, 0, 90},    {0, -1000, 180},   {-1000, 0, 270},
      {500, 500, 45}, {-500, 500, 315}, {-500, -500, 225}, {3, -3 * std::sqrt(3.0f), 150},
      {0, 0, 0},  // the observer's own point
  };
  for (const auto& c : cases) {
    const float heading = pickers::headingTowards(c.east, c.north);
    EXPECT_NEAR(heading * 180 / kPi, c.degrees, 1e-3) << c.east << ", " << c.north;
    EXPECT_GE(heading, 0);
    EXPECT_LT(heading, 2 * kPi);
  }
}

TEST(PanoramaNavigation, MapFocusWindowNarrowsWithDistanceAndFollowsTheKind) {
  const float fov = 0.1f, visibility = 52000;  // 1.04 × 52000 = 54080
  struct Case {
    float distance;
    int kind;
    float expected;
  } cases[] = {
      {0, places::kPeak, 0.3f},        // three times the view's window
      {27040, places::kPeak, 0.225f},  // half-way: × (1 − ¼)
      {54080, places::kCity, 0},       // at the far end of the view
      {0, places::kUser, 0.45f},       // user places: × 1.5
      {0, places::kCityAll, 0.18f},    // all cities: × 0.6
      {27040, places::kCityAll, 0.135f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(pickers::mapFocusFov(c.distance, visibility, fov, c.kind), c.expected, 1e-5)
        << c.distance << " kind " << c.kind;
}

TEST(PanoramaNavigation, LabelsStartHalfTheirCountBeforeTheFirstFartherPlace) {
  const std::vector<float> distances{1000, 2000, 5000, 8000, 9000, 12000, 20000};
  struct Case {
    float distance;
    int labels;
    int offset;
  } cases[] = {
      {8500, 6, 1},   // first farther: 9000 at 4, minus 3
      {8500, 10, 0},  // not before the first
      {500, 6, 0},
      {30000, 6, 4},  // none farther: from the end, minus 3
  };
  for (const auto& c : cases)
    EXPECT_EQ(pickers::mapLabelOffset(distances, c.distance, c.labels), c.offset) << c.distance;
  EXPECT_EQ(pickers::mapLabelOffset({}, 1000, 6), 0);
}

TEST(PanoramaNavigation, MarkersAreCentreMeAndTheVisibleRecordsWithAPosition) {
  const std::map<int, std::pair<double, double>> positions{{4, {46.6, 7.6}}, {9, {46.7, 7.7}}, {12, {46.8, 7.8}}};
  auto positionOf = [&](int index) -> std::optional<std::pair<double, double>> {
    auto it = positions.find(index);
    if (it == positions.end()) return std::nullopt;
    return it->second;
  };
  const std::vector<pickers::LabelRecordSummary> records{
      {"Niesen", 4, 1}, {"Hidden", 9, 0}, {"", 0, 0}, {"Far", 12, 0.8f}, {"Unknown", 77, 1}};
  const auto all = pickers::panoramaMapMarkers({46.5, 7.5}, {46.51, 7.52}, records, false, positionOf);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].name, "Center");
  EXPECT_EQ(all[0].index, pickers::kCentreMarkerIndex);
  EXPECT_EQ(all[0].image, "");
  EXPECT_DOUBLE_EQ(all[0].latitude, 46.5);
  EXPECT_EQ(all[1].name, "Me");
  EXPECT_EQ(all[1].index, pickers::kMeMarkerIndex);
  EXPECT_EQ(all[1].image, "me");
  EXPECT_DOUBLE_EQ(all[1].longitude, 7.52);
  EXPECT_EQ(all[2].name, "Niesen");
  EXPECT_EQ(all[2].image, "circle");
  EXPECT_DOUBLE_EQ(all[2].latitude, 46.6);
  EXPECT_EQ(all[3].name, "Far");
  EXPECT_EQ(all[3].index, 12);

  // In search mode only the searched place, record 0, joins them.
  const auto searched = pickers::panoramaMapMarkers({46.5, 7.5}, {46.5, 7.5}, records, true, positionOf);
  ASSERT_EQ(searched.size(), 3u);
  EXPECT_EQ(searched[2].name, "Niesen");
}
