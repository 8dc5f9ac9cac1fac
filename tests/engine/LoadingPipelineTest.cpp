#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/EngineViewController.h"
#include "platform/RunLoop.h"
#include "settings/Manager.h"
#include "tests/support/TileFixture.h"

using namespace engine;
using testsupport::TempDir;
using Progress = std::vector<std::pair<std::string, float>>;

namespace {

struct Delegate : EngineViewControllerDelegate {
  int finished = 0, memory = 0, restarts = 0, tests = 0;
  bool passed = false;
  float restartLat = 0, restartLon = 0;
  void engineViewControllerDidFinish() override { ++finished; }
  void engineViewControllerMemoryWarning() override { ++memory; }
  void engineViewControllerRestartWithLat(float lat, float lon, bool) override {
    ++restarts;
    restartLat = lat;
    restartLon = lon;
  }
  void engineViewControllerPerformanceTestFinished(bool ok, float fps) override {
    ++tests;
    passed = ok;
    EXPECT_EQ(fps, 0.0f);
  }
};

// What the renderer was asked to do; outlives the renderer, which the panorama destroys.
struct RendererLog {
  int created = 0, destroyed = 0, started = 0, stopped = 0;
};

struct FakeRenderer : scene::PanoramaRenderer {
  explicit FakeRenderer(RendererLog& l) : log(l) { ++log.created; }
  ~FakeRenderer() override { ++log.destroyed; }
  RendererLog& log;
  void createLandscapeTexture(int, std::vector<uint8_t>, int, int, int) override {}
  void initVertexArray(int, std::vector<float>, int, std::vector<uint32_t>, int, const terrain::MeshBounds&) override {}
  void startRunLoop() override { ++log.started; }
  void stopRunLoop() override { ++log.stopped; }
  void computeShadowMap() override {}
  void updateSky(const scene::SkyUpdate&) override {}
};

class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    loop.setManualClock(true);
    testsupport::writeTerrainAround(dir.path(), 46.5f, 7.5f, 49, [](double x, double y) { return 1200 + 0.2 * x; });
    manager = &testsupport::installTestManager(dir.path(), 9, platform::instantFromUtc({2026, 7, 1, 10, 0, 0}));
  }
  void TearDown() override {
    controller.reset();
    while (loop.pendingCount() > 0) loop.runFor(1);
    settings::Manager::setSharedInstance(nullptr);
    platform::Resources::resetSearchPath();
  }

  EngineViewController& open(int tiles, bool performanceTest = false) {
    manager->neighboorsImagesNumber = tiles;
    manager->setVisibilityDistance();
    controller = std::make_unique<EngineViewController>(46.5f, 7.5f, std::nullopt, false, performanceTest);
    controller->setMemoryPressureSource([] { return false; });
    controller->setDelegate(&delegate);
    controller->setRendererFactory([this](const scene::RendererCreation& creation, scene::SceneModel&) {
      EXPECT_EQ(creation.meshSize, controller->opening().neighboorsImagesNumber);
      return std::make_unique<FakeRenderer>(rendererLog);
    });
    return *controller;
  }
  void runUntilSettled(double seconds = 5) {
    for (int i = 0; i < seconds * 10 && loop.pendingCount() > 0; ++i) loop.runFor(0.1);
  }

  platform::RunLoop& loop = platform::RunLoop::main();
  TempDir dir;
  settings::Manager* manager = nullptr;
  Delegate delegate;
  RendererLog rendererLog;
  std::unique_ptr<EngineViewController> controller;
};

Progress expectedProgress(int quarters) {
  Progress p = {{"Build elevations", 0.1f}, {"Build colors", 0.2f},  {"Build colors", 0.3f},
                {"Build colors", 0.4f},     {"Build normals", 0.5f}, {"Generate 3D points", 0.6f}};
  const float steps[] = {0.7f, 0.8f, 0.9f, 1.0f};
  for (int i = 0; i < quarters; ++i) p.emplace_back("Generate 3D points", steps[i]);
  p.emplace_back("Ready", 1.0f);
  return p;
}

}  // namespace

