#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "info/PointInformation.h"
#include "labels/LabelOverlay.h"
#include "platform/Math.h"
#include "tests/places/PlacesFixture.h"

namespace {

constexpr float kPixel = 37.7323f;
constexpr float kLatitude = 46.5f, kLongitude = 7.5f;
constexpr float kWidth = 1600, kHeight = 900;

// Flat ground at 500 m with a 2000 m wall from 5 km north of the observer on.
double wallTerrain(double, double gy) {
  const double north = (placestest::LoadedPanorama::gridY(kLatitude) - gy) * kPixel;
  return north < 5000 ? 500.0 : 2000.0;
}

// The place `north` metres due north of the observer.
std::pair<float, float> placeNorth(double north) {
  using placestest::LoadedPanorama;
  return LoadedPanorama::gridLatLong(LoadedPanorama::gridX(kLongitude),
                                     LoadedPanorama::gridY(kLatitude) - north / kPixel);
}

class Overlay : public ::testing::Test {
 protected:
  Overlay()
      : panorama(kLatitude, kLongitude, wallTerrain),
        queries(*panorama.map),
        point(queries, kPixel, kPixel),
        overlay(*panorama.selection, point, labels::LabelMetrics::forDevice(false, false)) {
    overlay.setScreenSize(kWidth, kHeight);
    overlay.visibilityDistance = 30000;
    camera.fovx = 1.2f;
    camera.fovy = 2 * std::atan(std::tan(0.6f) * kHeight / kWidth);
    camera.zNear = 1;
    camera.zFar = 100000;
    panorama.useKind(places::kPeak);
  }

  // Label record `slot` holds a place at azimuth `a`, elevation `e` (radians), `d` metres.
  void record(int slot, const std::string& name, float a, float e, float d, float size = 3, float visibility = 1) {
    auto& s = *panorama.selection;
    s.target_name[slot] = name;
    s.target_angle[slot] = a;
    s.target_vert_angle[slot] = e + math::kPiF / 2;
    s.target_dist[slot] = d;
    s.target_size[slot] = size;
    s.target_visibility[slot] = visibility;
  }

