#include <gtest/gtest.h>

#include <cmath>

#include "platform/Localization.h"
#include "platform/Math.h"
#include "scene/SceneModel.h"
#include "view/ViewControl.h"

using math::kHalfPiF;
using math::kPiF;
using math::kTwoPiF;
using view::GesturePhase;
using view::Point;
using view::ViewControl;

namespace {

platform::Attitude attitude(double roll, double pitch, double yaw) {
  platform::Attitude a;
  a.roll = roll;
  a.pitch = pitch;
  a.yaw = yaw;
  return a;
}

struct Control : ::testing::Test {
  Control() {
    c.setScene(&scene);
    c.hooks.layoutLabels = [this] { ++layouts; };
    c.hooks.showAction = [this](const std::string& text) { actions.push_back(text); };
  }
  scene::SceneModel scene;
  ViewControl c;
  int layouts = 0;
  std::vector<std::string> actions;
};

}  // namespace

TEST(ViewFilter, FactorBlendsTheZoomedAndUnzoomedSmoothingPerSecond) {
  struct Case {
    float L, K, zoom, interval, expected;
  } cases[] = {
      {0.08f, 1, 4, 1.0f / 50, 0.02f},     // sensor mode zoomed in: steadier
      {0.15f, 0.5f, 1, 1.0f / 30, 0.25f},  // touch mode, slow sensor: larger steps
      {0.15f, 0.5f, 1, 1.0f / 50, 0.15f},  // at 50 samples per second the factor is L
      {0.15f, 0.5f, 10, 1.0f / 50, 0.0825f},
  };
  for (const auto& k : cases)
    EXPECT_NEAR(ViewControl::lowPassFactor(k.L, k.K, k.zoom, k.interval), k.expected, 1e-6)
        << k.L << " " << k.K << " " << k.zoom << " " << k.interval;
}

TEST_F(Control, FilterTakesTheShorterWayAcrossNorth) {
  struct Case {
    float oldYaw, target, expectedStep;  // expected step = f × the signed shorter difference
  } cases[] = {
      {6.2f, 0.1f, 0.1f - 6.2f + math::kTwoPiF},  // forward across north, not back through south
      {0.1f, 6.2f, 6.2f - 0.1f - math::kTwoPiF},  // backward across north
      {1.0f, 2.0f, 1.0f},
  };
  for (const auto& k : cases) {
    c.updateMotionInterval = 1.0f / 50;  // f = L = 0.15 at zoom 1
    c.oldYaw = k.oldYaw;
    c.moveYaw = k.target;
    c.oldRoll = c.moveRoll = math::kHalfPiF;
    c.motionUpdate(nullptr);
    EXPECT_NEAR(c.yaw, k.oldYaw + 0.15f * k.expectedStep, 1e-4) << k.oldYaw << " → " << k.target;
    EXPECT_FLOAT_EQ(c.oldYaw, c.yaw);
  }
}

TEST_F(Control, SensorModeTurnsDeviceAnglesIntoCameraAngles) {
  struct Case {
    double roll, pitch, yaw;
    float northOffset;
    float yaw0To2Pi, cameraYaw, cameraPitch;
  } cases[] = {
      {1.2, 0.3, 0.5, 0, math::kTwoPiF - 0.5f, math::kTwoPiF - 0.5f,
       0.3f},  // counter-clockwise device yaw → clockwise azimuth
      {1.2, 0.3, -0.5, 0, 0.5f, 0.5f, 0.3f},
      {1.2, 0.3, 0, 1.0f, 0, 1.0f, 0.3f},     // the compass offset turns the view to true north
      {1.2, 1.4, -0.5, 0, 0.5f, 0.5f, 1.0f},  // picture rotation held at 1 rad
      {1.2, -2.0, -0.5, 0, 0.5f, 0.5f, -1.0f},
  };
  for (const auto& k : cases) {
    c.pauseMode = false;
    c.northOffset = k.northOffset;
    c.rawAngles(attitude(k.roll, k.pitch, k.yaw));
    c.computeTargets();
    EXPECT_NEAR(c.yaw0To2Pi, k.yaw0To2Pi, 1e-6) << k.yaw;
    EXPECT_NEAR(c.yaw, k.cameraYaw, 1e-6) << k.yaw;
    EXPECT_NEAR(c.pitch, k.cameraPitch, 1e-6) << k.pitch;
    EXPECT_NEAR(c.roll, 1.2f, 1e-6);
  }
}

