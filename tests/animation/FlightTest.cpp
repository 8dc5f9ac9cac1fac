#include <gtest/gtest.h>

#include <cmath>

#include "animation/CameraAnimations.h"
#include "platform/Math.h"
#include "platform/RunLoop.h"
#include "tests/animation/AnimationDoubles.h"
#include "view/ViewControl.h"

using math::kHalfPiF;
using math::kPiF;

namespace {

// A point `north` and `east` metres from the observer (the flat terrain reads positions as
// metres), tapped in its own direction.
info::DescribedPoint pointAt(float north, float east, int index = 3, const std::string& name = "Piz Test") {
  info::DescribedPoint p;
  p.moreInfoTargetIndex = index;
  p.detail_name = name;
  p.detail_latitude = north;
  p.detail_longitude = east;
  p.detail_altitude = 1000;
  p.targetClickYaw = std::atan2(east, north);
  if (p.targetClickYaw < 0) p.targetClickYaw += math::kTwoPiF;
  p.targetClickRoll = 1.5f;
  return p;
}

struct Flight : ::testing::Test {
  Flight() {
    loop.setManualClock(true);
    terrain.eye = 2000;
    terrain.ground = 1000;
    a.my_altitude = a.newAltitude = 2000;
    a.horizontalHalfFOV = 0.5f;
    a.verticalHalfFOV = 0.3f;
    a.disableGesture = false;
    a.hooks.gesturesEnabled = [this](bool enabled) { gestures = enabled; };
    a.hooks.viewDirection = [this](float yaw, float roll) { direction = {yaw, roll}; };
    a.hooks.orbitOpened = [this](const animation::Orbit360& o) { orbit = o; };
    a.hooks.showLabels = [this] { ++labelsShown; };
    a.hooks.selectPlaces = [this](bool fresh) { selections.push_back(fresh); };
    a.hooks.observerMoved = [this](float lat, float lon, float alt, float, float) { moved = {lat, lon, alt}; };
    a.hooks.elevationHandle = [this](float v) { handle = v; };
    a.hooks.restoreSearchMode = [this] { ++searchRestored; };
    a.hooks.hideAction = [this] { ++actionHidden; };
  }
  ~Flight() override { loop.setManualClock(false); }

  platform::RunLoop& loop = platform::RunLoop::main();
  animtest::RecordingCamera camera;
  animtest::FlatTerrain terrain;
  animtest::RecordingScreen screen;
  animation::CameraAnimations a{camera, terrain, &screen};
  bool gestures = true;
  std::array<float, 2> direction{};
  std::array<float, 3> moved{};
  animation::Orbit360 orbit;
  int labelsShown = 0, searchRestored = 0, actionHidden = 0;
  float handle = -1;
  std::vector<bool> selections;
};

TEST(FlightTables, StopStepAndZoom) {
  struct Case {
    float dx, dy;
    bool moveToNewPosition;
    int stop;
    float distance;
  } cases[] = {
      {0, 2000, false, 0, 1990},       // closer than 3500 m: the 360° view at the first entry
      {0, 10000, false, 130, 3450},    // 50 m a step: stops 69 steps short
      {6000, 8000, false, 130, 3450},  // the same distance in another direction
      {0, 10000, true, 199, 0},        // a move flies all the way
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dy);
    animation::FlightInput in;
    in.dx = c.dx;
    in.dy = c.dy;
    in.glOriginX = 100;
    in.glOriginY = 200;
    in.pointHeight = 1500;
    in.observerAltitude = 2000;
    in.roll = 1.4f;
    in.zoomScale = 3;
    in.moveToNewPosition = c.moveToNewPosition;
    const auto t = animation::computeFlightTables(in);
    EXPECT_EQ(t.stopIndex, c.stop);
    EXPECT_NEAR(t.cameraDistance, c.distance, 0.05f);
    // The last entry is the point (scene x east from the observer's offset, y north less the
    // south offset), its height relative to the observer.
    EXPECT_FLOAT_EQ(t.x[199], 100 + c.dx);
    EXPECT_FLOAT_EQ(t.y[199], c.dy - 200);
    EXPECT_FLOAT_EQ(t.z[199], -500);
    EXPECT_FLOAT_EQ(t.roll[50], 1.4f - math::kHalfPiF);
    // Zoom from the current 3 down to 1 at the stop step.
    EXPECT_FLOAT_EQ(t.zoom[0], c.stop > 0 ? 3.0f : 1.0f);
    EXPECT_FLOAT_EQ(t.zoom[c.stop], 1);
    for (int i = 1; i <= c.stop; ++i) EXPECT_LT(t.zoom[i], t.zoom[i - 1]);
  }
}

