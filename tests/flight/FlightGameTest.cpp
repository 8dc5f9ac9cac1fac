#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "flight/FlightGame.h"
#include "flight/FlightSession.h"
#include "platform/Localization.h"
#include "platform/RunLoop.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kGround = 400;  // metres, flat fixture terrain
constexpr int kTiles = 25;

// Flat terrain around the centre of the lake track, written once for the whole suite.
class FlightGameTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto centre = flight::trackWithID(3)->centerCoordinate;
    testsupport::writeTerrainAround(dir_->path(), static_cast<float>(centre.latitude),
                                    static_cast<float>(centre.longitude), kTiles,
                                    [](double, double) { return kGround; });
    testsupport::installTestManager(dir_->path(), kTiles);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    loop_.setManualClock(true);
    const auto centre = flight::trackWithID(3)->centerCoordinate;
    const auto lat = static_cast<float>(centre.latitude), lon = static_cast<float>(centre.longitude);
    terrain::HeightMapSettings settings = terrain::HeightMapSettings::from(settings::Manager::sharedInstance());
    map_ = std::make_unique<terrain::HeightMap>(kTiles, settings);
    map_->computeHeightMap(lat, lon, terrain::neighbourTiles(terrain::lookForIndex(lat, lon), kTiles));
  }

  std::unique_ptr<flight::FlightGame> makeGame(int game) {
    auto g = std::make_unique<flight::FlightGame>(plane_, *map_, loop_, game,
                                                  game == flight::kGameTrack ? flight::trackWithID(3) : std::nullopt);
    g->showAlert = [this](const std::string&, const std::string& message) { alerts_.push_back(message); };
    return g;
  }

  // Puts the flying plane at a world position and runs one motion update.
  void flyTo(flight::FlightGame& game, glm::vec3 p) {
    plane_.planePosition = p;
    game.motionUpdate();
  }

  static testsupport::TempDir* dir_;
  platform::RunLoop loop_;
  std::unique_ptr<terrain::HeightMap> map_;
  flight::FlightModel plane_;
  std::vector<std::string> alerts_;
};
testsupport::TempDir* FlightGameTest::dir_ = nullptr;

TEST_F(FlightGameTest, AnOrbExactlyOneHundredMetresAwayIsNotCollectedAndNinetyNinePointNineIs) {
  struct Case {
    glm::vec3 offset;
    bool collected;
  } cases[] = {{{100, 0, 0}, false},  {{99.9f, 0, 0}, true},  {{0, 100, 0}, false}, {{0, 99.9f, 0}, true},
               {{0, 0, -100}, false}, {{60, 0, 79.9f}, true}, {{60, 80, 0}, false}};  // 3D distance, height included
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y << "," << c.offset.z);
    plane_ = flight::FlightModel();
    auto game = makeGame(flight::kGameTrack);
    game->startGame();
    ASSERT_TRUE(plane_.drawOrb);
    game->orbPositionX = 0;
    game->orbPositionY = 300;
    game->orbPositionZ = 0;
    flyTo(*game, glm::vec3(0, 300, 0) + c.offset);
    EXPECT_EQ(game->orbsCollected, c.collected ? 1 : 0);
    EXPECT_EQ(plane_.orbCollected, c.collected);
  }
}

TEST_F(FlightGameTest, ARaceCountsOrbsCheersEachPickUpAndEndsWithTheTime) {
  auto game = makeGame(flight::kGameTrack);
  game->startGame();
  EXPECT_EQ(game->detail_name, "0/13");
  EXPECT_TRUE(game->eventLabel.empty());  // no cheer at the start
  EXPECT_TRUE(game->trackTimeLabelVisible);
  // 50 m above the flat ground, in the plane's frame whose origin is the panorama altitude; the
  // ground there stands lower in the scene by the earth's curvature less refraction,
  // (1 − 0.13) d² / 2R.
  const double d2 = game->orbPositionX * game->orbPositionX + game->orbPositionZ * game->orbPositionZ;
  EXPECT_NEAR(game->orbPositionY + game->my_altitude, kGround + 50 - 0.87 * d2 / (2 * 6.38e6), 1.0);
  for (int k = 1; k <= 13; ++k) {
    loop_.runFor(1.0);
    flyTo(*game, {game->orbPositionX, game->orbPositionY + 10, game->orbPositionZ});
    EXPECT_EQ(game->orbsCollected, k);
    if (k < 13) {
      EXPECT_EQ(game->detail_name, std::to_string(k) + "/13");
      EXPECT_FALSE(game->eventLabel.empty());
    }
  }
  EXPECT_TRUE(game->detail_name.empty());
  EXPECT_FALSE(game->trackTimeLabelVisible);
  EXPECT_FALSE(plane_.drawOrb);
  EXPECT_NEAR(game->trackTime, 13.0, 0.15);
  loop_.runFor(5.0);
  EXPECT_NEAR(game->trackTime, 13.0, 0.15);  // the clock stopped
  game->motionUpdate();
  EXPECT_NE(game->nextOrbInfoLabel.find("13.0"), std::string::npos) << game->nextOrbInfoLabel;
  EXPECT_EQ(game->orbsCollected, 13);
}