TEST_F(Control, SteadyDeviceConvergesAndTheRendererGetsElevationAndRotation) {
  c.pauseMode = false;
  c.updateMotionInterval = 1.0f / 50;
  const auto a = attitude(math::kHalfPiF + 0.2, 0.1, -1.0);
  for (int i = 0; i < 200; ++i) c.motionUpdate(&a);
  EXPECT_NEAR(c.yaw, 1.0f, 1e-4);
  EXPECT_NEAR(scene.state().yaw, 1.0f, 1e-4);
  EXPECT_NEAR(scene.state().roll, 0.2f, 1e-4);    // elevation above the horizontal
  EXPECT_NEAR(scene.state().pitch, -0.1f, 1e-4);  // the picture turns against the device
  EXPECT_EQ(layouts, 200);                        // the labels follow every update
  EXPECT_EQ(c.targetRefreshCount, 0);             // 200 updates: counted modulo 10
}

TEST_F(Control, QuaternionGivesTheSameAnglesAsTheDeviceInPortrait) {
  c.landscapeInterface = false;
  // Rotation of 0.4 rad about z: yaw 0.4, roll and pitch 0.
  platform::Attitude a;
  a.quaternion[2] = std::sin(0.2);
  a.quaternion[3] = std::cos(0.2);
  c.rawAngles(a);
  EXPECT_NEAR(c.initYaw, 0.4f, 1e-6);
  EXPECT_NEAR(c.initRoll, 0, 1e-6);
  EXPECT_NEAR(c.initPitch, 0, 1e-6);
}

TEST_F(Control, HeadingSetsTheNorthOnlyWhileCalibratingAndWhenValid) {
  c.startWithMode(0, true);  // sensor mode: calibration with the compass
  ASSERT_TRUE(c.calibrateMode);
  ASSERT_TRUE(c.headingUpdatesWanted());
  c.pauseMode = false;
  c.rawAngles(attitude(math::kHalfPiF, 0, -0.5));  // device at 0.5 rad clockwise
  c.computeTargets();
  c.locationManagerDidUpdateHeading({30, -1});  // invalid accuracy: ignored
  EXPECT_FLOAT_EQ(c.northOffset, 0);
  c.locationManagerDidUpdateHeading({30, 5});
  // Landscape: the heading is a quarter turn from the device's long side.
  EXPECT_NEAR(c.northOffset, 30 * math::kPiF / 180 + math::kHalfPiF - 0.5f, 1e-5);
  c.calibrationOK();
  EXPECT_FALSE(c.headingUpdatesWanted());
  const float kept = c.northOffset;
  c.locationManagerDidUpdateHeading({90, 5});  // the compass no longer drives the view
  EXPECT_FLOAT_EQ(c.northOffset, kept);
  EXPECT_TRUE(c.calibrationDone);
}

TEST_F(Control, ManualCalibrationDragsTheNorthWithACentralTouch) {
  c.startWithMode(0, true);
  c.touchesBegan({10, 10});  // outside the central part: nothing
  EXPECT_FALSE(c.manualCalibrateMode);
  c.northOffset = 0.3f;
  c.touchesBegan({640, 360});
  EXPECT_TRUE(c.manualCalibrateMode);
  EXPECT_FALSE(c.headingUpdatesWanted());
  c.touchesMoved({740, 300}, {640, 360});
  // 100 points → 100 × 0.6 × 1.2 ° = 1.2566 rad, times the calibration factor 0.15.
  EXPECT_NEAR(c.northOffset, 0.3f + 0.15f * 100 * 0.6f * 1.2f * math::kPiF / 180, 1e-5);
  EXPECT_FLOAT_EQ(c.manualYOffset, 0);  // the elevation offset is not dragged outside AR
  EXPECT_EQ(actions.back(), platform::tr("manual calibration"));
  c.calibrateBackButtonPressed();
  EXPECT_TRUE(c.pauseMode);
  EXPECT_FALSE(c.calibrateMode);
  EXPECT_FALSE(c.calibrationDone);
}