  placestest::LoadedPanorama panorama;
  terrain::TerrainQueries queries;
  info::PointInformation point;
  labels::LabelOverlay overlay;
  scene::FrameState camera;
};

// The expected point comes from the pinhole camera: the place's offsets along the view's right
// and up axes over its depth, scaled by the half-angle tangents.
TEST_F(Overlay, LabelAnchorIsTheTrueProjectionOfThePlace) {
  struct Case {
    float yaw, elevation;  // camera
    float a, e;            // place
  } cases[] = {
      {0, 0, 0.3f, 0.1f},
      {6.0f, -0.2f, 0.2f, -0.25f},  // across north
      {math::kPiF, 0.3f, math::kPiF - 0.4f, 0.45f},
      {math::kPiF / 2, 0.05f, math::kPiF / 2 + 0.5f, -0.2f},
  };
  for (const auto& c : cases) {
    camera.yaw = c.yaw;
    camera.roll = c.elevation;
    overlay.setCamera(camera);
    record(0, "P", c.a, c.e, 5000);
    overlay.getTargetScreenCoordinates(0);
    // Camera axes: forward f, right r (horizontal), up u = r × f.
    const double fx = std::cos(c.elevation) * std::sin(c.yaw), fy = std::sin(c.elevation),
                 fz = -std::cos(c.elevation) * std::cos(c.yaw);
    const double rx = std::cos(c.yaw), ry = 0, rz = std::sin(c.yaw);
    const double ux = ry * fz - rz * fy, uy = rz * fx - rx * fz, uz = rx * fy - ry * fx;
    const double px = std::cos(c.e) * std::sin(c.a), py = std::sin(c.e), pz = -std::cos(c.e) * std::cos(c.a);
    const double depth = px * fx + py * fy + pz * fz;
    const double x = kWidth / 2 * (1 + (px * rx + py * ry + pz * rz) / depth / std::tan(camera.fovx / 2));
    const double y = kHeight / 2 * (1 - (px * ux + py * uy + pz * uz) / depth / std::tan(camera.fovy / 2));
    EXPECT_NEAR(panorama.selection->target_x[0], x, 0.01 * kWidth) << c.yaw << " " << c.a;
    EXPECT_NEAR(panorama.selection->target_y[0], y, 0.01 * kHeight) << c.yaw << " " << c.a;
  }
}

TEST_F(Overlay, PlaceBehindTheCameraIsOffScreen) {
  camera.yaw = 1;
  overlay.setCamera(camera);
  record(0, "Behind", 1 + math::kPiF, 0, 3000);
  overlay.getTargetScreenCoordinates(0);
  EXPECT_EQ(panorama.selection->target_x[0], labels::kOffScreen);
  EXPECT_EQ(panorama.selection->target_y[0], labels::kOffScreen);
  panorama.selection->visible_target_number = 1;
  overlay.draw(labels::ViewState{});
  EXPECT_EQ(overlay.widgets()[0].alpha, 0);
}

TEST(LabelLayout, FanAnglesTwentyDegreesApartAroundStraightUp) {
  const float degree = math::kPiF / 180;
  EXPECT_NEAR(labels::fanAngle(0, 3), -110 * degree, 1e-5);
  EXPECT_NEAR(labels::fanAngle(1, 3), -90 * degree, 1e-5);
  EXPECT_NEAR(labels::fanAngle(2, 3), -70 * degree, 1e-5);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(labels::fanAngle(i, 10), (-180 + 20 * i) * degree, 1e-5) << i;
}

TEST(LabelLayout, ScaleIsOneAtTheCentreAndFallsTowardsTheCorners) {
  const float cx = 640, cy = 360, g = 0.2f;
  const float max = std::pow(cx * cx + cy * cy, g);
  EXPECT_FLOAT_EQ(labels::labelScale(cx, cy, cx, cy, 1, g, max), 1);
  float previous = 1;
  for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
    const float s = labels::labelScale(cx + t * cx, cy + t * cy, cx, cy, 1, g, max);
    EXPECT_LT(s, previous) << t;
    previous = s;
  }
  EXPECT_LT(previous, 0.15f);  // the corner
  // Zooming in enlarges a label off the centre.
  EXPECT_GT(labels::labelScale(2 * cx, 2 * cy, cx, cy, 4, g, max), previous);
}