TEST_F(FlightGameTest, ACrashResetsThePlaneAndHoldsTheRaceClockOnlyForTheCrashSequence) {
  auto game = makeGame(flight::kGameTrack);
  game->startGame();
  loop_.runFor(2.0);
  EXPECT_NEAR(game->trackTime, 2.0, 0.15);
  const int nextOrb = game->gamePositionRun;

  flyTo(*game, {1000, -2000, 1000});  // into the ground
  EXPECT_EQ(game->crashes, 1);
  EXPECT_TRUE(game->crashViewVisible);
  EXPECT_EQ(plane_.planeState, flight::kPaused);
  const auto start = plane_.planeTranslation;
  // 200 m above the start point's ground, which stands lower in the scene as the orb's does.
  const double s2 = start.x * start.x + start.z * start.z;
  EXPECT_NEAR(start.y + game->my_altitude, kGround + 200 - 0.87 * s2 / (2 * 6.38e6), 1.0);

  loop_.runFor(3.0);
  EXPECT_EQ(plane_.planeState, flight::kFlying);
  EXPECT_FALSE(game->crashViewVisible);
  EXPECT_FALSE(game->planeCrash);
  EXPECT_NEAR(game->trackTime, 2.0 + 3.0 - 1.2, 0.15);
  EXPECT_EQ(game->gamePositionRun, nextOrb);  // same next orb

  game->pausePlane(true);
  loop_.runFor(2.0);
  EXPECT_NEAR(game->trackTime, 3.8, 0.15);  // a pause freezes the clock

  game->restartTrackButtonPressed();
  EXPECT_EQ(plane_.planeState, flight::kFlying);
  EXPECT_EQ(game->detail_name, "0/13");
  EXPECT_NEAR(game->trackTime, 0, 1e-6);
}

TEST_F(FlightGameTest, LeavingTheHeightFieldIsACrash) {
  auto game = makeGame(flight::kGameFree);
  game->startGame();
  flyTo(*game, {1e6f, 500, 0});
  EXPECT_EQ(game->crashes, 1);
}