TEST_F(Control, WithoutAMotionSourceTheSensorStartFallsBackToTouch) {
  c.horizontalHalfFOV = 0.6f;
  c.verticalHalfFOV = 0.35f;
  c.startWithMode(0, false);
  EXPECT_TRUE(c.pauseMode);
  EXPECT_FALSE(c.calibrateMode);
  EXPECT_EQ(c.startMode, 1);
  EXPECT_FLOAT_EQ(c.defaultStabilizatorLowPassFactor, 0.15f);
  EXPECT_FLOAT_EQ(c.stabilizatorZoomInfluence, 0.5f);
  EXPECT_FLOAT_EQ(scene.state().fovx, 1.2f);
  EXPECT_FLOAT_EQ(scene.state().fovy, 0.7f);
}

TEST_F(Control, SensorButtonAfterAConfirmedCalibrationSkipsCalibrating) {
  c.calibrationDone = true;
  c.vrModeButtonPressed();
  EXPECT_FALSE(c.calibrateMode);
  EXPECT_FALSE(c.pauseMode);
  EXPECT_FLOAT_EQ(c.defaultStabilizatorLowPassFactor, 0.08f);
  EXPECT_FLOAT_EQ(c.stabilizatorZoomInfluence, 1);
  c.vrManualModeButtonPressed();
  c.vrModeButtonPressed();  // a mode button was pressed before: calibrate again
  EXPECT_TRUE(c.calibrateMode);
  EXPECT_FLOAT_EQ(scene.state().vignetteIntensity, 0.3f);
}

// ---- touch navigation -----------------------------------------------------------------------------

TEST_F(Control, DragTurnsTheViewAgainstTheFingerScaledByZoomAndDevice) {
  struct Case {
    view::DeviceSizes sizes;
    float zoom, dx, dy;
    float yawChange, rollChange;
  } cases[] = {
      {view::DeviceSizes::phone(), 1, 100, 0, -0.99484f, 0},
      {view::DeviceSizes::phone(), 4, 100, 0, -0.99484f / 4, 0},
      {view::DeviceSizes::tablet(), 1, 100, 0, -1.25664f, 0},
      {view::DeviceSizes::tablet(), 1, 0, -100, 0, -1.04720f},  // dragging up lowers the view
      {view::DeviceSizes::tablet(), 2, -50, 40, 0.31416f, 0.20944f},
  };
  for (const auto& k : cases) {
    ViewControl v(k.sizes);
    v.zoomScale = k.zoom;
    v.yaw = 3;
    v.roll = math::kHalfPiF;
    const Point from{640, 360}, to{640 + k.dx, 360 + k.dy};
    v.touchesBegan(from);
    v.touchesMoved(to, from);
    EXPECT_NEAR(v.moveYaw - 3, k.yawChange, 1e-4) << k.dx << "," << k.dy << " zoom " << k.zoom;
    EXPECT_NEAR(v.moveRoll - math::kHalfPiF, k.rollChange, 1e-4) << k.dx << "," << k.dy << " zoom " << k.zoom;
  }
}

TEST_F(Control, DragsOnTheStripsOrWithGesturesOffDoNotTurn) {
  c.yaw = 1;
  c.moveYaw = 1;
  c.touchesMoved({30, 300}, {20, 300});      // left strip
  c.touchesMoved({1270, 300}, {1260, 300});  // right strip
  EXPECT_FLOAT_EQ(c.moveYaw, 1);
  c.disableGesture = true;
  c.touchesMoved({700, 300}, {600, 300});
  EXPECT_FLOAT_EQ(c.moveYaw, 1);
}