TEST_F(Pipeline, StagesReportTheirProgressInOrderAndWaitForTheClick) {
  auto& c = open(9);
  EXPECT_EQ(c.progressLog().size(), 0u);  // start runs 0.2 s after creation
  runUntilSettled();
  EXPECT_EQ(c.progressLog(), expectedProgress(4));
  EXPECT_TRUE(c.ready);
  EXPECT_TRUE(c.startElevationPause);
  EXPECT_TRUE(c.loadingScreen.clickToStartBlinking);
  EXPECT_EQ(c.loadingScreen.loadingLabel, "click to start");
  EXPECT_EQ(c.loadingScreen.statusLabel, "100");
  EXPECT_EQ(c.loadingScreen.memoryLabel.rfind("> ", 0), 0u);  // final memory figure after 1 s
  EXPECT_EQ(c.index_x, 16);
  EXPECT_EQ(c.index_y, 10);
  // Waiting for the click at the top of the descent.
  EXPECT_GT(c.heightMap()->myAltitude(), c.my_init_altitude + c.opening().visibilityDistance - 1000);
  EXPECT_EQ(c.altitudeElevationStepNumber, EngineViewController::descentStepCount(c.opening().visibilityDistance));
  EXPECT_EQ(rendererLog.started, 1);
  // Loading-screen facts: position line, then the six computed pairs.
  ASSERT_EQ(c.loadingScreen.values.size(), 7u);
  EXPECT_EQ(c.loadingScreen.values[0].second, "46.500° - 7.500°");
  EXPECT_EQ(c.loadingScreen.values[1].second, c.loadingTexts().altitude);
  EXPECT_FALSE(c.loadingTexts().altitude.empty());
  // Level view facing north until the view direction search has distances to work with.
  EXPECT_FLOAT_EQ(c.roll, 1.5707964f);
  EXPECT_EQ(c.yaw, 0.0f);

  c.loadingHintButtonClicked();
  EXPECT_FALSE(c.startElevationPause);
  EXPECT_TRUE(c.loadingScreen.hidden);
  // The descent lands on the observer.
  loop.runFor(2.0);
  EXPECT_FLOAT_EQ(c.my_init_altitude, c.heightMap()->myAltitude());
}

// The window ticks on a repeating timer. Loading runs in steps of their own: ticks come between
// two stages, never while one is on the stack (no stage runs the loop). A tick inside the height
// field's stage would find the field made but its altitude not yet computed, a tick inside a
// colour stage the stage's flag set. On the real clock, with colour stages that take a few
// milliseconds, as real ones do.
TEST_F(Pipeline, TheWindowTicksBetweenTheLoadingStagesAndNeverInsideOne) {
  loop.setManualClock(false);
  auto& c = open(9);
  bool inColourStage = false;
  c.stages().computeColorMap = [&inColourStage](int, std::vector<uint8_t>&, int& w, int& h) {
    inColourStage = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    inColourStage = false;
    return (w = h = 1), true;
  };
  int ticksInsideAStage = 0;
  std::vector<size_t> reportsAtTicksWhileLoading;
  const auto tick = loop.scheduleRepeating(0.001, [&] {
    const bool inHeightField = c.heightMap() && c.heightMap()->myAltitude() == 0;
    if (inColourStage || inHeightField) ++ticksInsideAStage;
    if (c.loading()) reportsAtTicksWhileLoading.push_back(c.progressLog().size());
  });
  while (c.loading() || !c.ready) loop.runFor(0.01);
  loop.cancel(tick);
  loop.setManualClock(true);
  EXPECT_EQ(c.progressLog().back().first, "Ready");
  EXPECT_EQ(ticksInsideAStage, 0);
  // Ticks came while loading ran, with some stages done and others still to come.
  ASSERT_FALSE(reportsAtTicksWhileLoading.empty());
  EXPECT_GT(reportsAtTicksWhileLoading.back(), 0u);
  EXPECT_LT(reportsAtTicksWhileLoading.front(), c.progressLog().size());
}

// Going back while the stages run ends the panorama between two of them: nothing after it is
// built, the renderer goes, and no step is left on the loop.
TEST_F(Pipeline, BackToTheMenuDuringLoadingCancelsTheStagesLeft) {
  loop.setManualClock(false);
  auto& c = open(9);
  c.stages().computeColorMap = [](int, std::vector<uint8_t>&, int& w, int& h) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return (w = h = 1), true;
  };
  bool wentBack = false;
  const auto tick = loop.scheduleRepeating(0.001, [&] {
    if (wentBack || c.progressLog().empty() || c.progressLog().back().first != "Build elevations") return;
    wentBack = true;
    c.backToMenuButtonPressed();
  });
  while (!c.ended() && (c.loading() || !c.ready)) loop.runFor(0.01);
  loop.cancel(tick);
  loop.setManualClock(true);
  ASSERT_TRUE(wentBack);
  EXPECT_TRUE(c.ended());
  EXPECT_FALSE(c.loading());
  EXPECT_EQ(delegate.finished, 1);
  EXPECT_EQ(rendererLog.destroyed, rendererLog.created);
  for (const auto& [stage, fraction] : c.progressLog()) {
    EXPECT_NE(stage, "Generate 3D points");
    EXPECT_NE(stage, "Ready");
  }
  EXPECT_FALSE(c.ready);
}

