// What the menu does with the panoramas it opens, in the real window (SDL's offscreen video driver,
// no audio device) on the manual clock: the flight game chosen by its track and left again, the
// restart of a panorama at another point, and a panorama abandoned for lack of memory.
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>

#include <cmath>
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

class MenuPanorama : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto folder = dir_->path() / "resources";
    std::filesystem::create_directories(folder);
    testsupport::writeTerrainAround(folder, kTrackLatitude, kTrackLongitude, 49, [](double x, double y) {
      return 700 + 40 * std::sin(x / 300) * std::cos(y / 250);
    });
    std::ofstream(folder / "cityCoord_all.txt") << "Wilderswil\t46.6140000\t7.8820000\t3\t412\n";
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

#ifdef PANORAMA_FLIGHT_ASSETS
TEST_F(MenuPanorama, TheFlightGameStartsFromTheTrackChoiceAndEscapeLeadsBackToTheMenu) {
  std::ostringstream s;
  s << "key return\n"  // the welcome's OK
    << "click " << kColumn << " " << rowCentre(kPlaneModeRow) << "\nwait 0.2\nstate\n"
    << "key return\n"  // the plane game's first explanation
    << "click " << kColumn << " " << rowCentre(kTrackRow) << "\nwait 0.2\nstate\n"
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
#endif

#endif
