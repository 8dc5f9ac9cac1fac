// The main menu in the real window (SDL's offscreen video driver), driven by input scripts on a
// small generated terrain around Zermatt: search by name, the located position, back to the menu.
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

struct Result {
  int status = -1;
  std::string out;
  std::vector<nlohmann::json> states;
};

// Centres of the menu's buttons in the 1280 × 720 window: a column of 44-point rows, 52 apart
// from 150 down (start, search, map, photos, fast mode, settings, my places, help, about, quit).
constexpr int kColumn = 640;
int rowCentre(int row) { return 150 + 52 * row + 22; }

class MenuScript : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto folder = dir_->path() / "resources";
    std::filesystem::create_directories(folder);
    testsupport::writeTerrainAround(folder, 46.02f, 7.75f, 9, [](double x, double y) { return 1600 + 0.2 * x; });
    std::ofstream(folder / "cityCoord_all.txt") << "Zermatt\t46.0207000\t7.7491000\t3\t412\n"
                                                   "Täsch\t46.0690000\t7.7770000\t3\t412\n";
    std::ofstream(folder / "cityCoord.txt") << "Zermatt\t46.0207000\t7.7491000\t3\t412\n";
    std::ofstream(folder / "peakCoord.txt") << "Matterhorn\t45.9766000\t7.6586000\t5\t412\n";
    // A small map of the area, 470 × 302: in the window it fills the height with 79.7-point
    // borders left and right.
    std::vector<uint8_t> map(470 * 302 * 3, 120);
    platform::writePng(folder / "swiss_map.png", map.data(), 470, 302, 3);
    rendertest::writeWindowResources(folder);
    std::ofstream(folder / "ATTRIBUTION") << "Data sources\n============\n\nElevation\n"
                                             "- Copernicus DEM GLO-30 (1 tile): (c) DLR e.V.\n  and Airbus.\n\n"
                                             "Places\n- Place names (c) GeoNames, CC BY 4.0.\n";
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Runs the program without a position (the menu) on a first launch of its own folders, or
  // again on the folders of the last run of that name.
  // `env` (NAME=VALUE …) overrides the test environment, e.g. its language.
  static Result run(const std::string& name, const std::string& script, bool firstLaunch = true,
                    const std::string& extra = "", const std::string& env = "") {
    const auto d = dir_->path();
    const auto home = d / name;
    if (firstLaunch) std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const auto file = home / "script.txt";
    std::ofstream(file) << script;
    const auto run =
        testsupport::runShell(testsupport::programEnvironment(home, d / "resources") + env +
                              " '" PANORAMA_PROGRAM "' --script '" + file.string() + "' --tiles 9 " + extra);
    Result r;
    r.status = run.status;
    r.out = run.out;
    r.states = run.jsonLines;
    return r;
  }

  static testsupport::TempDir* dir_;
};
testsupport::TempDir* MenuScript::dir_ = nullptr;

}  // namespace

TEST_F(MenuScript, SearchOpensThePanoramaOfThePlaceAndBackReturnsToTheMenu) {
  std::ostringstream s;
  s << "wait 0.2\nstate\n"
    << "key return\n"  // the welcome's OK
    << "click " << kColumn << " " << rowCentre(1) << "\nwait 0.2\n"
    << "type ZERMATT\nwait 0.2\nstate\n"
    << "key return\nwait 0.2\nstate\n"  // the first result; the first panorama's memory note
    << "key return\nwait 6\n"
    << "key space\nwait 1\nstate\nwait 0.1\n"
    << "key escape\nwait 0.3\nstate\n";
  auto r = run("search", s.str());
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 5u) << r.out;
  EXPECT_EQ(r.states[0]["screen"], "menu");
  EXPECT_EQ(r.states[0]["alert"], "firstTime");
  EXPECT_EQ(r.states[1]["screen"], "search");
  EXPECT_EQ(r.states[1]["results"], 1);  // "Täsch" does not contain the text
  EXPECT_EQ(r.states[2]["screen"], "menu");
  EXPECT_EQ(r.states[2]["alert"], "information");
  const auto& panorama = r.states[3];
  EXPECT_TRUE(panorama["started"].get<bool>()) << panorama.dump();
  EXPECT_NEAR(panorama["latitude"].get<double>(), 46.0207, 1e-4);
  EXPECT_NEAR(panorama["longitude"].get<double>(), 7.7491, 1e-4);
  EXPECT_EQ(r.states[4]["screen"], "menu");
  EXPECT_EQ(r.states[4]["alert"], "");
}