TEST_F(Control, TapIsATouchThatEndsWithinATenthOfAPoint) {
  std::vector<Point> taps;
  c.hooks.tapLabels = [&](Point p) { taps.push_back(p); };
  struct Case {
    float moved;
    bool tap;
  } cases[] = {{0, true}, {0.05f, true}, {0.2f, false}, {12, false}};
  for (const auto& k : cases) {
    c.touchesBegan({500, 400});
    EXPECT_EQ(c.touchesEnded({500 + k.moved, 400}), k.tap) << k.moved;
  }
  EXPECT_EQ(taps.size(), 2u);
}

TEST_F(Control, PinchZoomsInAndOutWithinOneToTen) {
  c.horizontalHalfFOV = 0.6f;
  c.verticalHalfFOV = 0.35f;
  c.pinchZoomGestureDetected(GesturePhase::Began, 1);
  for (int i = 0; i < 10; ++i) c.pinchZoomGestureDetected(GesturePhase::Changed, 2);
  EXPECT_NEAR(c.zoomScale, 2.2f, 1e-5);
  EXPECT_NEAR(scene.state().fovx, 1.2f / 2.2f, 1e-5);
  EXPECT_NEAR(scene.state().fovy, 0.7f / 2.2f, 1e-5);
  EXPECT_NEAR(scene.state().zoom, 2.2f, 1e-5);
  EXPECT_EQ(actions.back(), "2.2x");
  c.pinchZoomGestureDetected(GesturePhase::Changed, 0.5f);
  EXPECT_NEAR(c.zoomScale, 2.08f, 1e-5);
  for (int i = 0; i < 100; ++i) c.pinchZoomGestureDetected(GesturePhase::Changed, 0.5f);
  EXPECT_FLOAT_EQ(c.zoomScale, 1);
  for (int i = 0; i < 200; ++i) c.pinchZoomGestureDetected(GesturePhase::Changed, 3);
  EXPECT_FLOAT_EQ(c.zoomScale, 10);
  c.pinchZoomGestureDetected(GesturePhase::Ended, 3);
  EXPECT_FALSE(c.zoomMode);
  c.calibrateMode = true;  // no zoom while calibrating
  c.pinchZoomGestureDetected(GesturePhase::Began, 1);
  c.pinchZoomGestureDetected(GesturePhase::Changed, 0);
  EXPECT_FLOAT_EQ(c.zoomScale, 10);
}

TEST_F(Control, AltitudeHandleKeepsTheObserverAboveStartOrTerrain) {
  c.my_latitude = c.my_init_latitude = 46.5f;
  c.my_longitude = c.my_init_longitude = 7.5f;
  c.my_altitude = c.my_init_altitude = 1205;
  c.hooks.terrainAltitude = [](float, float) { return std::optional<float>(1200); };
  float reported = 0;
  c.hooks.altitudeChanged = [&](float a) { reported = a; };
  c.panElevationGestureDetected(GesturePhase::Began, 0);
  c.panElevationGestureDetected(GesturePhase::Changed, -100);  // up 100 points: +700 m on a tablet
  EXPECT_FLOAT_EQ(c.my_altitude, 1905);
  EXPECT_FLOAT_EQ(reported, 1905);
  EXPECT_NEAR(scene.state().zFar, std::sqrt(1905.0f * 1905 + 30000.0f * 30000), 1);
  c.panElevationGestureDetected(GesturePhase::Changed, 1000);  // far down: held at the start altitude
  EXPECT_FLOAT_EQ(c.my_altitude, 1205);
  c.panElevationGestureDetected(GesturePhase::Ended, 0);
  EXPECT_FALSE(c.elevationMode);

  // Away from the start the observer stays more than 5 m above the terrain.
  c.my_latitude = 46.51f;
  c.my_altitude = 1300;
  c.panElevationGestureDetected(GesturePhase::Began, 0);
  c.panElevationGestureDetected(GesturePhase::Changed, 14);  // −98 m → 1202 m: too low, undone
  EXPECT_FLOAT_EQ(c.my_altitude, 1300);
  c.panElevationGestureDetected(GesturePhase::Changed, 13);  // −91 m → 1209 m
  EXPECT_FLOAT_EQ(c.my_altitude, 1209);
}