TEST_F(FlightGameTest, HeldBoostDrainsOneTenthPerStepUntilLessThanATenthIsLeft) {
  struct Case {
    float tank;
    int steps;
    float left;
    bool hint;
  } cases[] = {{0.25f, 2, 0, false}, {0.15f, 1, 0, false}, {0.05f, 0, 0.05f, true}, {0, 0, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tank);
    plane_ = flight::FlightModel();
    auto game = makeGame(flight::kGameTrack);
    game->startGame();
    game->fillBoost(c.tank);
    game->boostPressBegan();
    int steps = 0;
    while (plane_.boostValue == 1 && steps < 100) {
      ++steps;
      loop_.runFor(0.1);
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_FLOAT_EQ(game->boostNumber, c.left);
    EXPECT_FALSE(game->boostDraining());
    EXPECT_EQ(game->boostInfoLabelVisible, c.hint);
  }
}

TEST_F(FlightGameTest, FreeFlightEarnsBoostOnlyWhenFlyingLow) {
  struct Case {
    float heightAboveGround;
    bool earns;
  } cases[] = {{50, true}, {199, true}, {201, false}, {1000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heightAboveGround);
    plane_ = flight::FlightModel();
    auto game = makeGame(flight::kGameFree);
    game->startGame();
    plane_.planeSpeed = 100;
    const float y = static_cast<float>(kGround) + c.heightAboveGround - game->my_altitude;
    flyTo(*game, {0, y, 0});
    EXPECT_EQ(game->boostNumber > 0, c.earns);
    EXPECT_FALSE(plane_.drawOrb);  // free flight has no orbs
  }
}

TEST(RelativeBearing, IsMeasuredFromTheNoseClockwise) {
  struct Case {
    float headingYaw;
    float ox, oz;
    float bearing;
  } cases[] = {{0, 0, -1000, 0},
               {0, 1000, 0, kPi / 2},
               {0, 0, 1000, kPi},
               {0, -1000, 0, 3 * kPi / 2},
               {kPi / 2, 0, -1000, 3 * kPi / 2},
               {kPi / 2, 1000, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.headingYaw << " " << c.ox << "," << c.oz);
    const float b = flight::relativeBearing(0, 0, c.headingYaw, c.ox, c.oz);
    EXPECT_NEAR(std::min(std::fabs(b - c.bearing), 2 * kPi - std::fabs(b - c.bearing)), 0, 1e-4);
  }
}

TEST(QuizCandidates, NearPlacesWithAUniqueNameOnly) {
  flight::QuizNeighbours n;
  n.distance = {1000, 15375.44f, 15375.442f, 2000, 3000, 20000};
  n.name = {"Montreux", "Vevey", "Aigle", "Bex", "Bex", "Sion"};
  int count = 0;
  auto possible = flight::quizCandidates(n, count);
  EXPECT_EQ(possible, (std::vector<bool>{true, true, false, false, false, false}));
  EXPECT_EQ(count, 2);
}

TEST_F(FlightGameTest, TheQuizAsksWhereEveryOrbIsAndRefusesWithoutCandidates) {
  auto game = makeGame(flight::kGameQuiz);
  const auto centre = flight::trackWithID(3)->centerCoordinate;
  flight::QuizNeighbours n;
  n.distance = {1000, 2000};
  n.name = {"Bex", "Aigle"};
  n.index = {11, 12};
  n.position = {{centre.latitude + 0.01, centre.longitude}, {centre.latitude, centre.longitude + 0.01}};
  game->refreshNeighbours = [&] { return n; };
  game->randomRow = [](int) { return 1; };
  game->startGame();
  EXPECT_TRUE(game->orbReady);
  EXPECT_EQ(game->gameSelectedIndex, 12);
  EXPECT_NE(game->eventLabel.find("Aigle"), std::string::npos);
  EXPECT_GT(game->orbPositionX, 500);  // east of the centre

  n.name = {"Bex", "Bex"};
  game->eventLabel.clear();
  flyTo(*game, {game->orbPositionX, game->orbPositionY, game->orbPositionZ});
  EXPECT_EQ(game->orbsCollected, 1);
  EXPECT_FALSE(game->orbReady);
  EXPECT_EQ(alerts_.size(), 1u);
  game->motionUpdate();
  EXPECT_FALSE(game->nextOrbInfoLabel.empty());
}

}  // namespace