TEST_F(MenuScript, TheAboutScreenNamesTheSourcesOfTheDataSet) {
  std::ostringstream s;
  s << "key return\n"  // the welcome's OK
    << "click " << kColumn << " " << rowCentre(8) << "\nwait 0.2\nstate\n";
  auto r = run("about", s.str());
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 1u) << r.out;
  EXPECT_EQ(r.states[0]["screen"], "about");
  EXPECT_EQ(r.states[0]["data_sources"],
            nlohmann::json::array({"Elevation: Copernicus DEM GLO-30 (1 tile): (c) DLR e.V. and Airbus.",
                                   "Places: Place names (c) GeoNames, CC BY 4.0."}))
      << r.states[0].dump();
}

TEST_F(MenuScript, TheLocatedPositionOpensOnceAFixArrivesAndTheIndicatorStopsAtTenMetres) {
  std::ostringstream s;
  s << "key return\n"                                                       // the welcome's OK
    << "click " << kColumn << " " << rowCentre(0) << "\nwait 0.2\nstate\n"  // no fix yet
    << "key return\nwait 0.1\n"
    << "fix 46.00 7.70 1600 300\nwait 0.1\nfix 46.01 7.74 1600 200\nwait 0.1\nfix 46.02 7.75 1610 255\n"
    << "wait 0.2\nstate\nwait 0.1\n"
    << "fix 46.0207 7.7491 1605 8\nwait 0.2\nstate\n"
    << "click " << kColumn << " " << rowCentre(0) << "\nwait 0.2\n"
    << "key return\nwait 6\nkey space\nwait 1\nstate\n";
  auto r = run("located", s.str());
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 4u) << r.out;
  EXPECT_EQ(r.states[0]["alert"], "no gps localization");
  EXPECT_EQ(r.states[1]["gps"], "255m");  // the third fix's accuracy: a half-full bar
  EXPECT_NEAR(r.states[1]["gps_progress"].get<double>(), 0.5, 1e-6);
  EXPECT_EQ(r.states[2]["gps"], "GPS OK");
  EXPECT_NEAR(r.states[3]["latitude"].get<double>(), 46.0207, 1e-4);
  EXPECT_NEAR(r.states[3]["longitude"].get<double>(), 7.7491, 1e-4);
}