TEST(LabelLayout, AlphaIsTheVisibilityLessThreeTenthsForTheLargestPlaces) {
  struct Case {
    float visibility, size, alpha;
  } cases[] = {{1, 6, 1}, {1, 4000, 0.7f}, {0.8f, 7, 0.5f}, {0.6f, 0, 0.6f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(labels::labelAlpha(c.visibility, c.size), c.alpha) << c.size;
}

TEST(LabelLayout, DesktopUsesTheTabletSizes) {
  const auto m = labels::LabelMetrics::forDevice(false, false);
  EXPECT_FLOAT_EQ(m.labelGrowSize, 0.2f);
  EXPECT_FLOAT_EQ(m.sizeTargetButton, 44);
  EXPECT_FLOAT_EQ(m.widthTargetLabel, 648);
  EXPECT_FLOAT_EQ(m.targetLabelFontSize, 1.7f * 18);
  EXPECT_FLOAT_EQ(labels::LabelMetrics::forDevice(false, true).targetLabelFontSize, 1.7f * 22);
  EXPECT_FLOAT_EQ(m.sensibilityFactor, 1.2f);
  EXPECT_FLOAT_EQ(m.panSensibilityFactor, 1);
}

TEST_F(Overlay, LabelsStartBesideThePlaceOnTheRightAndEndAtItOnTheLeft) {
  auto& s = *panorama.selection;
  overlay.setMeasureText([](const std::string& text, float) { return 10.0f * static_cast<float>(text.size()); });
  record(0, "West", 0, 0, 1000);
  record(1, "Middle", 0, 0, 1000);
  record(2, "East", 0, 0, 1000);
  const float xs[] = {600, 800, 1000}, ys[] = {500, 400, 450};
  for (int i = 0; i < 3; ++i) {
    s.target_x[i] = xs[i];
    s.target_y[i] = ys[i];
  }
  s.visible_target_number = 3;
  overlay.draw(labels::ViewState{});
  const float L = 648, S = 44;
  for (int i = 0; i < 3; ++i) {
    const auto& w = overlay.widgets()[i];
    const float dx = std::cos(w.angle), dy = std::sin(w.angle);
    const float width = std::min(w.textWidth, L);
    EXPECT_GT(w.scale, 0);
    if (i == 0) {
      // −110°: the name then the hand; the text's end touches the place.
      EXPECT_FALSE(w.handFirst);
      EXPECT_EQ(w.text, " West \xE2\x98\x9B");
      const auto end = w.apply(0.01f * L + width, S / 2);
      EXPECT_NEAR(end[0], xs[i], 0.01);
      EXPECT_NEAR(end[1], ys[i], 0.01);
      const auto start = w.apply(0.01f * L, S / 2);
      EXPECT_NEAR(start[0], xs[i] + w.scale * width * dx, 0.01);
      EXPECT_NEAR(start[1], ys[i] + w.scale * width * dy, 0.01);
    } else {
      // −90° and −70°: the hand then the name, from the place outwards.
      EXPECT_TRUE(w.handFirst);
      EXPECT_EQ(w.text, std::string("\xE2\x98\x9A ") + s.target_name[i] + " ");
      const auto anchor = w.apply(-0.01f * L, S / 2);
      EXPECT_NEAR(anchor[0], xs[i], 0.01);
      EXPECT_NEAR(anchor[1], ys[i], 0.01);
      const auto along = w.apply(-0.01f * L + 100, S / 2);
      EXPECT_NEAR(along[0], xs[i] + w.scale * 100 * dx, 0.01);
      EXPECT_NEAR(along[1], ys[i] + w.scale * 100 * dy, 0.01);
    }
  }
}

TEST_F(Overlay, TapSelectsTheLabelWithTheNearestSampleWithinAButtonWidth) {
  auto& s = *panorama.selection;
  record(0, "A", 0, 0, 1000);
  record(1, "B", 0, 0, 1000);
  s.target_x[0] = 700;
  s.target_y[0] = 500;
  s.target_x[1] = 760;
  s.target_y[1] = 500;
  s.visible_target_number = 2;
  overlay.draw(labels::ViewState{});
  const auto& a = overlay.widgets()[0];
  const float half = a.textWidth * std::fabs(a.scale) / 2;
  struct Case {
    float x, y;
    int slot;
  } cases[] = {
      {725, 500, 0},                                                             // between, nearer A's place
      {735, 500, 1},                                                             // between, nearer B's place
      {700 + half * std::cos(a.angle) + 20, 500 + half * std::sin(a.angle), 0},  // beside the middle of A's text
      {730, 600, -1},                                                            // below both
  };
  for (const auto& c : cases) EXPECT_EQ(overlay.detectWhichLabelHasBeenTouched(c.x, c.y), c.slot) << c.x << "," << c.y;
  // A hidden label is not hit.
  overlay.setNullAlphaTargets(true);
  EXPECT_EQ(overlay.detectWhichLabelHasBeenTouched(725, 500), -1);
}

TEST_F(Overlay, TapOnALabelOpensItsDetailOrAsksToMoveOrIsIgnored) {
  record(0, "Near", 0, 0, 12000);
  record(1, "Far", 0, 0, 45000);
  struct Case {
    int slot;
    bool searchMode, disableGesture;
    labels::TapOutcome outcome;
  } cases[] = {
      {0, false, false, labels::TapOutcome::kOpenDetail},
      {1, false, false, labels::TapOutcome::kIgnored},
      {1, true, false, labels::TapOutcome::kReloadAlert},
      {0, false, true, labels::TapOutcome::kIgnored},
  };
  for (const auto& c : cases) {
    labels::ViewState state;
    state.searchMode = c.searchMode;
    state.disableGesture = c.disableGesture;
    EXPECT_EQ(overlay.targetButtonPressed(c.slot, state).outcome, c.outcome) << c.slot << c.searchMode;
    overlay.targetAnimationAlphaIndex = -1;
  }
}

TEST_F(Overlay, SearchArrowHiddenWithinTwoDegreesElsePointsAtThePlace) {
  struct Case {
    float yaw, roll, placeAzimuth, placeVertAngle;
    bool visible;
    float angle;
  } cases[] = {
      {1.0f, 1.6f, 1.02f, 1.58f, false, 0},
      {2 * math::kPiF - 0.02f, 1.6f, 0.05f, 1.6f, true, math::kPiF / 2},  // the shorter way across north: to the right
      {1.0f, 1.6f, 1.0f, 1.8f, true, 0},                                  // straight above
      {1.0f, 1.6f, 0.8f, 1.4f, true, -3 * math::kPiF / 4},                // left and below
  };
  for (const auto& c : cases) {
    panorama.selection->target_angle[0] = c.placeAzimuth;
    panorama.selection->target_vert_angle[0] = c.placeVertAngle;
    labels::ViewState state;
    state.yaw = c.yaw;
    state.roll = c.roll;
    overlay.drawArrows(state);
    EXPECT_EQ(overlay.searchArrow().visible, c.visible) << c.placeAzimuth;
    if (c.visible) {
      EXPECT_NEAR(overlay.searchArrow().angle, c.angle, 1e-4) << c.placeAzimuth;
    }
  }
}

TEST_F(Overlay, ActionLabelFadesInAndHidesAfterTwoSecondsExceptTheSearchModeText) {
  labels::ViewState state;
  overlay.showActionInformationLabel("peak", 10.0, state);
  overlay.tick(10.15, state);
  EXPECT_TRUE(overlay.actionLabel().visible);
  EXPECT_FLOAT_EQ(overlay.actionLabel().alpha, 1);
  overlay.tick(11.9, state);
  EXPECT_TRUE(overlay.actionLabel().visible);
  overlay.tick(12.0, state);  // the timer fires: fade out
  overlay.tick(12.2, state);
  EXPECT_FALSE(overlay.actionLabel().visible);

  state.searchMode = true;
  overlay.setTranslate([](const std::string& key) { return key; });
  overlay.showActionInformationLabel("search mode", 20.0, state);
  overlay.tick(40.0, state);
  EXPECT_TRUE(overlay.actionLabel().visible);
  EXPECT_EQ(overlay.actionLabel().text, "search mode");
}

TEST_F(Overlay, PanelsSlideByTheirOwnSizeInFifteenHundredthsOfASecond) {
  labels::ViewState state;
  overlay.showViewDefault(overlay.bottomPanel, 5.0);
  overlay.tick(5.075, state);
  EXPECT_NEAR(overlay.bottomPanel.offset, 0.5f, 1e-3);
  overlay.tick(5.15, state);
  EXPECT_EQ(overlay.bottomPanel.offset, 0);
  EXPECT_TRUE(overlay.bottomPanel.shown);
  overlay.hideViewDefault(overlay.bottomPanel, 6.0);
  overlay.tick(6.15, state);
  EXPECT_EQ(overlay.bottomPanel.offset, 1);
  EXPECT_FALSE(overlay.bottomPanel.shown);

  overlay.showFunctionalityView(7.0);
  overlay.tick(7.2, state);
  EXPECT_EQ(overlay.functionalityPanel.offset, 0);
  overlay.hideFunctionalityView(false, 7.3);  // at once
  EXPECT_EQ(overlay.functionalityPanel.offset, 1);
  EXPECT_FALSE(overlay.functionalityPanel.shown);
}

// Peaks due north at 1, 2, 3.2, 4 and 4.9 km, in front of the wall at 5 km.
class FocusOnTerrain : public Overlay {
 protected:
  FocusOnTerrain() {
    std::string catalogue;
    for (auto [name, north] :
         {std::pair{"One", 1000.0}, {"Two", 2000.0}, {"ThreeTwo", 3200.0}, {"Four", 4000.0}, {"FourNine", 4900.0}}) {
      auto [lat, lon] = placeNorth(north);
      catalogue += placestest::placeLine(name, lat, lon, 3);
    }
    panorama.writeCatalogue(places::kPeak, catalogue);
    panorama.useKind(places::kPeak);
    panorama.selection->findNeighborsArrays(true, true, true);
  }

  std::set<std::string> labelledNames() {
    std::set<std::string> names;
    for (const auto& w : overlay.widgets())
      if (w.alpha > 0) names.insert(w.name);
    return names;
  }
};

TEST_F(FocusOnTerrain, LabelsStartAtThePlacesAroundTheCentreDistance) {
  ASSERT_EQ(panorama.selection->arrayLength, 5);
  // Level towards the wall: the centre meets it at 5 km; the labels start 2 km before it.
  overlay.setCamera(camera);
  labels::ViewState state;
  state.yaw = 0;
  state.roll = math::kPiF / 2;
  overlay.autoFocus(state);
  overlay.draw(state);
  EXPECT_NEAR(overlay.distanceToTarget, 5000, 2 * kPixel);
  EXPECT_EQ(labelledNames(), (std::set<std::string>{"ThreeTwo", "Four", "FourNine"}));
  for (const auto& w : overlay.widgets())
    if (w.alpha > 0) {
      EXPECT_NEAR(w.x, kWidth / 2, 1.0);  // all due north: at the centre column
    }

  // Looking down at the ground 1 km away: every place is beyond 1 km − 2 km.
  const float down = std::atan(5.0f / 1000.0f);
  camera.roll = -down;
  overlay.setCamera(camera);
  state.roll = math::kPiF / 2 - down;
  overlay.autoFocus(state);
  overlay.draw(state);
  EXPECT_NEAR(overlay.distanceToTarget, 1000, 2 * kPixel);
  EXPECT_EQ(labelledNames(), (std::set<std::string>{"One", "Two", "ThreeTwo", "Four", "FourNine"}));

  // Between refreshes the start stays; the labels are projected again.
  state.targetRefreshCount = 3;
  state.roll = math::kPiF / 2;
  camera.roll = 0;
  overlay.setCamera(camera);
  overlay.autoFocus(state);
  overlay.draw(state);
  EXPECT_EQ(labelledNames().size(), 5u);
}

TEST_F(Overlay, StarKindCentresTheFanOnTheFirstStarAboveTheView) {
  // Twelve stars straight ahead, from 0.57 rad below the horizon upwards in steps of 0.1 rad (the
  // sky kinds keep them lowest first); the view looks 0.02 rad below the horizon.
  panorama.useKind(places::kStar);
  auto& s = *panorama.selection;
  const int count = 12;
  s.arrayLength = s.currentNeighborsNumber = count;
  s.neighbor_nameArray.clear();
  for (int j = 0; j < count; ++j) s.neighbor_nameArray.push_back("S" + std::to_string(j));
  s.neighbor_horizAngleArray.assign(count, 0.0f);
  s.neighbor_vertAngleArray.clear();
  for (int j = 0; j < count; ++j) s.neighbor_vertAngleArray.push_back(1.0f + 0.1f * static_cast<float>(j));
  s.neighbor_distanceArray.assign(count, 10.0f);
  s.neighbor_sizeArray.assign(count, 0.0f);
  s.neighbor_visibilityArray.assign(count, 1.0f);
  s.neighbor_indexArray.assign(count, 1);
  s.headingTargetIndex.assign(count, 0);
  ASSERT_EQ(s.mode.nbreTarget, 6);

  camera.roll = -0.02f;
  overlay.setCamera(camera);
  labels::ViewState state;
  state.roll = math::kPiF / 2 - 0.02f;
  overlay.autoFocus(state);
  // The first star above the view is S6 (1.6 rad): the fan starts three earlier.
  EXPECT_EQ(overlay.starElevationIndex, 3);
  std::set<std::string> names;
  for (int i = 0; i < s.mode.nbreTarget; ++i) names.insert(s.target_name[i]);
  EXPECT_EQ(names, (std::set<std::string>{"S3", "S4", "S5", "S6", "S7", "S8"}));

  // Looking near the zenith: no star is higher, the start stays.
  state.roll = 3.0f;
  overlay.autoFocus(state);
  EXPECT_EQ(overlay.starElevationIndex, 3);
}

}  // namespace
