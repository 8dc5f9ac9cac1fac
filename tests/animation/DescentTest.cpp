#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "animation/CameraAnimations.h"
#include "engine/EngineViewController.h"
#include "platform/Localization.h"
#include "platform/Math.h"
#include "platform/RunLoop.h"
#include "tests/animation/AnimationDoubles.h"
#include "view/ViewControl.h"

using math::kHalfPiF;

namespace {

struct Descent : ::testing::Test {
  Descent() {
    loop.setManualClock(true);
    terrain.eye = 2000;
    a.newAltitude = a.my_altitude = 2000;
    a.yaw = 1.0f;
    a.roll = math::kHalfPiF;  // level: the ray has to be lowered before it meets the ground
    a.hooks.gesturesEnabled = [this](bool enabled) { gestures = enabled; };
    a.hooks.startManualMode = [this] { started.push_back("manual"); };
    a.hooks.startSensorMode = [this] { started.push_back("sensor"); };
    a.hooks.startPlane = [this] { started.push_back("plane"); };
    a.hooks.startARMode = [this] {
      started.push_back("ar");
      return true;
    };
    a.hooks.showLabels = [this] { ++labelsShown; };
    a.hooks.showAction = [this](const std::string& text) { actions.push_back(text); };
    a.hooks.alert = [this](const std::string& t, const std::string& m, const std::string& b) {
      alerts.push_back(t + "|" + m + "|" + b);
    };
  }
  ~Descent() override { loop.setManualClock(false); }

  void prepare(float viewDistance) {
    a.visibilityDistance = a.startSatelliteAltitude = viewDistance;
    a.altitudeElevationStepNumber = engine::EngineViewController::descentStepCount(viewDistance);
  }

  platform::RunLoop& loop = platform::RunLoop::main();
  animtest::RecordingCamera camera;
  animtest::FlatTerrain terrain;
  animtest::RecordingScreen screen;
  animation::CameraAnimations a{camera, terrain, &screen};
  bool gestures = false;
  int labelsShown = 0;
  std::vector<std::string> started, actions, alerts;
};

TEST_F(Descent, TakesTheStepsOfItsHeightOneTimerApart) {
  struct Case {
    float viewDistance;
    int steps;
  } cases[] = {{80000, 206}, {40000, 104}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewDistance);
    camera.altitudes.clear();
    gestures = false;
    prepare(c.viewDistance);
    a.startElevationPause = true;
    a.startDescent();
    // Held at the top while the loading screen waits for the click, the whole landscape drawn.
    ASSERT_EQ(camera.altitudes.size(), 1u);
    EXPECT_TRUE(camera.full);
    const float top = camera.altitudes[0];
    EXPECT_LE(top, 2000 + c.viewDistance);
    EXPECT_GT(top, 2000 + c.viewDistance - 1000);
    EXPECT_FLOAT_EQ(camera.zFar, std::sqrt(top * top + c.viewDistance * c.viewDistance));
    loop.runFor(1.0);
    EXPECT_EQ(camera.altitudes.size(), 1u);

    a.startElevationPause = false;
    const double begin = loop.now();
    a.elevateToSatelliteView();  // the click shows the second step, timers the others
    EXPECT_FALSE(camera.full);   // culling while moving
    loop.runFor((c.steps - 3) * animation::kAnimationStepSeconds + 0.001);
    EXPECT_TRUE(a.descending());
    EXPECT_FALSE(gestures);
    loop.runFor(animation::kAnimationStepSeconds);
    EXPECT_FALSE(a.descending());
    EXPECT_NEAR(loop.now() - begin, (c.steps - 2) * animation::kAnimationStepSeconds, 0.002);
    EXPECT_EQ(static_cast<int>(camera.altitudes.size()), c.steps);
    EXPECT_FLOAT_EQ(camera.altitude, 2000);  // on the observer
    EXPECT_FLOAT_EQ(a.my_altitude, 2000);
    EXPECT_FLOAT_EQ(camera.zFar, c.viewDistance);
    EXPECT_TRUE(gestures);
    EXPECT_TRUE(a.altitudeSatelliteElevation.empty());  // tables released
  }
}