TEST_F(MenuScript, ArOverTheCameraPictureOnlyAtTheLocatedPosition) {
  const auto picture = dir_->path() / "camera.png";
  std::vector<uint8_t> rgb(160 * 90 * 3, 200);
  ASSERT_TRUE(platform::writePng(picture, rgb.data(), 160, 90, 3));
  std::ostringstream searched, located;
  searched << "key return\n"
           << "click " << kColumn << " " << rowCentre(1) << "\nwait 0.2\n"
           << "type ZERMATT\nwait 0.2\nkey return\nwait 0.2\n";
  located << "key return\n"
          << "fix 46.0207 7.7491 1605 8\nwait 0.2\n"
          << "click " << kColumn << " " << rowCentre(0) << "\nwait 0.2\n";
  struct Case {
    const char* name;
    std::string menu;
    nlohmann::json mode;
    std::string text;
  };
  const Case cases[] = {
      {"searched", searched.str(), nullptr,
       "AR position: Augmented reality needs your true position. This view is not at it: the motion-sensor mode is "
       "used instead."},
      {"located", located.str(), "overlay", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same place either way; the table mode does not need the true position.
    auto r = run(c.name,
                 c.menu +
                     "key return\nwait 6\nkey space\nwait 1\nkey r\nwait 0.5\nstate\nwait 0.1\n"
                     "key t\nwait 0.5\nstate\n",
                 true, "--camera-image '" + picture.string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.states.size(), 2u) << r.out;
    EXPECT_NEAR(r.states[0]["latitude"].get<double>(), 46.0207, 1e-4);
    EXPECT_EQ(r.states[0]["ar"]["mode"], c.mode) << r.states[0]["ar"].dump();
    EXPECT_EQ(r.states[0]["ar"]["text"], c.text);
    EXPECT_EQ(r.states[1]["ar"]["mode"], "table") << r.states[1]["ar"].dump();
  }
}

TEST_F(MenuScript, ASettingChangedOnTheScreenIsKeptAtTheNextStart) {
  // Settings (sixth entry), its first explanation, the graphics page, then the field of view's
  // fourth segment (90°), pressed by its widget: fourth row of the page ("row3"), segment 3.
  std::ostringstream s;
  s << "key return\n"
    << "click " << kColumn << " " << rowCentre(5) << "\nwait 0.2\nstate\n"
    << "key return\n"
    << "click " << kColumn << " " << rowCentre(0) << "\nwait 0.2\n"
    << "press row3_3\nwait 0.2\nstate\nwait 0.1\n"  // a key of the same moment would come first
    << "key escape\nwait 0.1\nkey escape\nwait 0.2\nstate\n";
  auto first = run("settings", s.str());
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(first.states.size(), 3u);
  EXPECT_EQ(first.states[0]["screen"], "settings");
  const int before = first.states[0]["settings"]["FOV"];
  EXPECT_NE(before, 4);
  EXPECT_EQ(first.states[1]["settings_page"], 1);
  EXPECT_EQ(first.states[1]["settings"]["FOV"], before);  // stored only when the screen closes
  EXPECT_EQ(first.states[2]["screen"], "menu");
  EXPECT_EQ(first.states[2]["settings"]["FOV"], 4);

  auto second = run("settings", "wait 0.2\nstate\n", false);
  ASSERT_EQ(second.status, 0) << second.out;
  ASSERT_EQ(second.states.size(), 1u) << second.out;
  EXPECT_EQ(second.states[0]["alert"], "");  // no welcome the second time
  EXPECT_EQ(second.states[0]["settings"]["FOV"], 4);
}
#endif

#ifdef PANORAMA_PROGRAM
#include "platform/Plist.h"

TEST_F(MenuScript, APlaceAddedOnTheUserPlacesScreenIsStoredWithinTheNameWidth) {
  // Three fixes inside the area, then "my places" (seventh entry) and its first explanation, "add"
  // beside "back" on top, a name typed on and on past the 180-point field (what no longer fits is
  // refused), Return to validate, the alert(s) answered.
  std::ostringstream s;
  s << "key return\nwait 0.1\n"
    << "fix 46.0207 7.7491 1605 30\nwait 0.1\nfix 46.0207 7.7491 1605 30\nwait 0.1\nfix 46.0207 7.7491 1605 30\n"
    << "wait 0.2\nclick " << kColumn << " " << rowCentre(6) << "\nwait 0.2\nstate\n"
    << "key return\nwait 0.1\n"  // the screen's first explanation
    << "click 578 48\nwait 0.2\n"
    << "type Cabane\nwait 0.1\n";
  for (int i = 0; i < 8; ++i) s << "type WWWWW\nwait 0.1\n";
  s << "state\n"
    << "key return\nwait 1\nstate\n"
    << "key return\nwait 0.5\nkey return\nwait 0.5\nstate\n";
  auto r = run("places", s.str());
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 4u) << r.out;
  EXPECT_EQ(r.states[0]["screen"], "user places");
  const int before = r.states[0]["places"];
  EXPECT_TRUE(r.states[1]["place_panel"].get<bool>());
  // Validated: stored at once, then the service is asked or the change waits for a connection.
  EXPECT_EQ(r.states[2]["places"], before + 1);
  EXPECT_NE(r.states[2]["place_alert"], "") << r.out;
  EXPECT_EQ(r.states[3]["place_alert"], "") << r.out;  // answered

  auto stored = platform::readPlist(dir_->path() / "places" / "data" / "panorama" / "userTarget.plist");
  ASSERT_TRUE(stored && stored->isArray());
  const auto& places = stored->array();
  ASSERT_EQ(places.size(), static_cast<size_t>(before + 1));
  const auto& place = places.back();
  const std::string name = place["name"].stringValue();
  EXPECT_EQ(name.rfind("CabaneWWWWW", 0), 0u) << name;
  EXPECT_LT(name.size(), 46u) << name;           // typing stopped where the field's width ends
  EXPECT_EQ((name.size() - 6) % 5, 0u) << name;  // whole chunks: a chunk that does not fit is refused
  EXPECT_EQ(place["latitude"].stringValue(), "46.020700");
  EXPECT_EQ(place["position"].stringValue(), "194");   // column 18, row 4
  EXPECT_EQ(place["action"].stringValue(), "TO_ADD");  // no service answered "OK"
}
#endif