TEST(FlightTables, StarModeClimbsAlongTheView) {
  animation::FlightInput in;
  in.yaw = math::kHalfPiF;          // east
  in.roll = math::kHalfPiF + 0.1f;  // slightly up
  in.starMode = true;
  in.dx = 123;  // ignored: a star has no ground position
  const auto t = animation::computeFlightTables(in);
  EXPECT_NEAR(t.x[0], 1000, 1e-3f);
  EXPECT_NEAR(t.y[0], 0, 1e-3f);
  EXPECT_NEAR(t.x[9], 10000, 1e-2f);
  EXPECT_NEAR(t.z[9], 10000 * std::tan(0.1f), 1e-1f);
  EXPECT_EQ(t.stopIndex, 196);  // the last 3.5 km of a 200 km climb
}

TEST_F(Flight, FlyingToAFarPointStepsOnTheClockAndOpensThe360View) {
  a.zoomScale = 2;
  a.pauseMode = false;  // sensor mode: back to it at the end
  a.animateToTarget360ViewMode(pointAt(10000, 0));
  EXPECT_TRUE(a.flying());
  EXPECT_FALSE(gestures);
  EXPECT_TRUE(a.pauseMode);
  EXPECT_TRUE(screen.called("hideBottomBar"));
  EXPECT_FLOAT_EQ(camera.zoom, 2);
  EXPECT_FLOAT_EQ(camera.fovx, 0.5f);
  loop.runFor(129 * animation::kAnimationStepSeconds + 0.001);
  EXPECT_TRUE(a.flying());
  EXPECT_FALSE(screen.called("show360"));
  loop.runFor(animation::kAnimationStepSeconds);
  EXPECT_FALSE(a.flying());
  // At the stop step: 3450 m short of the point, straight north, 500 m down on the way.
  EXPECT_NEAR(camera.z, -6550, 0.5f);
  EXPECT_NEAR(camera.x, 0, 1e-3f);
  EXPECT_NEAR(camera.y, -131 * 1000.0f / 200, 0.01f);
  EXPECT_FLOAT_EQ(camera.zoom, 1);
  EXPECT_TRUE(screen.called("show360"));
  EXPECT_TRUE(screen.called("showMenu"));
  EXPECT_FALSE(screen.called("informationList"));
  EXPECT_EQ(screen.nameLabel, "Piz Test");
  EXPECT_EQ(a.nameLabel360, "Piz Test");
  EXPECT_FLOAT_EQ(camera.vignette, 0.3f);
  EXPECT_TRUE(orbit.active);
  EXPECT_NEAR(orbit.distance, 3450, 0.5f);
  // The orbit's camera lies on the side the flight came from.
  const auto p = orbit.cameraPosition(orbit.alpha, math::kHalfPiF);
  EXPECT_NEAR(p[2], -(10000 - 3450), 0.5f);
  EXPECT_NEAR(p[0], 0, 1.0f);
  EXPECT_TRUE(gestures);
  EXPECT_FALSE(a.pauseMode);
}

TEST_F(Flight, APointCloserThan3500MetresOpensThe360ViewAtOnce) {
  auto p = pointAt(2000, 0, info::kDescribedCentre, "");
  p.detail_latitude = 46.5f;  // shown in the name; the flat terrain reads it as 46.5 m north
  p.detail_longitude = 7.25f;
  p.detail_altitude = 2345;
  a.animateToTarget360ViewMode(p);
  EXPECT_FALSE(a.flying());
  EXPECT_EQ(a.flight.stopIndex, 0);
  EXPECT_EQ(screen.nameLabel, "46.500° - 7.250° (2345 m)");
  // The camera stands at the first table entry.
  EXPECT_NEAR(camera.x, 7.25f / 200, 1e-4f);
  EXPECT_NEAR(camera.z, -46.5f / 200, 1e-4f);
  EXPECT_TRUE(gestures);
  loop.runFor(1.0);
  EXPECT_EQ(a.cameraAnimationIndex, 1);  // nothing more scheduled
}

