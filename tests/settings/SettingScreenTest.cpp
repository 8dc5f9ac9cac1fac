// The settings screen's logic over a real Manager and its settings file.
#include <gtest/gtest.h>

#include "settings/SettingViewController.h"
#include "tests/support/TileFixture.h"

using namespace settings;
using testsupport::TempDir;

namespace {
// Holds one Manager over a temporary directory. Calling launch() again stands for restarting the
// program: the new Manager finds the files and defaults the first one left.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::setSearchPath({testsupport::repositoryResources()});
    // Comes after the search path, so the Manager is built with the repository's resources already
    // reachable.
    m = launch();
  }
  void TearDown() override { platform::Resources::resetSearchPath(); }
  std::unique_ptr<Manager> launch() {
    ManagerEnvironment env;
    env.documents = dir.path() / "documents";
    env.caches = dir.path() / "caches";
    env.bundleVersion = "test";
    env.defaults = &defaults;
    // Four cores with 8 GiB, which presets the Manager to 169 tiles and view angle 3; the tests
    // below count on both.
    env.device = {4, 8ull << 30, DeviceCapabilities::Renderer::Hardware};  // the very high preset
    return std::make_unique<Manager>(env);
  }
  // Changes the dictionary and the file, but not the Manager's fields: those still hold what was
  // loaded before.
  void store(const char* key, platform::PlistValue value) {
    m->settingDictionary[key] = std::move(value);
    m->writeSettings();
  }
  TempDir dir;
  platform::UserDefaults defaults{dir.path() / "defaults.plist"};
  // Declared last so that it is destroyed first, before the defaults it points to and the
  // directory.
  std::unique_ptr<Manager> m;
};
}  // namespace

TEST_F(Screen, AChangeMadeOnTheScreenIsStoredOnClosingAndKeptAtTheNextStart) {
  defaults.setBool("firstTimeLaunch", false);  // the menu has been seen
  SettingViewController screen(*m);
  screen.viewDidLoad(8000);
  // Segments count from 0 while view angles count from 1, so segment 3 becomes angle 4 once
  // applied.
  screen.fovChanged(3);
  screen.startTargetChanged(5);  // pass
  screen.winterChanged(1);
  screen.daySelectedButtonPressed({2026, 8, 1, 14, 30, 0});
  EXPECT_EQ(m->viewAngle, 3);  // nothing applied before closing
  // Closing is the step that both stores the choices and applies them to the Manager.
  screen.backButtonPressed();
  EXPECT_TRUE(screen.finished);
  EXPECT_EQ(m->viewAngle, 4);
  EXPECT_EQ(m->startingTargetMode, 6);

  auto again = launch();
  EXPECT_EQ(again->viewAngle, 4);
  EXPECT_EQ(again->startingTargetMode, 6);
  EXPECT_EQ(again->winter, 1);
  // An assertion that ends the test, since the next line dereferences the value.
  ASSERT_TRUE(again->daySelected);
  EXPECT_EQ(platform::swissCivilFromInstant(*again->daySelected), (platform::CivilDateTime{2026, 8, 1, 14, 30, 0}));
  SettingViewController reopened(*again);
  reopened.viewDidLoad(8000);
  EXPECT_EQ(reopened.daySelectedLabel, "01 August 2026 14:30");
}