TEST_F(Descent, ReachesTheObserverWithoutAJump) {
  struct Case {
    float viewDistance, eye, ground, roll;
  } cases[] = {
      {80000, 2000, 1000, math::kHalfPiF},  // level view over a plain 1000 m below
      {40000, 600, 500, 1.2f},              // looking down from 100 m
      {30000, 3100, 400, 1.55f},            // a high summit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewDistance);
    terrain.eye = c.eye;
    terrain.ground = c.ground;
    camera.altitudes.clear();
    camera.rolls.clear();
    prepare(c.viewDistance);
    a.newAltitude = c.eye;
    a.roll = c.roll;
    a.startDescent();
    loop.runFor(2.0);
    const auto& alt = camera.altitudes;
    const auto& roll = camera.rolls;
    ASSERT_EQ(alt.size(), roll.size());
    ASSERT_GT(alt.size(), 50u);
    for (size_t k = 1; k < alt.size(); ++k) {
      const float drop = alt[k - 1] - alt[k];
      EXPECT_GE(drop, 99.0f) << k;
      EXPECT_LE(drop, 1000.5f) << k;
      // The view rises steadily from straight down to the observer's view, never back.
      EXPECT_GE(roll[k], roll[k - 1] - 1e-6f) << k;
      EXPECT_LE(roll[k] - roll[k - 1], 0.5f) << k;
    }
    EXPECT_FLOAT_EQ(alt.back(), c.eye);
    // Straight down (elevation −90°) over the upper four fifths, then the camera lands looking
    // where the ray met the ground.
    EXPECT_FLOAT_EQ(roll.front(), -math::kHalfPiF);
    EXPECT_NEAR(roll[alt.size() / 2], -math::kHalfPiF, 1e-6f);
    EXPECT_NEAR(roll.back() + math::kHalfPiF, a.descent.lookRoll, 1e-4f);
  }
}

TEST_F(Descent, LowersALevelRayByTenthsOfADegreeUntilItMeetsTheGround) {
  prepare(40000);
  terrain.range = 1e9f;
  a.roll = math::kHalfPiF + 0.05f;  // looking 3° up: 29 lowerings reach the horizontal, one more meets the plain
  a.computeSatelliteElevationParameters();
  // The first lowered ray below the horizontal: within one 0.1° step under it.
  EXPECT_LT(a.descent.lookRoll, math::kHalfPiF);
  EXPECT_GT(a.descent.lookRoll, math::kHalfPiF - 0.0017453292f);
  EXPECT_EQ(terrain.rays, 30 + 1);  // 30 rays to the hit, one more for its position
  EXPECT_NEAR(a.descent.distance / (1000 * std::tan(a.descent.lookRoll)), 1, 1e-3);
  EXPECT_FLOAT_EQ(a.descent.lookHeight, 1000);
  ASSERT_EQ(static_cast<int>(a.rollSatelliteElevation.size()), 104);
  EXPECT_EQ(a.satelliteParametersElevation.size(), 4u);
}

TEST_F(Descent, WithoutAnyGroundTheDescentLooksStraightDown) {
  terrain.ground = 5000;  // above the eye: no ray meets it
  prepare(40000);
  a.computeSatelliteElevationParameters();
  EXPECT_EQ(a.descent.distance, 0);
  for (float r : a.rollSatelliteElevation) EXPECT_NEAR(r, 0, 1e-6f);
}

TEST_F(Descent, StartModeDecidesTheControlAfterTheLastStep) {
  struct Case {
    int startMode;
    bool trueLocalization, planeGame;
    std::string started;
    bool alert;
    int labelsAfterATenth;
  } cases[] = {
      {1, false, false, "manual", false, 1}, {0, false, false, "sensor", false, 0},
      {2, false, false, "sensor", true, 0},  // not the device's position: the alert says why
      {2, true, false, "ar", false, 0},      {0, false, true, "plane", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startMode);
    started.clear();
    alerts.clear();
    actions.clear();
    labelsShown = 0;
    prepare(1000);
    a.startMode = c.startMode;
    a.isTrueLocalization = c.trueLocalization;
    a.planeGameMode = c.planeGame;
    a.startDescent();
    loop.runFor(0.5);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], c.started);
    const std::string alert =
        c.alert ? platform::tr("ar position") + "|" + platform::tr("ar position detail") + "|" + platform::tr("OK")
                : "";
    EXPECT_EQ(alerts.empty() ? "" : alerts[0], alert);
    EXPECT_EQ(labelsShown, c.labelsAfterATenth);
    if (c.started == "manual") {
      EXPECT_EQ(actions, std::vector<std::string>{platform::tr("pause mode")});
    }
  }
}

}  // namespace