TEST_F(Flight, TheOwnPositionOpensThe360ViewWithoutAFlight3500MetresAway) {
  a.my_latitude = 300;  // the observer's ground under a 1000 m plain
  a.my_longitude = -200;
  terrain.observerNorth = 300;
  terrain.observerEast = -200;
  a.glOriginX = 40;
  a.glOriginY = -60;
  auto p = pointAt(0, 0, info::kDescribedOwnPosition, "");
  p.myPositionMode = true;
  p.detail_altitude = 1000;
  p.targetClickYaw = 0.7f;
  p.targetClickRoll = 1.3f;
  a.animateToTarget360ViewMode(p);
  EXPECT_FALSE(a.flying());
  EXPECT_TRUE(screen.called("informationList"));
  EXPECT_EQ(screen.nameLabel, "300.000° - -200.000° (1000 m)");
  // Centre: the ground under the observer (1000 m below its eye) at its scene offset.
  const float cx = 40, cy = 60, cz = -1000;
  EXPECT_FLOAT_EQ(orbit.cx, cx);
  EXPECT_FLOAT_EQ(orbit.cy, cy);
  EXPECT_FLOAT_EQ(orbit.cz, cz);
  const float d = std::sqrt((camera.x - cx) * (camera.x - cx) + (camera.y - cz) * (camera.y - cz) +
                            (camera.z + cy) * (camera.z + cy));
  EXPECT_NEAR(d, 3500, 0.5f);
  // Behind the point as seen along the view direction, at the view's angle from the vertical.
  EXPECT_NEAR(camera.x - cx, -3500 * std::sin(1.3f) * std::sin(0.7f), 0.5f);
  EXPECT_NEAR(-(camera.z + cy), -3500 * std::sin(1.3f) * std::cos(0.7f), 0.5f);
  EXPECT_NEAR(camera.y - cz, 3500 * std::cos(1.3f), 0.5f);
  loop.runFor(1.0);
  EXPECT_FALSE(a.flying());
}

TEST_F(Flight, MovingToAPointStandsTheObserverThereFacingBack) {
  a.moveToNewPosition = true;
  auto p = pointAt(8000, 6000);  // 10 km north-east
  p.targetClickRoll = 1.2f;
  a.animateToTarget360ViewMode(p);
  loop.runFor(199 * animation::kAnimationStepSeconds + 0.001);
  EXPECT_FALSE(a.flying());
  EXPECT_FALSE(a.moveToNewPosition);
  EXPECT_FALSE(screen.called("show360"));
  // Observer on the point, 10 m above its ground, the scene offset moved by the way flown.
  EXPECT_FLOAT_EQ(a.my_latitude, 8000);
  EXPECT_FLOAT_EQ(a.my_longitude, 6000);
  EXPECT_FLOAT_EQ(a.my_altitude, 1010);
  EXPECT_EQ(moved, (std::array<float, 3>{8000, 6000, 1010}));
  EXPECT_FLOAT_EQ(camera.altitude, 1010);
  EXPECT_FLOAT_EQ(a.glOriginX, 6000);
  EXPECT_FLOAT_EQ(a.glOriginY, -8000);
  EXPECT_FLOAT_EQ(camera.x, 6000);
  EXPECT_FLOAT_EQ(camera.y, 0);
  EXPECT_FLOAT_EQ(camera.z, -8000);
  EXPECT_NEAR(handle, 1 - 1010.0f / 15000, 1e-6f);
  // Facing back the way it came, the elevation mirrored.
  const float back = p.targetClickYaw + math::kPiF;
  EXPECT_NEAR(a.yaw, back, 1e-5f);
  EXPECT_NEAR(a.roll, math::kPiF - 1.2f, 1e-5f);
  EXPECT_NEAR(camera.yaw, back, 1e-5f);
  EXPECT_NEAR(direction[0], back, 1e-5f);
  EXPECT_TRUE(gestures);
  loop.runFor(0.2);
  EXPECT_EQ(labelsShown, 2);  // at once and after 0.1 s
}