#ifdef PANORAMA_PROGRAM
TEST_F(MenuScript, TheMapZoomsAboutThePointerAndAClickOpensThePanoramaThere) {
  // Zermatt (46.0207, 7.7491) lies at (530.2, 642.5) of the unzoomed map.
  std::ostringstream s;
  s << "wait 0.2\nkey return\n"
    << "click " << kColumn << " " << rowCentre(2) << "\nwait 0.2\nstate\n"
    << "mouse move 640 360\nwheel 1\nwait 0.05\nwheel 1\nwait 0.2\nstate\n"  // a notch a frame
    << "wheel -1\nwait 0.05\nwheel -1\nwait 0.2\n"
    << "click 530 642\nwait 0.2\n"
    << "key return\nwait 6\nkey space\nwait 1\nstate\n";
  auto r = run("map", s.str());
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 3u) << r.out;
  EXPECT_EQ(r.states[0]["screen"], "map");
  EXPECT_EQ(r.states[0]["map_centre"], "46.825\u00b0 - 8.200\u00b0");
  EXPECT_NEAR(r.states[1]["map_zoom"].get<double>(), 1.5625, 1e-6);    // two notches of 1.25
  EXPECT_EQ(r.states[1]["map_centre"], "46.825\u00b0 - 8.200\u00b0");  // about the pointer at the centre
  EXPECT_NEAR(r.states[2]["latitude"].get<double>(), 46.022, 0.005) << r.out;
  EXPECT_NEAR(r.states[2]["longitude"].get<double>(), 7.748, 0.005) << r.out;
}
#endif

#ifdef PANORAMA_PROGRAM
#include "tests/support/PhotoFixture.h"

TEST_F(MenuScript, APhotoOpensThePanoramaAtItsPlaceAndHour) {
  const auto photos = dir_->path() / "photo-folder";
  std::filesystem::create_directories(photos);
  testsupport::writeTaggedPhoto(photos / "zermatt.jpg", {46.0207, 7.7491, "2026:07:01 21:45:00"});
  testsupport::writeTaggedPhoto(photos / "paris.jpg", {48.85, 2.35, "2025:05:05 12:00:00"});
  // Photos (fourth entry); the newest photo is the first cell of the grid, from (20, 90).
  std::ostringstream s;
  s << "wait 0.2\nkey return\n"
    << "click " << kColumn << " " << rowCentre(3) << "\nwait 1\nstate\n"
    << "key return\nwait 0.1\n"  // the picker's first explanation
    << "click 82 152\nwait 0.2\n"
    << "key return\nwait 6\nkey space\nwait 1\nstate\n";
  auto r = run("photos", s.str(), true, "--photos '" + photos.string() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 2u) << r.out;
  EXPECT_EQ(r.states[0]["screen"], "photos");
  EXPECT_EQ(r.states[0]["photos"], 2) << r.out;  // the one from outside the area is listed too
  EXPECT_NEAR(r.states[1]["latitude"].get<double>(), 46.0207, 1e-4) << r.out;
  EXPECT_NEAR(r.states[1]["longitude"].get<double>(), 7.7491, 1e-4);
  EXPECT_EQ(r.states[1]["time"], "21h45");
}
#endif