// Without the terrain's tile 0 the panorama cannot be loaded: the application's handler hears
// why (it ends the program); without a handler the panorama ends and the owner is told.
TEST_F(Pipeline, AMissingTerrainTileIsTheApplicationsToDecide) {
  for (const char* name : {"0h.png", "0h.jpg"}) std::filesystem::remove(dir.path() / name);
  std::vector<std::string> messages;
  auto& c = open(9);
  c.setFatalErrorHandler([&](const std::string& message) { messages.push_back(message); });
  runUntilSettled();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("missing terrain tile 0h", 0), 0u) << messages[0];
  EXPECT_FALSE(c.loading());
  EXPECT_FALSE(c.ready);
  EXPECT_EQ(rendererLog.created, 0);

  controller.reset();
  auto& alone = open(9);
  runUntilSettled();
  EXPECT_TRUE(alone.ended());
  EXPECT_EQ(delegate.finished, 1);
}

TEST_F(Pipeline, ClickRunsTheDescentOntoTheObserver) {
  auto& c = open(9);
  runUntilSettled();
  ASSERT_TRUE(c.startElevationPause);
  const int steps = c.altitudeElevationStepNumber;
  EXPECT_TRUE(c.disableGesture);
  EXPECT_GT(c.scene().state().altitude, c.my_init_altitude + c.opening().visibilityDistance - 1000);
  c.startAfterLoading();
  // The click shows the next step; the others follow 0.005 s apart.
  loop.runFor((steps - 3) * 0.005 + 0.001);
  EXPECT_TRUE(c.disableGesture);
  EXPECT_GT(c.scene().state().altitude, c.my_init_altitude);
  loop.runFor(0.005);
  EXPECT_FALSE(c.disableGesture);
  EXPECT_FLOAT_EQ(c.scene().state().altitude, c.my_init_altitude);
  EXPECT_FLOAT_EQ(c.my_altitude, c.my_init_altitude);
  EXPECT_FLOAT_EQ(c.scene().state().zFar, c.opening().visibilityDistance);
}

TEST_F(Pipeline, MeshProgressFollowsTheBlockCount) {
  auto& c = open(49);
  runUntilSettled();
  EXPECT_EQ(c.progressLog(), expectedProgress(4));
  controller.reset();
  // Fewer than five blocks: "Generate 3D points" 0.7 once, after block 0.
  auto& one = open(1);
  runUntilSettled();
  EXPECT_EQ(one.progressLog(), expectedProgress(1));
}

TEST_F(Pipeline, ColourStageReportsShadingWithoutProgress) {
  manager->showDayLight = true;
  auto& c = open(9);
  runUntilSettled();
  int shading = 0;
  for (const auto& [stage, fraction] : c.progressLog())
    if (stage == "Computing illumination - please be patient") {
      ++shading;
      EXPECT_EQ(fraction, -1.0f);
    }
  EXPECT_EQ(shading, 9);  // once per colour texture
  // finishStarting puts the stored choice back for the next panorama.
  EXPECT_FALSE(manager->showDayLight);
}

TEST_F(Pipeline, FastModeShowsNoFactsAndStartsAtOnce) {
  manager->setFastMode(true);
  auto& c = open(9);
  runUntilSettled();
  ASSERT_EQ(c.loadingScreen.values.size(), 1u);
  EXPECT_EQ(c.loadingScreen.values[0], std::make_pair(std::string("information"), std::string("not in fast mode")));
  EXPECT_EQ(c.altitudeElevationStepNumber, 1);
  EXPECT_FALSE(c.startElevationPause);
  EXPECT_TRUE(c.loadingScreen.hidden);
  EXPECT_EQ(c.displayMode, 1);
}

TEST_F(Pipeline, SecondMemoryWarningDuringLoadingEndsThePanorama) {
  auto& c = open(9);
  c.stages().getSunLight = [&](float t) {
    if (t == -1) {
      c.didReceiveMemoryWarning();
      EXPECT_TRUE(c.loadingScreen.memoryWarningVisible);
      EXPECT_FALSE(c.memoryWarningReceived);  // the first only shows the label
      c.didReceiveMemoryWarning();
    }
  };
  runUntilSettled();
  EXPECT_TRUE(c.memoryWarningReceived);
  EXPECT_EQ(delegate.memory, 1);
  EXPECT_TRUE(c.ended());
  EXPECT_FALSE(c.ready);
  EXPECT_EQ(rendererLog.destroyed, rendererLog.created);
  // Colours, normals and mesh were skipped: no "Build normals" report.
  for (const auto& [stage, fraction] : c.progressLog()) EXPECT_NE(stage, "Build normals");
}

