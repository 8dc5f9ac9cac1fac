// What the menu does with the panoramas it opens, in the real window (SDL's offscreen video driver,
// no audio device) on the manual clock: the flight game chosen by its track and left again, the
// restart of a panorama at another point, and a panorama abandoned for lack of memory.
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/render/RenderFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

// Centres of the menu's buttons in the 1280 × 720 window: 44-point rows, 52 apart from 150 down.
constexpr int kColumn = 640;
int rowCentre(int row) { return 150 + 52 * row + 22; }
constexpr int kPlaneModeRow = 9, kTrackRow = 6;

// The flight game's track 2 ("Interlaken & Jungfraujoch") is flown over rolling ground around its
// centre; the resources also hold the plane's model and sounds when the flight game is built.
constexpr float kTrackLatitude = 46.614179f, kTrackLongitude = 7.88196f;
constexpr float kSlopeLatitude = 46.2f, kSlopeLongitude = 7.2f;

class MenuPanorama : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto folder = dir_->path() / "resources";
    std::filesystem::create_directories(folder);
    testsupport::writeTerrainAround(folder, kTrackLatitude, kTrackLongitude, 49, [](double x, double y) {
      return 700 + 40 * std::sin(x / 300) * std::cos(y / 250);
    });
    // A slope rising to the east around a second place, where the centre ray meets the ground.
    testsupport::writeTerrainAround(folder, kSlopeLatitude, kSlopeLongitude, 9,
                                    [](double x, double y) { return 800 + 0.3 * x + 0.1 * y; });
    std::ofstream(folder / "cityCoord_all.txt") << "Wilderswil\t46.6140000\t7.8820000\t3\t412\n";
    // The orb quiz's places: two within its 15 km, one beyond.
    std::ofstream(folder / "cityCoord.txt") << "Wilderswil\t46.6140000\t7.8820000\t3\t412\n"
                                               "Matten\t46.6780000\t7.8690000\t3\t412\n"
                                               "Brienz\t46.7540000\t8.0360000\t3\t412\n";
    rendertest::writeWindowResources(folder);
#ifdef PANORAMA_FLIGHT_ASSETS
    const std::string assets =
        std::string("'") + PANORAMA_FLIGHT_ASSETS + "' --out '" + folder.string() + "' >/dev/null";
    ASSERT_EQ(std::system(assets.c_str()), 0);
#endif
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Runs the program without a position (the menu) on a first launch of its own folders.
  static testsupport::ProgramOutput run(const std::string& name, const std::string& script,
                                        const std::string& extra = "--tiles 49") {
    const auto home = dir_->path() / name;
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const auto file = home / "script.txt";
    std::ofstream(file) << script;
    return testsupport::runShell(testsupport::programEnvironment(home, dir_->path() / "resources") +
                                 "'" PANORAMA_PROGRAM "' --script '" + file.string() + "' " + extra);
  }

  static testsupport::TempDir* dir_;
};
testsupport::TempDir* MenuPanorama::dir_ = nullptr;

}  // namespace

TEST_F(MenuPanorama, UnderLastingMemoryPressureThePanoramaIsAbandonedAndTheMenuSaysWhy) {
  std::ostringstream s;
  s << "key return\n"  // the welcome's OK
    << "memory on\n"
    << "click " << kColumn << " " << rowCentre(1) << "\nwait 0.2\n"
    << "type Wilderswil\nwait 0.2\nkey return\nwait 0.2\n"
    << "key return\n"  // the first panorama's memory note
    << "wait 10\nstate\n"
    << "key return\nmemory off\nwait 0.2\n"
    << "click " << kColumn << " " << rowCentre(1) << "\nwait 0.2\n"
    << "type Wilderswil\nwait 0.2\nkey return\n"
    << "wait 10\nkey space\nwait 1\nstate\n";
  const auto r = run("memory", s.str());
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 2u) << r.out;
  const auto& abandoned = r.jsonLines[0];
  EXPECT_EQ(abandoned["screen"], "menu");
  EXPECT_EQ(abandoned["alert"], "memory");
  EXPECT_EQ(abandoned["alert_message"], "low memory");
  // Without pressure the same place opens.
  const auto& opened = r.jsonLines[1];
  EXPECT_TRUE(opened["started"].get<bool>()) << opened.dump();
  EXPECT_NEAR(opened["latitude"].get<double>(), 46.614, 1e-4);
}