#ifdef PANORAMA_PROGRAM
namespace {
bool showsText(const nlohmann::json& state, const std::string& text) {
  for (const auto& t : state["window"]["texts"])
    if (t["text"] == text) return true;
  return false;
}
}  // namespace

// A missing photo folder is said in words, a file given as the folder too, and another folder
// typed in the picker's field lists its photos.
TEST_F(MenuScript, ThePhotoPickerSaysWhyAFolderShowsNothingAndOpensAnotherTypedOne) {
  const auto photos = dir_->path() / "typed-photos";
  std::filesystem::create_directories(photos);
  const auto photo = photos / "zermatt.jpg";
  testsupport::writeTaggedPhoto(photo, {46.0207, 7.7491, "2026:07:01 21:45:00"});
  const std::string open = "wait 0.2\nkey return\nclick " + std::to_string(kColumn) + " " +
                           std::to_string(rowCentre(3)) + "\nwait 1\nkey return\nwait 0.2\nstate\nwait 0.1\n";
  auto missing = run("missingphotos", open, true, "--photos /nonexistent");
  ASSERT_EQ(missing.status, 0) << missing.out;
  ASSERT_EQ(missing.states.size(), 1u) << missing.out;
  EXPECT_EQ(missing.states[0]["screen"], "photos");
  EXPECT_TRUE(
      showsText(missing.states[0], "The folder /nonexistent does not exist. Type another folder above and press Open."))
      << missing.states[0]["window"]["texts"].dump();

  // A photo given as the folder; its name taken off in the field, then Open.
  std::ostringstream s;
  s << open << "press photofolder\nwait 0.1\n";
  for (size_t i = 0; i < std::string("/zermatt.jpg").size(); ++i) s << "key backspace\n";
  s << "press photoopen\nwait 1\nstate\n";
  auto r = run("typedphotos", s.str(), true, "--photos '" + photo.string() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 2u) << r.out;
  EXPECT_EQ(r.states[0]["photos"], 0);
  EXPECT_TRUE(showsText(r.states[0], photo.string() + " is a file, not a folder. Type a folder above and press Open."))
      << r.states[0]["window"]["texts"].dump();
  EXPECT_EQ(r.states[1]["screen"], "photos");
  EXPECT_EQ(r.states[1]["photos"], 1) << r.states[1]["window"]["texts"].dump();
}
#endif

#ifdef PANORAMA_PROGRAM
namespace {
// The texts of a state line whose box leaves its widget's box (by more than half a point, the
// rounding of the boxes), each with the two boxes.
std::vector<std::string> textsOutsideTheirWidgets(const nlohmann::json& state) {
  std::vector<std::string> outside;
  for (const auto& t : state["window"]["texts"]) {
    const auto& b = t["box"];
    const auto& w = t["widget"];
    const double x = b[0], y = b[1], bw = b[2], bh = b[3];
    const double wx = w[0], wy = w[1], ww = w[2], wh = w[3];
    if (x < wx - 0.5 || y < wy - 0.5 || x + bw > wx + ww + 0.5 || y + bh > wy + wh + 0.5) outside.push_back(t.dump());
  }
  return outside;
}
}  // namespace

