// The main menu's logic: the position from the location service, the accuracy indicator, the
// exclusive modes, the one-time messages and the first panorama's alert.
#include <gtest/gtest.h>

#include "app/shell/MainMenu.h"
#include "app/shell/TextLimit.h"
#include "tests/support/TileFixture.h"

using app::AccuracyIndicator;
using app::LocationState;
using app::MainMenu;
using app::MenuAlert;

namespace {

platform::LocationFix fix(double lat, double lon, double accuracy) { return {lat, lon, 600, accuracy}; }

class Menu : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  platform::UserDefaults defaults{dir.path() / "defaults.plist"};
  MainMenu menu{defaults};
};

}  // namespace

TEST(LocationStateTest, OnlyTheThirdAndLaterFixesSetTheAccuracyAndTenMetresStopsTheUpdates) {
  LocationState s;
  s.restart(true);
  EXPECT_FALSE(s.addFix(fix(46.0, 7.0, 5)));
  EXPECT_FALSE(s.addFix(fix(46.1, 7.1, 5)));
  EXPECT_TRUE(s.localizationFounded);
  EXPECT_EQ(s.localizationAccuracy, LocationState::kUnknownAccuracy);
  EXPECT_DOUBLE_EQ(s.myLatitude, 46.1);
  EXPECT_FALSE(s.addFix(fix(46.2, 7.2, 35)));
  EXPECT_EQ(s.localizationAccuracy, 35);
  EXPECT_TRUE(s.addFix(fix(46.3, 7.3, 10)));
  s.restart(true);
  EXPECT_FALSE(s.localizationFounded);
  EXPECT_EQ(s.localizationUpdate, 0);
  EXPECT_EQ(s.localizationAccuracy, LocationState::kUnknownAccuracy);
}

TEST(AccuracyIndicatorTest, BarAndTitleFollowTheAccuracy) {
  struct Case {
    double accuracy;
    bool bar;
    float progress;
    const char* title;
    bool stop;
  } cases[] = {
      {999999, false, 0, "GPS", false}, {600, true, 0, "600m", false},        {500, true, 0, "500m", false},
      {255, true, 0.5f, "255m", false}, {10.5, true, 0.99898f, "10m", false}, {10, false, 1, "GPS OK", true},
      {3, false, 1, "GPS OK", true},
  };
  for (const auto& c : cases) {
    auto i = AccuracyIndicator::forAccuracy(c.accuracy);
    EXPECT_EQ(i.barVisible, c.bar) << c.accuracy;
    EXPECT_NEAR(i.progress, c.progress, 1e-4) << c.accuracy;
    EXPECT_EQ(i.title, c.title) << c.accuracy;
    EXPECT_EQ(i.stopTimer, c.stop) << c.accuracy;
  }
}

TEST_F(Menu, StartMyPositionNeedsAFixInsideTheAreaBoundsExcluded) {
  LocationState s;
  s.restart(false);
  EXPECT_EQ(menu.startMyPosition(s), (MenuAlert{"no gps localization", "how active localization", ""}));
  s.restart(true);
  EXPECT_EQ(menu.startMyPosition(s), (MenuAlert{"no gps localization", "how active localization", ""}));
  const MenuAlert outside{"unknown location", "detail unknown location", ""};
  for (auto [lat, lon] : {std::pair{45.8, 7.0}, {47.85, 7.0}, {46.5, 5.9}, {46.5, 10.5}, {48.85, 2.35}}) {
    s.addFix(fix(lat, lon, 20));
    EXPECT_EQ(menu.startMyPosition(s), outside) << lat << " " << lon;
  }
  EXPECT_FALSE(menu.takeLaunch());
  s.addFix(fix(46.02, 7.75, 20));
  EXPECT_FALSE(menu.startMyPosition(s));
  EXPECT_FALSE(menu.launchAlert());  // the flag is not set: no alert
  auto request = menu.takeLaunch();
  ASSERT_TRUE(request);
  EXPECT_DOUBLE_EQ(request->latitude, 46.02);
  EXPECT_TRUE(request->trueLocalization);
  EXPECT_FALSE(request->date);
  EXPECT_FALSE(menu.inMenu);
  EXPECT_FALSE(menu.takeLaunch());  // once
}

TEST_F(Menu, TheFirstPanoramaOfAVersionWaitsForTheDistanceMemoryAlertOnce) {
  defaults.setBool("firstLaunchEngine", true);
  EXPECT_FALSE(menu.startAt(46.5, 7.9, platform::Instant{1782936300}));
  EXPECT_EQ(menu.launchAlert(), (MenuAlert{"information", "distance memory", ""}));
  EXPECT_FALSE(menu.takeLaunch());
  menu.launchAlertDismissed();
  auto request = menu.takeLaunch();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->date, platform::Instant{1782936300});
  EXPECT_FALSE(request->trueLocalization);
  EXPECT_FALSE(defaults.boolForKey("firstLaunchEngine"));
  menu.panoramaEnded();
  EXPECT_FALSE(menu.startAt(46.5, 7.9, std::nullopt));
  EXPECT_FALSE(menu.launchAlert());
  EXPECT_TRUE(menu.takeLaunch());
}