TEST_F(Flight, BackFromThe360ViewPutsTheCameraOnTheObserver) {
  a.glOriginX = 500;
  a.glOriginY = 700;
  a.zoomScale = 1.5f;
  a.animateToTarget360ViewMode(pointAt(2000, 0));
  ASSERT_TRUE(a.target360ViewMode);
  screen.calls.clear();
  a.bottom360BackButtonPressed();
  EXPECT_FALSE(a.target360ViewMode);
  EXPECT_FALSE(a.orbit.active);
  EXPECT_TRUE(screen.called("hide360"));
  EXPECT_TRUE(screen.called("hideMenu"));
  EXPECT_TRUE(a.nameLabel360.empty());
  EXPECT_TRUE(screen.called("hideBottomBar"));
  EXPECT_FLOAT_EQ(camera.x, 500);
  EXPECT_FLOAT_EQ(camera.y, 0);
  EXPECT_FLOAT_EQ(camera.z, 700);
  EXPECT_FLOAT_EQ(camera.vignette, 0.1f);
  EXPECT_FLOAT_EQ(camera.zoom, 1);  // the flight's first zoom (stop step 0: no zoom)
  EXPECT_EQ(selections, std::vector<bool>{false});
  // Turned back to the direction the 360° view opened in.
  EXPECT_NEAR(a.yaw, 0, 1e-6f);
  EXPECT_NEAR(a.roll, 1.5f, 1e-6f);
  loop.runFor(0.2);
  EXPECT_EQ(labelsShown, 2);
}

TEST_F(Flight, BackToTheOpeningPositionAfterAMove) {
  a.my_init_latitude = 1;
  a.my_init_longitude = 2;
  a.my_init_altitude = 2000;
  a.moveToNewPosition = true;
  a.animateToTarget360ViewMode(pointAt(8000, 6000));
  loop.runFor(2.0);
  ASSERT_FLOAT_EQ(a.glOriginX, 6000);
  selections.clear();
  a.resetToInitPositionAfterMove(false);
  EXPECT_FLOAT_EQ(a.glOriginX, 0);
  EXPECT_FLOAT_EQ(a.glOriginY, 0);
  EXPECT_FLOAT_EQ(a.my_latitude, 1);
  EXPECT_FLOAT_EQ(a.my_longitude, 2);
  EXPECT_FLOAT_EQ(camera.altitude, 2000);
  EXPECT_FLOAT_EQ(camera.x, 0);
  EXPECT_FLOAT_EQ(camera.z, 0);
  EXPECT_NEAR(handle, 1 - 2000.0f / 15000, 1e-6f);
  EXPECT_EQ(selections, std::vector<bool>{true});  // fresh neighbours
}

TEST_F(Flight, AfterTheMapPickerTheAltitudeAndSearchComeBack) {
  struct Case {
    bool wasSearchMode;
    int searchRestored, actionHidden;
  } cases[] = {{true, 1, 0}, {false, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wasSearchMode);
    searchRestored = actionHidden = 0;
    a.searchMode = false;
    a.wasSearchMode = c.wasSearchMode;
    a.altitudeBeforeMap = 2345;
    a.my_altitude = 9000;
    gestures = false;
    a.restoreDefaultAfterMap();
    EXPECT_EQ(a.searchMode, c.wasSearchMode);
    EXPECT_FLOAT_EQ(camera.altitude, 2345);
    EXPECT_FLOAT_EQ(a.my_altitude, 2345);
    EXPECT_TRUE(gestures);
    EXPECT_TRUE(screen.called("hideBottomBar"));
    EXPECT_EQ(searchRestored, c.searchRestored);
    EXPECT_EQ(actionHidden, c.actionHidden);
  }
}

}  // namespace