TEST_F(Control, TimeHandleMovesTheDayAndStopsAtItsEnds) {
  std::vector<float> lightings;
  c.hooks.lightingChanged = [&](float l) { lightings.push_back(l); };
  c.lighting = 0.5f;
  c.panLightingGestureDetected(GesturePhase::Began, 0);
  c.panLightingGestureDetected(GesturePhase::Changed, -125);  // up 125 points: +0.1 day
  EXPECT_NEAR(c.lighting, 0.6f, 1e-6);
  c.panLightingGestureDetected(GesturePhase::Changed, 10000);
  EXPECT_FLOAT_EQ(c.lighting, 0);
  c.panLightingGestureDetected(GesturePhase::Ended, 0);
  ASSERT_EQ(lightings.size(), 2u);
  EXPECT_NEAR(lightings[0], 0.6f, 1e-6);
  EXPECT_FALSE(c.lightingMode);
  float fog = -1;
  c.hooks.fogChanged = [&](float f) { fog = f; };
  c.fogMode = true;
  c.panLightingGestureDetected(GesturePhase::Changed, -250);
  EXPECT_NEAR(fog, 0.2f, 1e-6);
  EXPECT_EQ(lightings.size(), 2u);  // the time stays
}

TEST_F(Control, WalkingStepsAlongTheViewUnlessTheTerrainIsHigher) {
  c.yaw = c.oldYaw = c.moveYaw = math::kHalfPiF;  // looking east
  c.roll = c.oldRoll = c.moveRoll = math::kHalfPiF;
  c.my_altitude = 1500;
  c.my_latitude = 46.5f;
  c.my_longitude = 7.5f;
  float ground = 1000;
  std::pair<float, float> step;
  c.hooks.moveOneStep = [&](float dx, float dy) {
    step = {dx, dy};
    return std::optional<std::pair<float, float>>({46.5f, 7.5f + dx * 0.0005f});
  };
  c.hooks.terrainAltitude = [&](float, float) { return std::optional<float>(ground); };
  c.startMoveForward({640, 680});
  c.dragMoveForward({640, 580});  // 100 points up: forward
  c.motionUpdate(nullptr);
  EXPECT_NEAR(step.first, 100 * c.updateMotionInterval * 0.7f, 1e-4);
  EXPECT_NEAR(step.second, 0, 1e-4);
  EXPECT_GT(c.my_longitude, 7.5f);
  EXPECT_GT(c.glOriginX, 0);
  const float longitude = c.my_longitude;
  ground = 2000;
  c.motionUpdate(nullptr);
  EXPECT_FLOAT_EQ(c.my_longitude, longitude);
  EXPECT_EQ(actions.back(), platform::tr("move impossible"));
  c.stopMoveForward();
  EXPECT_FALSE(c.moveForward);
}

TEST_F(Control, In360ViewADragOrbitsTheCameraAroundThePoint) {
  struct Case {
    float zoom, dx, dy;
    float alphaChange, betaChange;  // 0.6° and 0.5° a point × 1.2 (tablet) × 1.5
  } cases[] = {
      {1, 100, 0, 1.88496f, 0},   // the landscape follows the finger: the view turns left
      {2, 100, 0, 1.88496f, 0},   // zoom does not slow the orbit
      {1, 0, -40, 0, -0.62832f},  // dragging up takes the camera higher over the point
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.dy);
    scene::SceneModel model;
    const scene::FrameState& r = model.state();
    ViewControl v;
    v.setScene(&model);
    v.zoomScale = k.zoom;
    v.updateMotionInterval = 1.0f / 50;
    v.orbit = {};
    v.orbit.active = true;
    v.orbit.distance = 3000;
    v.orbit.cx = 100;
    v.orbit.cy = 200;
    v.orbit.cz = -300;
    const float alpha = 3 * math::kHalfPiF - 0.5f, beta = 1.4f;  // looking at azimuth 0.5 rad, slightly down
    v.orbit.alpha = v.orbit.oldAlpha = v.orbit.moveAlpha = alpha;
    v.orbit.beta = v.orbit.oldBeta = v.orbit.moveBeta = beta;
    v.touchesBegan({640, 360});
    v.touchesMoved({640 + k.dx, 360 + k.dy}, {640, 360});
    for (int i = 0; i < 400; ++i) v.motionUpdate(nullptr);
    EXPECT_NEAR(v.orbit.alpha - alpha, k.alphaChange, 1e-3f);
    EXPECT_NEAR(v.orbit.beta - beta, k.betaChange, 1e-3f);
    // On the orbit, looking at its centre.
    const float ex = r.x - 100, ey = r.y + 300, ez = -r.z - 200;  // east, up, north from the point
    EXPECT_NEAR(std::sqrt(ex * ex + ey * ey + ez * ez), 3000, 0.5f);
    const float lookYaw = std::atan2(-ex, -ez), lookElevation = std::atan2(-ey, std::hypot(ex, ez));
    EXPECT_NEAR(std::remainder(r.yaw - lookYaw, math::kTwoPiF), 0, 1e-3f);
    EXPECT_NEAR(r.roll, lookElevation, 1e-3f);
    // A tap in the 360° view is not a tap on the labels.
    v.touchesBegan({500, 400});
    EXPECT_FALSE(v.touchesEnded({500, 400}));
  }
}