TEST_F(Pipeline, MemoryAlertOnceWhileRunning) {
  auto& c = open(9);
  int alerts = 0;
  c.setAlertPresenter([&](const Alert& a) {
    EXPECT_EQ(a.title, "memory");
    ++alerts;
  });
  runUntilSettled();
  c.startAfterLoading();
  c.didReceiveMemoryWarning();
  c.didReceiveMemoryWarning();
  c.didReceiveMemoryWarning();
  EXPECT_EQ(alerts, 1);
  EXPECT_FALSE(c.ended());
}

TEST_F(Pipeline, PerformanceTestReportsAfterTheTopView) {
  auto& c = open(9, true);
  runUntilSettled(1.0);
  EXPECT_EQ(delegate.tests, 0);
  EXPECT_FLOAT_EQ(c.scene().state().zFar, 3 * c.opening().visibilityDistance);
  runUntilSettled(3.0);
  EXPECT_EQ(delegate.tests, 1);
  EXPECT_TRUE(delegate.passed);
  EXPECT_TRUE(c.ended());

  controller.reset();
  auto& failing = open(9, true);
  failing.stages().getSunLight = [&](float t) {
    if (t == -1) failing.didReceiveMemoryWarning(), failing.didReceiveMemoryWarning();
  };
  runUntilSettled();
  EXPECT_EQ(delegate.tests, 2);
  EXPECT_FALSE(delegate.passed);
}

TEST_F(Pipeline, RestartKeepsTheInitialPositionAndBackToMenuEnds) {
  auto& c = open(9);
  runUntilSettled();
  c.my_latitude = 46.6f;  // moved meanwhile
  c.setAlertPresenter([](const Alert& a) {
    ASSERT_EQ(a.actions.size(), 2u);
    a.actions[0].handler();
  });
  c.restartWithSlopeButtonPressed();
  EXPECT_EQ(delegate.restarts, 1);
  EXPECT_FLOAT_EQ(delegate.restartLat, 46.5f);
  EXPECT_FLOAT_EQ(delegate.restartLon, 7.5f);
  EXPECT_TRUE(manager->showSlope);
  EXPECT_TRUE(c.ended());
  EXPECT_EQ(c.heightMap(), nullptr);

  controller.reset();
  auto& d = open(9);
  runUntilSettled();
  d.backToMenuButtonPressed();
  EXPECT_EQ(delegate.finished, 1);
  EXPECT_EQ(d.renderer(), nullptr);
  EXPECT_EQ(rendererLog.stopped, rendererLog.created);
  EXPECT_EQ(rendererLog.destroyed, rendererLog.created);
}

TEST(DescentSteps, GrowFrom100To1000Metres) {
  EXPECT_EQ(EngineViewController::descentStepCount(0), 1);
  EXPECT_EQ(EngineViewController::descentStepCount(50), 1);
  // 100 m steps near the ground: a little over 100 m needs two.
  EXPECT_EQ(EngineViewController::descentStepCount(150), 2);
  int steps = EngineViewController::descentStepCount(29204.8f);
  EXPECT_GT(steps, 29);   // fewer than 1000 m a step
  EXPECT_LT(steps, 292);  // more than 100 m a step
}

TEST_F(Pipeline, SteadyMemoryPressureFromTheSystemGivesTheSecondWarning) {
  auto& c = open(9);
  int alerts = 0;
  c.setAlertPresenter([&](const Alert& a) {
    EXPECT_EQ(a.title, "memory");
    ++alerts;
  });
  runUntilSettled();
  ASSERT_TRUE(c.ready);
  c.startAfterLoading();
  bool pressure = true;
  c.setMemoryPressureSource([&] { return pressure; });  // pressure from now on, read every second
  loop.runFor(1.0);
  EXPECT_TRUE(c.loadingScreen.memoryWarningVisible);
  EXPECT_EQ(alerts, 0);  // the first reading only shows the label
  loop.runFor(1.0);
  EXPECT_TRUE(c.memoryWarningReceived);
  EXPECT_EQ(alerts, 1);
  loop.runFor(3.0);
  EXPECT_EQ(alerts, 1);
  EXPECT_EQ(c.memoryWarningNumber, 5);
  pressure = false;
  EXPECT_FALSE(c.ended());
}
