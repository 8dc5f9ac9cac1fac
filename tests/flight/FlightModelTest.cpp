/*
 * Drives the flight step frame by frame with fixed frame times and checks pose, speed, position
 * and sounds. Most tests take a plane from flyingPlane, write throttle, boost or joystick straight
 * into its public fields, call computeLoop and read the results from the same object. Sound calls
 * go to a RecordingSounds declared before the plane, so that it outlives the plane that calls it.
 * The cockpit test at the end skips the flight step and sets the advance per frame by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "flight/FlightModel.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Records every sound call of the flight step.
struct RecordingSounds : flight::SoundSink {
  // Keys in call order with repeats kept, so that count can tell one bang from two.
  std::vector<std::string> played;
  int retunes = 0;
  void playSound(const char* key) override { played.emplace_back(key); }
  void playSoundWithSpeed(float, bool, float, float, float, float) override { ++retunes; }
  int count(const std::string& key) const {
    int n = 0;
    for (const auto& k : played) n += k == key;
    return n;
  }
};

// A plane reset at the origin, flying, its frame-time ring full of dt.
flight::FlightModel flyingPlane(float startYaw = 0, float dt = 1.0f / 60, flight::SoundSink* sounds = nullptr,
                                float startRoll = kPi / 2) {
  flight::FlightModel plane(sounds);
  // The start angles have to be in place before the reset, which takes the pose from them.
  plane.startYaw = startYaw;
  plane.startRoll = startRoll;
  plane.reInitPlane(false, {0, 0, 0});
  for (int i = 0; i < 30; ++i) plane.computeLoop(dt);  // not flying yet: only the ring moves
  plane.playPlane();
  return plane;
}

// Yaw runs clockwise seen from above, with north at -z and east at +x: 0 gives (0, -1) and π/2
// gives (1, 0).
TEST(FlightModel, ResetPointsTheNoseAlongTheStartHeadingWithWingsLevel) {
  struct Case {
    float yaw;
    float hx, hz;
  } cases[] = {{0, 0, -1}, {kPi / 2, 1, 0}, {kPi, 0, 1}, {3 * kPi / 2, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaw);
    auto plane = flyingPlane(c.yaw);
    plane.computeLoop(1.0f / 60);
    EXPECT_NEAR(plane.planeHeading.x, c.hx, 1e-5);
    EXPECT_NEAR(plane.planeHeading.y, 0, 1e-5);
    EXPECT_NEAR(plane.planeHeading.z, c.hz, 1e-5);
    EXPECT_NEAR(plane.planeUp.y, -1, 1e-5);  // the belly points down
    // The remainder folds the difference into -π to π, so a yaw reported as -π/2 still matches the
    // start yaw 3π/2.
    const float off = std::fabs(std::remainder(plane.planeHeadingYaw - c.yaw, 2 * kPi));
    EXPECT_LT(off, 1e-4);
  }
}

TEST(FlightModel, AfterAResetThePlaneCruisesAtTheThrottleSpeedWhateverTheFrameRate) {
  for (float dt : {1.0f / 30, 1.0f / 60, 1.0f / 120}) {
    SCOPED_TRACE(dt);
    auto plane = flyingPlane(0, dt);
    // Rounded, because 1 / dt in floats can land just below a whole number and a plain cast would
    // lose a frame.
    const int oneSecond = static_cast<int>(std::lround(1 / dt));
    for (int i = 0; i < oneSecond; ++i) plane.computeLoop(dt);
    // tan(0.3) × 360 m/s in level flight (the throttle stays at its reset value 0.3).
    EXPECT_NEAR(plane.planeSpeed, 111.4, 0.5);
    EXPECT_EQ(plane.stallTranslation, 0);
    EXPECT_NEAR(plane.planePosition.y, 0, 1e-3);
    // One second at about 111 m/s covers about 111 m, so 100 leaves some slack.
    EXPECT_LT(plane.planePosition.z, -100);  // flew north
  }
}

TEST(FlightModel, WithoutThrottleThePlaneStallsSinksAndDropsItsNose) {
  RecordingSounds sounds;
  auto plane = flyingPlane(0, 1.0f / 60, &sounds);
  // Both values are cleared so that neither can hold the plane at its reset throttle of 0.3.
  plane.joystickThrottle = plane.throttle = 0;
  for (int i = 0; i < 120; ++i) plane.computeLoop(1.0f / 60);
  EXPECT_GT(plane.stallTranslation, 0);
  EXPECT_LT(plane.planePosition.y, -1.0f);
  EXPECT_LT(plane.planeHeading.y, -0.05f);  // nose down
  // The stall sound is requested again frame after frame, not once per stall. Of 120 steps, 20 are
  // left for the stall to set in.
  EXPECT_GE(sounds.count("stall"), 100);
}

TEST(FlightModel, FullBoostAdvancesAtLeastFiftyMetresPerFrameAtAnyFrameRate) {
  for (float dt : {1.0f / 30, 1.0f / 60, 1.0f / 120}) {
    SCOPED_TRACE(dt);
    auto plane = flyingPlane(0, dt);
    // Setting the smoothed boost together with its target skips the ramp, so the very first step
    // runs at full boost.
    plane.boost = plane.boostValue = 1;
    plane.computeLoop(dt);
    // The advance is counted in metres per frame, so the floor of 50 is the same for all three
    // frame times, although a shorter frame would otherwise cover less ground.
    EXPECT_FLOAT_EQ(plane.acceleration, 50.0f);
    EXPECT_NEAR(glm::length(plane.planePosition), 50.0f, 1e-3);
  }
}

TEST(FlightModel, TheSonicBangPlaysOncePerCrossingAndOnlyInTheAirshowView) {
  struct Case {
    int view;
    int bangs;
  } cases[] = {{flight::kViewAirshow, 1}, {flight::kViewCockpit, 0}, {flight::kViewBehind, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    RecordingSounds sounds;
    auto plane = flyingPlane(0, 1.0f / 60, &sounds);
    plane.planeView = c.view;
    plane.boostValue = 1;  // the smoothed boost rises to full, far past 340 m/s
    // Five seconds at full boost: the plane stays supersonic long after the crossing, so a count
    // of 1 also shows that the bang does not repeat while the speed remains high.
    for (int i = 0; i < 300; ++i) plane.computeLoop(1.0f / 60);
    EXPECT_GT(plane.planeSpeed, 340);
    EXPECT_EQ(sounds.count("sonicBang"), c.bangs);
  }
  // Slowing below the speed of sound and crossing again bangs again.
  RecordingSounds sounds;
  auto plane = flyingPlane(0, 1.0f / 60, &sounds);
  plane.planeView = flight::kViewAirshow;
  for (int crossing = 0; crossing < 2; ++crossing) {
    plane.boostValue = 1;
    for (int i = 0; i < 300; ++i) plane.computeLoop(1.0f / 60);
    plane.boostValue = 0;
    // Ten seconds without boost bring the speed back under 340 m/s, which arms the bang for the
    // second round.
    for (int i = 0; i < 600; ++i) plane.computeLoop(1.0f / 60);
    EXPECT_LT(plane.planeSpeed, 340);
  }
  EXPECT_EQ(sounds.count("sonicBang"), 2);
}

TEST(FlightModel, PausingZeroesAdvanceAndTurnsButKeepsThePoseAndResumingContinues) {
  auto plane = flyingPlane();
  plane.joystickRoll = 1.65f;
  plane.joystickReleased = false;
  for (int i = 0; i < 30; ++i) plane.computeLoop(1.0f / 60);
  const glm::mat4 pose = plane.planeRotationAxisGL;
  const glm::vec3 where = plane.planePosition;
  plane.pausePlane();
  EXPECT_EQ(plane.acceleration, 0);
  EXPECT_EQ(plane.angleRoll, 0);
  for (int i = 0; i < 30; ++i) plane.computeLoop(1.0f / 60);
  // Compared exactly, not within a tolerance: thirty paused steps must leave the matrix untouched,
  // and even rounding from turning it by tiny angles would show here.
  EXPECT_EQ(plane.planeRotationAxisGL, pose);
  EXPECT_EQ(plane.planePosition, where);
  plane.playPlane();
  plane.computeLoop(1.0f / 60);
  // A single frame at about 111 m/s moves the plane roughly 1.9 m, so more than 1 m means that the
  // full advance is back on the first step.
  EXPECT_GT(glm::length(plane.planePosition - where), 1.0f);
}

TEST(FlightModel, ADiveGainsAdvanceAndAClimbLosesIt) {
  // Same throttle; the previous frame's height change adds 3 m/s of advance per metre lost.
  struct Case {
    float altitudeChange;  // metres lost last frame
    float expectedSpeedChange;
  } cases[] = {{1.0f, 3.0f}, {-1.0f, -3.0f}, {0.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.altitudeChange);
    auto plane = flyingPlane();
    // A second of level flight first, so that the baseline is steady and the later difference
    // comes from the height change alone.
    for (int i = 0; i < 60; ++i) plane.computeLoop(1.0f / 60);
    // Metres per frame times 60 frames gives metres per second.
    const float level = plane.acceleration * 60;
    // Overwritten between two steps, because the next step reads the value left by the previous
    // one. One metre lost adds 3 m/s, which is 0.05 m per frame.
    plane.altitudeChangeFactor = c.altitudeChange;
    plane.computeLoop(1.0f / 60);
    EXPECT_NEAR(plane.acceleration * 60 - level, c.expectedSpeedChange, 0.05f);
  }
}

TEST(FlightModel, TurningCostsSpeed) {
  // Wings vertical (start roll 0): pulling the stick turns the plane without climbing or diving.
  auto straight = flyingPlane(0, 1.0f / 60, nullptr, 0);
  // Both planes start alike and are stepped in lockstep; the stick is the sole difference, so a
  // speed gap can be put down to the turn.
  auto turning = flyingPlane(0, 1.0f / 60, nullptr, 0);
  turning.joystickPitch = 0.5f;  // full stick back
  turning.joystickReleased = false;
  for (int i = 0; i < 120; ++i) {
    straight.computeLoop(1.0f / 60);
    turning.computeLoop(1.0f / 60);
  }
  // The height must hold, since a climb or dive would change the speed too and blur the
  // comparison.
  EXPECT_NEAR(turning.planePosition.y, 0, 0.01);
  EXPECT_GT(glm::length(turning.planeHeading - straight.planeHeading), 0.5f);  // turned by more than 30°
  EXPECT_GT(turning.rotationDeceleration, 1.0f);
  EXPECT_LT(turning.planeSpeed, straight.planeSpeed - 1.0f);
}

TEST(FlightModel, ACollectedOrbPlaysOnceAndACrashResetPlaysTheCrash) {
  RecordingSounds sounds;
  auto plane = flyingPlane(0, 1.0f / 60, &sounds);
  // The step consumes this flag: it plays the orb and clears it, so the second step stays silent.
  plane.orbCollected = true;
  plane.computeLoop(1.0f / 60);
  plane.computeLoop(1.0f / 60);
  EXPECT_EQ(sounds.count("orb"), 1);
  EXPECT_FALSE(plane.orbCollected);
  // The first argument marks a crash. The second reset passes false and must not add another crash
  // sound.
  plane.reInitPlane(true, {10, 20, 30});
  plane.reInitPlane(false, {10, 20, 30});
  EXPECT_EQ(sounds.count("crash"), 1);
  EXPECT_GT(sounds.retunes, 0);
}

TEST(FlightModel, TheFirstStepAfterAResetAwayFromTheOriginMeasuresTheTrueSpeed) {
  auto plane = flyingPlane();
  // The jump is over 14 km. If the reset kept the old position as the previous one, the first step
  // would measure that jump as speed and the 900 m as a climb.
  plane.reInitPlane(false, {-12000, 900, 8000});
  plane.computeLoop(1.0f / 60);
  EXPECT_NEAR(plane.planeSpeed, 111.4, 0.5);
  EXPECT_NEAR(plane.altitudeChangeFactor, 0, 1e-3);
}

TEST(FlightModel, TheCockpitSwellsWithTheMeanAdvanceOfTheLastTenFramesExceptWhilePaused) {
  struct Case {
    const char* name;
    float acceleration;  // metres per frame, held for ten frames
    bool paused;
    float scale;
  };
  // The scale is the tenth root of the mean advance, with 1 as its lower limit: 2 to the tenth is
  // 1024, so 1024 gives 2, while 0.5 would give about 0.93 and is held at 1.
  const Case cases[] = {
      {"1024 m per frame: the tenth root", 1024, false, 2},
      {"under a metre per frame: never shrinks", 0.5f, false, 1},
      {"paused: the ring and S stay", 1024, true, 1},
  };
  for (const Case& c : cases) {
    flight::FlightModel plane;
    plane.planeState = c.paused ? flight::kPaused : flight::kFlying;
    plane.acceleration = c.acceleration;
    // Ten equal frames make the mean equal to the value under test; with fewer, older ring entries
    // would still count.
    for (int i = 0; i < 10; ++i) {
      plane.planeScaleAxisGL = glm::mat4(1.0f);  // the flight step's reset
      plane.prepareCockpitFrame();
    }
    EXPECT_NEAR(plane.planeScaleAxisGL[0][0], c.scale, 1e-4) << c.name;
    EXPECT_NEAR(plane.planeScaleAxisGL[2][2], c.scale, 1e-4) << c.name;
  }
  // The cockpit matrix carries the last frame's projection and model-view through T, R and S.
  flight::FlightModel plane;
  plane.planeTranslationAxisGL = glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0));
  const glm::mat4 projection = glm::scale(glm::mat4(1.0f), glm::vec3(2, 2, 1));
  plane.setCockpitMatrix(projection, glm::mat4(1.0f));
  // The translation moves x from 1 to 6 and the projection doubles it to 12. In the reverse order
  // x would be 1 × 2 + 5 = 7.
  const glm::vec4 p = plane.cockpitMatrix * glm::vec4(1, 1, 0, 1);
  EXPECT_FLOAT_EQ(p.x, 12);
  EXPECT_FLOAT_EQ(p.y, 2);
}

}  // namespace