// The menu, the settings and a settings page, in every language at the smallest and a large
// window size: each text inside its widget (no button cuts its label).
TEST_F(MenuScript, EveryTextFitsItsWidgetInEveryLanguageAtSmallAndLargeSizes) {
  const std::string script =
      "wait 0.2\nkey return\nwait 0.1\nstate\nwait 0.1\n"  // the menu, its welcome closed
      "press setting\nwait 0.2\nstate\nwait 0.1\n"         // the settings' first explanation
      "key return\nwait 0.1\nstate\nwait 0.1\n"            // the settings' first page
      "press graphic_and_control\nwait 0.2\nstate\nwait 0.1\n"
      "press pageback\nwait 0.1\npress control_and_start\nwait 0.2\nstate\n";
  for (const char* language : {"en", "fr", "de", "it"}) {
    for (const char* size : {"800x600", "1920x1080"}) {
      SCOPED_TRACE(std::string(language) + " " + size);
      auto r = run(std::string("layout_") + language, script, true, std::string("--window-size ") + size,
                   std::string(" LANGUAGE=") + language);
      ASSERT_EQ(r.status, 0) << r.out;
      ASSERT_EQ(r.states.size(), 5u) << r.out;
      EXPECT_EQ(r.states[0]["screen"], "menu");
      EXPECT_EQ(r.states[4]["screen"], "settings");
      EXPECT_EQ(r.states[3]["settings_page"], 1);
      EXPECT_EQ(std::to_string(r.states[0]["window"]["width"].get<int>()) + "x" +
                    std::to_string(r.states[0]["window"]["height"].get<int>()),
                size);
      for (const auto& state : r.states) {
        EXPECT_GT(state["window"]["texts"].size(), 3u) << state.dump();
        for (const auto& t : textsOutsideTheirWidgets(state)) ADD_FAILURE() << "cut: " << t;
      }
    }
  }
}
#endif

#ifdef PANORAMA_PROGRAM
// The keyboard alone: Tab and Shift+Tab walk the menu's buttons, Return presses the focused one
// and Escape takes the settings' way back; the window follows a new size and full screen.
TEST_F(MenuScript, TheKeyboardWalksTheMenuAndTheWindowFollowsANewSizeAndFullScreen) {
  const std::string script =
      "wait 0.2\nkey return\nwait 0.1\nstate\n"  // the welcome closed: the first entry focused
      "key tab\nwait 0.1\nkey tab\nwait 0.1\nstate\n"
      "key shift+tab\nwait 0.1\nstate\n"
      "key tab\nwait 0.1\nkey tab\nwait 0.1\nkey tab\nwait 0.1\nkey tab\nwait 0.1\nstate\n"
      "key return\nwait 0.2\nstate\nwait 0.1\n"  // the settings, by the keyboard
      "key return\nwait 0.1\nkey escape\nwait 0.2\nstate\n"
      "wait 0.1\nresize 1000 700\nwait 0.3\nstate\n"  // a state line is taken at its frame's end
      "wait 0.1\nfullscreen\nwait 0.3\nstate\n"
      "wait 0.1\nfullscreen\nwait 0.3\nstate\n";
  auto r = run("keyboard", script, true, "--window-size 1280x720");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 9u) << r.out;
  EXPECT_EQ(r.states[0]["window"]["focus"], "start");
  EXPECT_EQ(r.states[1]["window"]["focus"], "map");
  EXPECT_EQ(r.states[2]["window"]["focus"], "search");
  EXPECT_EQ(r.states[3]["window"]["focus"], "setting");  // search, map, photos, fast, setting
  EXPECT_EQ(r.states[4]["screen"], "settings");
  EXPECT_EQ(r.states[5]["screen"], "menu");
  EXPECT_EQ(r.states[6]["window"]["width"], 1000);
  EXPECT_EQ(r.states[6]["window"]["height"], 700);
  EXPECT_FALSE(r.states[6]["window"]["fullscreen"].get<bool>());
  EXPECT_TRUE(r.states[7]["window"]["fullscreen"].get<bool>());
  EXPECT_FALSE(r.states[8]["window"]["fullscreen"].get<bool>());
}
#endif