namespace {

TEST_F(FlightGameTest, ControllerEventsBoostChangeTheViewAndOpenTheThrottle) {
  flight::FlightSession session(*map_, loop_, flight::kGameTrack, flight::trackWithID(3));
  session.start();
  EXPECT_EQ(session.plane.planeView, flight::kViewCockpit);
  session.game.fillBoost(0.5f);

  session.gamepadButton(0, true);  // A: boost while held
  EXPECT_EQ(session.plane.boostValue, 1);
  session.gamepadButton(0, false);
  EXPECT_EQ(session.plane.boostValue, 0);
  EXPECT_NEAR(session.game.boostNumber, 0.4f, 1e-6);

  session.gamepadButton(2, true);  // X: the next view, once per press
  session.gamepadButton(2, true);
  EXPECT_EQ(session.plane.planeView, flight::kViewBehind);

  session.gamepadAxis(5, 32767);  // right trigger
  const float before = session.plane.joystickThrottle;
  for (int i = 0; i < 10; ++i) session.frame(1.0f / 60);
  EXPECT_GT(session.plane.joystickThrottle, before + 0.1f);
  session.gamepadAxis(5, 0);
  const float held = session.plane.joystickThrottle;
  session.frame(1.0f / 60);
  EXPECT_EQ(session.plane.joystickThrottle, held);
}

TEST_F(FlightGameTest, TheCockpitLabelsShowSpeedHeightAndHeadingAtTheirAnchors) {
  auto game = makeGame(flight::kGameTrack);
  game->startGame();
  plane_.setCockpitTextureBound(1280.0f / 4096 * 50);
  plane_.planeSpeed = 100;                 // m/s
  plane_.planeHeadingYaw = kPi / 2;        // east
  plane_.cockpitMatrix = glm::mat4(1.0f);  // anchors straight to clip space
  plane_.cockpitCenterLeft = {-0.5f, 0.5f, 0};
  plane_.cockpitCenterRight = {0.5f, 0.5f, 0};
  plane_.cockpitCenter = {0, 0, 0};
  game->planeAltitude = 523.4f;
  game->drawCenterInformationCockpit(1280, 720);
  EXPECT_TRUE(game->cockpitLabelsVisible);
  EXPECT_EQ(game->cockpitPlaneSpeedLabel, "| 360");
  EXPECT_EQ(game->cockpitPlaneAltitudeLabel, "523 |");
  EXPECT_EQ(game->cockpitPlaneHeadingLabel, "90°");
  EXPECT_EQ(game->cockpitLabels.speed, glm::vec2(320, 180));
  EXPECT_EQ(game->cockpitLabels.altitude, glm::vec2(960, 180));
  EXPECT_EQ(game->cockpitLabels.heading, glm::vec2(640, 360));

  game->drawCenterInformationCockpit(1280, 720, true);  // AR mode hides them
  EXPECT_FALSE(game->cockpitLabelsVisible);
}

TEST_F(FlightGameTest, TheHelpAlertPausesTheGameAndItsOkResumesUnlessThePauseButtonHeldIt) {
  struct Case {
    const char* name;
    bool pausedByButton;
    bool gamepad;
    const char* message;
    int stateAfterOk;
  };
  const Case cases[] = {
      {"controller help while flying", false, true, "gamepad help detail", flight::kFlying},
      {"controller recommended while flying", false, false, "gamepad help recommanded", flight::kFlying},
      {"help while paused by the button", true, true, "gamepad help detail", flight::kPaused},
  };
  for (const Case& c : cases) {
    plane_ = flight::FlightModel();
    auto game = makeGame(flight::kGameTrack);
    game->startGame();
    game->playPlane();
    if (c.pausedByButton) game->pausePlayButtonPressed();
    if (c.gamepad)
      game->gamepadHelpButtonPressed();
    else
      game->planeHelpButtonPressed();
    EXPECT_EQ(plane_.planeState, flight::kPaused) << c.name;
    EXPECT_TRUE(game->helpAlertVisible) << c.name;
    // The texts are looked up (shown as their keys without catalogues).
    EXPECT_EQ(game->helpAlertTitle, platform::tr("gamepad help")) << c.name;
    EXPECT_EQ(game->helpAlertMessage, platform::tr(c.message)) << c.name;
    const float clock = game->trackTime;
    loop_.runFor(1.0);
    EXPECT_EQ(game->trackTime, clock) << c.name << ": the race clock waits";
    game->helpAlertDismissed();
    EXPECT_FALSE(game->helpAlertVisible) << c.name;
    EXPECT_EQ(plane_.planeState, c.stateAfterOk) << c.name;
  }
}

TEST_F(FlightGameTest, TiltSteeringNeedsASensorAndTakesTheAttitudeHeldAMomentLaterAsNeutral) {
  flight::FlightSession session(*map_, loop_, flight::kGameTrack, flight::trackWithID(3));
  session.start();
  session.changeControlJoystickGyroButtonPressed();
  EXPECT_FALSE(session.controls.useTiltControl) << "no motion sensor";

  session.tiltAvailable = true;
  session.changeControlJoystickGyroButtonPressed();
  ASSERT_TRUE(session.controls.useTiltControl);
  EXPECT_EQ(session.game.actionLabel, platform::tr("gyro control"));
  const flight::Attitude held{1.2f, 0.1f};
  session.tiltSample(held);
  EXPECT_NE(session.controls.inputX, 0) << "before the calibration the neutral attitude is 0";
  loop_.runFor(flight::FlightSession::kTiltCalibrationDelay + 0.01);
  session.tiltSample(held);  // calibrates on the attitude of the previous sample
  session.tiltSample(held);
  EXPECT_FLOAT_EQ(session.controls.inputX, 0);
  EXPECT_FLOAT_EQ(session.controls.inputY, 0);

  session.changeControlJoystickGyroButtonPressed();
  EXPECT_FALSE(session.controls.useTiltControl);
  EXPECT_EQ(session.game.actionLabel, platform::tr("manual control"));
  session.tiltSample({0, 0});
  EXPECT_EQ(session.controls.inputX, 0) << "tilt off: the attitude steers nothing";
}

}  // namespace