TEST_F(MenuPanorama, ReloadInThe360MenuOpensANewPanoramaAtThePoint) {
  // A tap on the centre cursor, the bottom bar's visit to the point's 360° view (its menu open at
  // the bottom), its "Move", then the alert's "Reload" (right of "Move" in the middle).
  const auto r = run("reload",
                     "key space\nwait 1.5\nstate\nwait 0.1\n"
                     "click 640 360\nwait 0.5\nclick 617 681\nwait 3\nstate\nwait 0.1\n"
                     "click 942 687\nwait 0.3\nclick 673 437\nwait 0.5\nstate\n"
                     // The menu's welcome (its first appearance), then the first panorama's memory note.
                     "key return\nwait 0.2\nkey return\n"
                     "wait 6\nkey space\nwait 1\nstate\n",
                     "--tiles 9 --lat 46.2 --lon 7.2 --date 2026-06-21T12:00");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 4u) << r.out;
  const auto &before = r.jsonLines[0], &visited = r.jsonLines[1], &between = r.jsonLines[2], &reloaded = r.jsonLines[3];
  EXPECT_NEAR(before["latitude"].get<double>(), kSlopeLatitude, 1e-4);
  ASSERT_TRUE(visited["animation"]["view360"].get<bool>()) << visited.dump();
  // The point's position, as its 360° view names it ("46.113° - 7.167° (2094 m)").
  double latitude = 0, longitude = 0;
  ASSERT_EQ(
      std::sscanf(visited["animation"]["name360"].get<std::string>().c_str(), "%lf° - %lf°", &latitude, &longitude), 2)
      << visited.dump();
  EXPECT_GT(std::hypot(latitude - kSlopeLatitude, longitude - kSlopeLongitude), 0.01);
  EXPECT_EQ(between["screen"], "menu") << between.dump();  // the old panorama ended; the menu launches the next
  EXPECT_TRUE(reloaded["started"].get<bool>()) << reloaded.dump();
  EXPECT_NEAR(reloaded["latitude"].get<double>(), latitude, 1e-3);
  EXPECT_NEAR(reloaded["longitude"].get<double>(), longitude, 1e-3);
}

TEST_F(MenuPanorama, ThePerformanceTestOfTheSettingsReportsWhetherMemorySufficed) {
  // A panorama at Wilderswil makes it the start position; then settings (sixth entry), its first
  // explanation, "performance test" (the first page's seventh button), with and without memory.
  std::ostringstream s;
  s << "key return\n"
    << "click " << kColumn << " " << rowCentre(1) << "\nwait 0.2\n"
    << "type Wilderswil\nwait 0.2\nkey return\nwait 0.2\nkey return\n"
    << "wait 10\nkey space\nwait 1\nkey escape\nwait 0.5\n"
    << "click " << kColumn << " " << rowCentre(5) << "\nwait 0.2\nkey return\nwait 0.1\n"
    << "click " << kColumn << " " << rowCentre(6) << "\nwait 12\nstate\n"
    << "key return\nwait 0.1\nkey escape\nwait 0.1\nmemory on\n"
    << "click " << kColumn << " " << rowCentre(6) << "\nwait 12\nstate\n";
  const auto r = run("performance", s.str());
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 2u) << r.out;
  const auto &passed = r.jsonLines[0], &failed = r.jsonLines[1];
  EXPECT_EQ(passed["screen"], "settings");
  EXPECT_EQ(passed["settings_page"], 1) << "the graphics page";
  EXPECT_EQ(passed["settings_alert"], "performance test") << passed.dump();
  EXPECT_EQ(failed["screen"], "settings");
  EXPECT_EQ(failed["settings_alert"], "memory") << failed.dump();
}

TEST_F(MenuPanorama, ThePhotoAndUserPlacesScreensExplainThemselvesTheFirstTimeOnly) {
  const struct {
    int row;
    const char* screen;
    const char* title;
    const char* message;
  } cases[] = {{3, "photos", "choose photo position", "photo explain"},
               {6, "user places", "share position", "user places explain"}};
  for (const auto& c : cases) {
    std::ostringstream s;
    s << "key return\n"  // the welcome's OK
      << "click " << kColumn << " " << rowCentre(c.row) << "\nwait 0.2\nstate\n"
      << "key return\nwait 0.1\nkey escape\nwait 0.2\n"
      << "click " << kColumn << " " << rowCentre(c.row) << "\nwait 0.2\nstate\n";
    const auto r = run(std::string("first-") + c.screen, s.str(), "--tiles 9 --photos /nonexistent");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.jsonLines.size(), 2u) << r.out;
    EXPECT_EQ(r.jsonLines[0]["screen"], c.screen);
    EXPECT_EQ(r.jsonLines[0]["alert"], c.title);
    EXPECT_EQ(r.jsonLines[0]["alert_message"], c.message);
    EXPECT_EQ(r.jsonLines[1]["screen"], c.screen);
    EXPECT_EQ(r.jsonLines[1]["alert"], "") << "shown once";
  }
}