TEST_F(Menu, FastAndPlaneGameModesExcludeEachOtherAndExplainThemselvesOnce) {
  defaults.setBool("firstFastMode", true);
  defaults.setBool("firstPlaneGameModeView", true);
  EXPECT_EQ(menu.setPlaneGameMode(true), (MenuAlert{"plane game mode", "plane game mode detail", ""}));
  EXPECT_EQ(menu.startTitleKey(), "start my position plane");
  EXPECT_EQ(menu.setFastMode(true), (MenuAlert{"fast mode", "fast mode detail", ""}));
  EXPECT_FALSE(menu.planeGameMode());
  EXPECT_EQ(menu.startTitleKey(), "start my position fast");
  EXPECT_FALSE(menu.setPlaneGameMode(true));  // explained already
  EXPECT_FALSE(menu.fastMode());
  EXPECT_FALSE(menu.setFastMode(true));
  menu.panoramaEnded();
  EXPECT_FALSE(menu.fastMode());
  EXPECT_EQ(menu.startTitleKey(), "start my position");
}

TEST_F(Menu, InPlaneGameModeAStartWaitsForTheGameAndOpensItAtTheStartPosition) {
  menu.setPlaneGameMode(true);
  // The orb quiz and free flight open where the start would; leaving the choice opens nothing.
  struct Case {
    std::optional<int> game;  // none: the choice is left
  } cases[] = {{0}, {1}, {std::nullopt}};
  for (const auto& c : cases) {
    ASSERT_FALSE(menu.startAt(46.02, 7.75, std::nullopt));
    EXPECT_FALSE(menu.launchAlert());
    EXPECT_FALSE(menu.takeLaunch()) << "the game is chosen first";
    ASSERT_TRUE(menu.gameChoicePending());
    EXPECT_TRUE(menu.inMenu);
    if (!c.game) {
      menu.cancelGameChoice();
      EXPECT_FALSE(menu.gameChoicePending());
      EXPECT_FALSE(menu.takeLaunch());
      continue;
    }
    menu.chooseGame(*c.game);
    EXPECT_FALSE(menu.gameChoicePending());
    const auto request = menu.takeLaunch();
    ASSERT_TRUE(request) << *c.game;
    EXPECT_EQ(request->planeGame, c.game);
    EXPECT_FALSE(request->planeTrack);
    EXPECT_DOUBLE_EQ(request->latitude, 46.02);
    EXPECT_DOUBLE_EQ(request->longitude, 7.75);
    EXPECT_FALSE(menu.takeLaunch()) << "once";
    menu.inMenu = true;
  }
  // A track's race opens at the track's centre without the game's choice.
  menu.chooseGame(2, 3);
  ASSERT_FALSE(menu.startAt(46.39, 6.85, std::nullopt));
  EXPECT_FALSE(menu.launchAlert());
  const auto race = menu.takeLaunch();
  ASSERT_TRUE(race);
  EXPECT_EQ(race->planeGame, 2);
  EXPECT_EQ(race->planeTrack, 3);
  // Outside plane game mode a start is a panorama.
  menu.panoramaEnded();
  ASSERT_FALSE(menu.startAt(46.02, 7.75, std::nullopt));
  EXPECT_FALSE(menu.launchAlert());
  const auto panorama = menu.takeLaunch();
  ASSERT_TRUE(panorama);
  EXPECT_FALSE(panorama->planeGame);
}

TEST_F(Menu, FirstAppearanceMessagesAndTheirFlags) {
  defaults.setBool("firstTimeLaunch", true);
  defaults.setBool("firstVersionLaunch", true);
  EXPECT_EQ(menu.firstAppearanceMessages(12, 25, false),
            (std::vector<MenuAlert>{{"firstTime", "firstTime detail", ""}}));
  EXPECT_FALSE(defaults.boolForKey("firstTimeLaunch"));
  EXPECT_FALSE(defaults.boolForKey("firstVersionLaunch"));
  // Stored at once: a later start (another defaults object on the same file) sees it cleared.
  EXPECT_FALSE(platform::UserDefaults(dir.path() / "defaults.plist").boolForKey("firstTimeLaunch"));

  defaults.setBool("firstVersionLaunch", true);
  EXPECT_EQ(menu.firstAppearanceMessages(6, 1, true),
            (std::vector<MenuAlert>{{"new version", "%@ new version detail", "whats new"},
                                    {"file error", "file error detail", ""}}));
  EXPECT_EQ(menu.firstAppearanceMessages(12, 25, false), (std::vector<MenuAlert>{{"information", "noel", ""}}));
  EXPECT_EQ(menu.firstAppearanceMessages(1, 1, false), (std::vector<MenuAlert>{{"information", "nouvel an", ""}}));
  EXPECT_TRUE(menu.firstAppearanceMessages(3, 14, false).empty());
}

TEST(TextLimitTest, ChangesFitTheFieldWidthOrShortenTheText) {
  // A font of 7 points a byte: 25 bytes fill the 180-point name field, 75 the description.
  auto measure = [](const std::string& text) { return 7.0f * text.size(); };
  struct Case {
    std::string before, after;
    float limit;
    bool accepted;
  } cases[] = {
      {"", std::string(25, 'a'), app::kPlaceNameWidth, true},
      {std::string(25, 'a'), std::string(26, 'a'), app::kPlaceNameWidth, false},
      {std::string(40, 'a'), std::string(39, 'a'), app::kPlaceNameWidth, true},  // shorter, still too wide
      {"", std::string(75, 'b'), app::kPlaceDescriptionWidth, true},
      {"", std::string(76, 'b'), app::kPlaceDescriptionWidth, false},
      {"   ", "    ", app::kPlaceNameWidth, true},  // blanks count like any text
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::acceptsTextChange(c.before, c.after, c.limit, measure), c.accepted)
        << c.before.size() << " → " << c.after.size();
}