TEST_F(Screen, DistanceSegmentsTheMemoryQuestionAndTheFastModeTitles) {
  store("IMAGE_NUMBER", 121);
  SettingViewController screen(*m);
  screen.viewDidLoad(2000);  // 2 GB: 61 km named
  // Segment 0 stands for 25 tiles, 2 for 81 and 3 for 121.
  EXPECT_EQ(screen.distanceSegment(), 3);
  // The titles are the visibility distances in km of the next four rungs above the chosen count.
  // From 121 (side 11) these are sides 13, 15, 17 and 19: 53.5, 61.6, 69.8 and 77.9 km, rounded.
  EXPECT_EQ(screen.fastModeTitles(), (std::vector<std::string>{"54", "62", "70", "78"}));

  // An empty result means that the choice was taken without a question.
  EXPECT_FALSE(screen.distanceChanged(0));
  EXPECT_EQ(screen.image_number, 25);
  EXPECT_EQ(screen.fastModeTitles(), (std::vector<std::string>{"29", "37", "45", "54"}));
  EXPECT_FALSE(screen.distanceChanged(2));
  EXPECT_EQ(screen.image_number, 81);
  EXPECT_EQ(screen.fastModeTitles(), (std::vector<std::string>{"45", "54", "62", "70"}));

  auto question = screen.distanceChanged(3);
  ASSERT_TRUE(question);
  EXPECT_EQ(question->title, "memory");
  EXPECT_NE(question->message.find("61"), std::string::npos) << question->message;
  ASSERT_TRUE(question->onCancel);
  // Cancelling must put back both the segment and the tile count that were chosen before the
  // question.
  question->onCancel();
  EXPECT_EQ(screen.distanceSegment(), 2);
  EXPECT_EQ(screen.image_number, 81);
  // The same choice asks again after a refusal, and it takes effect through onOK.
  screen.distanceChanged(3)->onOK();
  EXPECT_EQ(screen.distanceSegment(), 3);
  EXPECT_EQ(screen.image_number, 121);

  SettingViewController small(*m);
  small.viewDidLoad(1000);  // 1 GB: 37 km
  // The distance named in the question follows the memory given to viewDidLoad, not the segment
  // chosen.
  EXPECT_NE(small.distanceChanged(4)->message.find("37"), std::string::npos);
}

TEST_F(Screen, ExclusiveChoicesAndRefusals) {
  SettingViewController screen(*m);
  screen.viewDidLoad(8000);
  // Day light and slope exclude each other, each explaining itself.
  EXPECT_EQ(screen.dayLightChanged(1)->title, "day light");
  // Turning slope on switches day light off and returns the notice for slope; the next call does
  // the reverse.
  EXPECT_EQ(screen.slopeChanged(1)->title, "slope");
  EXPECT_FALSE(screen.dayLight);
  EXPECT_EQ(screen.dayLightChanged(1)->message, "day light detail");
  EXPECT_FALSE(screen.slope);
  // Shadows need light; light off takes them off.
  screen.lightChanged(0);
  // Ignored while light is off, so the order of these two calls matters.
  screen.shadowChanged(1);
  EXPECT_FALSE(screen.shadows);
  // AR is refused on a machine without it; the mode stays.
  screen.startModeChanged(1);
  EXPECT_EQ(screen.startModeChanged(2)->title, "ar unavailable");
  EXPECT_EQ(screen.start_mode, 1);
  // Heavier choices warn.
  EXPECT_FALSE(screen.performancesChanged(2));
  EXPECT_EQ(screen.performancesChanged(3)->message, "affect strongly fluidity");
  EXPECT_EQ(screen.labelCountChanged(2)->message, "affect fluidity");
  // The label count is also one above its segment: 2 gives 3.
  EXPECT_EQ(screen.target_number, 3);
  EXPECT_EQ(screen.fastModeDistanceChanged(2)->message, "affect fluidity");
  EXPECT_FALSE(screen.fastModeDistanceChanged(1));
  // The light chosen off comes back on with the next load; shadows stay off.
  screen.backButtonPressed();
  EXPECT_TRUE(m->useLight);
  EXPECT_FALSE(m->useShadows);
  EXPECT_TRUE(m->showDayLight);  // chosen last, so slope is off
  EXPECT_FALSE(m->showSlope);
}

TEST_F(Screen, QualityThreeShowsTheSecondSegmentAndResetAppliesTheMachinesPreset) {
  store("QUALITY", 3);
  store("IMAGE_NUMBER", 25);
  SettingViewController screen(*m);
  EXPECT_TRUE(screen.viewDidLoad(8000));  // the first opening explains the screen once
  EXPECT_EQ(screen.qualitySegment(), 1);
  // A new controller on the same Manager stays quiet, so the fact that the screen was explained is
  // kept outside the controller.
  EXPECT_FALSE(SettingViewController(*m).viewDidLoad(8000));
  // Only returns the question; the preset is applied when onOK runs.
  auto reset = screen.resetButtonPressed();
  EXPECT_EQ(reset.message, "reset to default");
  reset.onOK();
  EXPECT_TRUE(screen.requireReload);
  EXPECT_EQ(m->storedPreset(), GraphicsPreset::VeryHigh);
  // The 25 stored at the start has been replaced in the file by the preset's 169.
  EXPECT_EQ((*platform::readPlist(m->settingPath))["IMAGE_NUMBER"].intValue(), 169);
}