#ifdef PANORAMA_FLIGHT_ASSETS
TEST_F(MenuPanorama, TheFlightGameStartsFromTheTrackChoiceAndEscapeLeadsBackToTheMenu) {
  std::ostringstream s;
  s << "key return\n"  // the welcome's OK
    << "click " << kColumn << " " << rowCentre(kPlaneModeRow) << "\nwait 0.2\nstate\n"
    << "key return\n"  // the plane game's first explanation
    << "click " << kColumn << " " << rowCentre(kTrackRow)
    << "\nwait 0.2\nstate\n"
    // Track 1 needs more than the 49 tiles let one see.
    << "click " << kColumn << " " << rowCentre(1) << "\nwait 0.2\nstate\n"
    << "key return\nwait 0.1\n"
    << "click " << kColumn << " " << rowCentre(2) << "\nwait 0.2\n"
    << "key return\n"  // the first panorama's memory note
    << "wait 12\nstate\nwait 2\nstate\nwait 0.1\n"
    << "key escape\nwait 0.3\nstate\n";
  const auto r = run("flight", s.str());
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 6u) << r.out;
  const auto &mode = r.jsonLines[0], &tracks = r.jsonLines[1], &refused = r.jsonLines[2];
  EXPECT_EQ(mode["plane_game_mode"], true);
  EXPECT_EQ(mode["start"], "start my position plane");
  EXPECT_EQ(tracks["screen"], "tracks");
  EXPECT_EQ(refused["screen"], "tracks");
  EXPECT_EQ(refused["alert"], "information");
  const std::string message = refused["alert_message"];
  EXPECT_NE(message.find(" km"), std::string::npos) << message;  // the distance the track needs

  const auto &flying = r.jsonLines[3], &later = r.jsonLines[4];
  EXPECT_EQ(flying["screen"], "flight game");
  ASSERT_TRUE(flying["game"].is_object()) << r.out;
  EXPECT_EQ(flying["game"]["plane_state"], 1) << "flying";
  EXPECT_EQ(flying["game"]["orbs_total"], 19) << "the race of track 2";
  EXPECT_GT(later["game"]["race_time_s"].get<double>(), flying["game"]["race_time_s"].get<double>() + 1.5);

  const auto& back = r.jsonLines[5];
  EXPECT_EQ(back["screen"], "menu");
  EXPECT_EQ(back["plane_game_mode"], false);  // the modes go off when a panorama ends
}

// In plane game mode a start (here the search's) asks for the game; the orb quiz and free flight
// then fly over the panorama of that position, and Escape leads back to the menu.
TEST_F(MenuPanorama, TheOrbQuizAndFreeFlightStartFromTheGameChoiceAndEscapeLeadsBackToTheMenu) {
  struct Case {
    const char* name;
    int row;  // of the game's button
    const char* kind;
  } cases[] = {{"quizz", 0, "quiz"}, {"free", 1, "free"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream s;
    s << "key return\n"  // the welcome's OK
      << "click " << kColumn << " " << rowCentre(kPlaneModeRow) << "\nwait 0.2\n"
      << "key return\n"  // the plane game's first explanation
      << "click " << kColumn << " " << rowCentre(1) << "\nwait 0.2\n"
      << "type Wilderswil\nwait 0.2\nkey return\nwait 0.2\n"
      << "key return\nwait 0.2\nstate\n"  // the first panorama's memory note
      << "click " << kColumn << " " << rowCentre(c.row) << "\nwait 12\nstate\nwait 3\nstate\nwait 0.1\n"
      << "key escape\nwait 0.3\nstate\n";
    const auto r = run(std::string("game-") + c.name, s.str());
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.jsonLines.size(), 4u) << r.out;
    EXPECT_EQ(r.jsonLines[0]["screen"], "plane games");

    const auto &flying = r.jsonLines[1]["game"], &later = r.jsonLines[2]["game"];
    EXPECT_EQ(r.jsonLines[1]["screen"], "flight game");
    ASSERT_TRUE(flying.is_object()) << r.out;
    EXPECT_EQ(flying["kind"], c.kind);
    EXPECT_EQ(flying["plane_state"], 1) << "flying";
    EXPECT_EQ(flying["orbs_total"], 0) << "no race";
    EXPECT_EQ(flying["hud"]["race_clock"], "");
    // Three seconds of flight carry the plane on.
    const auto& p0 = flying["position_m"];
    const auto& p1 = later["position_m"];
    const double moved =
        std::hypot(p1[0].get<double>() - p0[0].get<double>(), p1[2].get<double>() - p0[2].get<double>());
    EXPECT_GT(moved, 100) << flying.dump() << "\n" << later.dump();
    if (std::string(c.kind) == "quiz") {
      // The orb floats over one of the two places within reach, and the question names it.
      ASSERT_TRUE(flying["orb"].is_object()) << flying.dump();
      const std::string place = flying["orb"]["name"];
      EXPECT_TRUE(place == "Wilderswil" || place == "Matten") << place;
      EXPECT_EQ(flying["orbs_placed"], 1);
      EXPECT_NE(flying["question"].get<std::string>().find(place), std::string::npos) << flying["question"];
      EXPECT_NE(flying["hud"]["orb"].get<std::string>().find(place), std::string::npos) << flying["hud"]["orb"];
    } else {
      EXPECT_TRUE(flying["orb"].is_null()) << "free flight has no orbs";
      EXPECT_EQ(flying["orbs_placed"], 0);
    }

    const auto& back = r.jsonLines[3];
    EXPECT_EQ(back["screen"], "menu");
    EXPECT_EQ(back["plane_game_mode"], false);
  }
}
#endif

#endif