namespace {

// In sensor mode the device turns the 360° view's orbit: the view keeps looking the way the
// device looks, from a camera on the orbit; gestures off (an animation running) leave it alone.
TEST(SensorOrbit, TheDeviceTurnsThe360ViewsOrbit) {
  struct Case {
    const char* what;
    double roll, yaw;  // the device's raw angles (roll π/2: level; yaw anticlockwise)
    bool gesturesOff;
    float alphaChange, beta;
  } cases[] = {
      {"held as when the view began", math::kHalfPiF, -0.5, false, 0, math::kHalfPiF},
      {"turned 0.4 rad right", math::kHalfPiF, -0.9, false, -0.4f, math::kHalfPiF},
      {"tilted 0.3 rad up", math::kHalfPiF + 0.3, -0.5, false, 0, math::kHalfPiF + 0.3f},
      {"straight down: just above the point", 0, -0.5, false, 0, 0.005f},
      {"straight up: just below it", math::kPiF, -0.5, false, 0, 3.1365926f},
      {"during an animation", math::kHalfPiF + 0.3, -0.9, true, 0, 1.4f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    scene::SceneModel model;
    const scene::FrameState& r = model.state();
    ViewControl v;
    v.setScene(&model);
    v.pauseMode = false;
    v.updateMotionInterval = 1.0f / 50;
    v.orbit = {};
    v.orbit.active = true;
    v.orbit.distance = 3000;
    // The view began looking at azimuth 0.5 rad, 0.17 rad down.
    v.orbit.eyeYaw = 0.5f;
    v.orbit.eyeRoll = -0.17f;
    v.orbit.motionAlpha = 3 * math::kHalfPiF - 0.5f;
    v.orbit.motionBeta = math::kHalfPiF + 0.17f;
    const float alpha = v.orbit.motionAlpha, beta = 1.4f;
    v.orbit.alpha = v.orbit.oldAlpha = v.orbit.moveAlpha = alpha;
    v.orbit.beta = v.orbit.oldBeta = v.orbit.moveBeta = beta;
    v.disableGesture = k.gesturesOff;
    const auto a = attitude(k.roll, 0, k.yaw);
    for (int i = 0; i < 400; ++i) v.motionUpdate(&a);
    EXPECT_NEAR(std::remainder(v.orbit.alpha - alpha, math::kTwoPiF), k.alphaChange, 1e-3f);
    EXPECT_NEAR(v.orbit.beta, k.beta, 1e-3f);
    if (k.gesturesOff) continue;
    // The view looks the device's way and at the orbit's centre.
    EXPECT_NEAR(std::remainder(r.yaw - (-k.yaw), math::kTwoPiF), 0, 1e-3f);
    EXPECT_NEAR(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z), 3000, 0.5f);
    EXPECT_NEAR(r.roll, std::atan2(-r.y, std::hypot(r.x, r.z)), 1e-3f);
  }
}

}  // namespace
