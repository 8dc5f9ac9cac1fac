// The names on a photo in the real window (SDL's offscreen video driver), driven by input
// scripts: from the photo picker's "names" button to the screen that finds the photo's camera,
// lets a drag turn it and saves the annotated picture beside the photo. The photo is the
// program's own render of a small generated terrain with three summits ahead (yaw 0°, pitch 2°,
// 45° across, 960 × 540) made into a geotagged JPEG whose 35 mm equivalent says 49.4° and that
// records no heading.
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/Math.h"
#include "terrain/TileGrid.h"
#include "tests/app/ThreeSummits.h"
#include "tests/photo/SyntheticPhoto.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/PhotoFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr int kW = 960, kH = 540;

using threesummits::tagsAt;
using threesummits::writePhoto;

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The menu's photos entry, the picker's first explanation closed.
const char* kOpenPicker = "wait 0.2\nkey return\nwait 0.1\npress photos\nwait 1\nkey return\nwait 0.1\n";

class PhotoNamesWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    threesummits::writeResources(dir_->path() / "resources");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::filesystem::path path(const std::string& name) { return dir_->path() / name; }
  static testsupport::ProgramOutput run(const std::string& arguments) {
    return testsupport::runShell(testsupport::programEnvironment(dir_->path() / "home", dir_->path() / "resources") +
                                 "'" + PANORAMA_PROGRAM + "' " + arguments);
  }
  // The window on the photo folder, playing `script` on a first launch.
  static testsupport::ProgramOutput runWindow(const std::filesystem::path& photos, const std::string& script) {
    std::filesystem::remove_all(path("home"));
    std::filesystem::create_directories(path("home"));
    std::ofstream(path("home") / "script.txt") << script;
    return run("--script '" + (path("home") / "script.txt").string() + "' --tiles 9 --photos '" + photos.string() +
               "'");
  }
  static testsupport::TempDir* dir_;
};
testsupport::TempDir* PhotoNamesWindow::dir_ = nullptr;

TEST_F(PhotoNamesWindow, FindsTheCameraFollowsADragAndSavesBesideThePhotoUnderAFreeName) {
  const std::string view = "--lat 46.5 --lon 7.5 --tiles 9 --date 2026-07-01T12:00 --width " + std::to_string(kW) +
                           " --height " + std::to_string(kH) + " --yaw 0 --pitch 2 --kind peak";
  auto r = run("--snapshot '" + path("bare.png").string() + "' --no-labels " + view);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto photos = path("photos");
  std::filesystem::create_directories(photos);
  auto tags = tagsAt(46.5, 7.5);
  tags.focalLength35 = 41;
  writePhoto(photos / "view.jpg", tags, path("bare.png"));
  std::ofstream(photos / "view-names.jpg") << "kept";  // a name already taken

  // A drag of 100 points to the right, below the bar.
  std::ostringstream s;
  // A state line is printed at the end of its tick: the next step waits a little.
  s << kOpenPicker << "press photonames0\nwait 0.5\nstate\nwait 0.1\n"
    << "drag 600 450 700 450 0.3\nwait 0.3\nstate\nwait 0.1\n"
    << "wheel 3\nwait 0.2\nstate\nwait 0.1\n"
    << "press photonamessave\nwait 0.3\nstate\nwait 0.1\n"
    << "key escape\nwait 0.3\nstate\n";
  r = runWindow(photos, s.str());
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 5u) << r.out;
  const auto& found = r.jsonLines[0];
  ASSERT_EQ(found["screen"], "photo names") << found.dump();
  ASSERT_EQ(found["status"], "ready") << found.dump();
  EXPECT_EQ(found["source"], "skyline");
  const double yaw0 = found["camera"]["yaw_deg"].get<double>();
  EXPECT_LE(std::fabs(yaw0 - (yaw0 > 180 ? 360 : 0)), 0.2);
  EXPECT_NEAR(found["camera"]["pitch_deg"].get<double>(), 2, 0.2);
  EXPECT_NEAR(found["camera"]["fov_deg"].get<double>(), 45, 45 * 0.02);
  EXPECT_GT(found["confidence"].get<double>(), 0.5);
  ASSERT_EQ(found["labels"].size(), 2u) << found.dump();  // Mittelhorn's top stands above the frame

  // The photo fills the 1280 × 720 window: 4/3 points a pixel, so the drag is 75 pixels of the
  // picture. With the focal length f = 480 / tan(fov / 2) pixels, a turn by δ moves the centre's
  // direction by f·tan δ: δ = atan(75 / f) to the left, names and all following the pointer.
  const auto& dragged = r.jsonLines[1];
  EXPECT_NEAR(dragged["picture"]["scale"].get<double>(), 4.0 / 3, 1e-6);
  const double fov = found["camera"]["fov_deg"].get<double>() * math::kPi / 180;
  const double f = 480 / std::tan(fov / 2);
  const double turn = std::atan(75 / f) * 180 / math::kPi;
  double yawChange = dragged["camera"]["yaw_deg"].get<double>() - yaw0;
  if (yawChange > 180) yawChange -= 360;
  if (yawChange < -180) yawChange += 360;
  EXPECT_NEAR(yawChange, -turn, 0.02 * turn) << dragged.dump();
  EXPECT_NEAR(dragged["camera"]["pitch_deg"].get<double>(), found["camera"]["pitch_deg"].get<double>(), 1e-3);
  EXPECT_EQ(dragged["camera"]["fov_deg"], found["camera"]["fov_deg"]);
  // Each name's summit, at an angle θ from the centre, now shows at f·tan(θ + δ) from it.
  std::map<std::string, double> before;
  for (const auto& l : found["labels"]) before[l["name"]] = l["x"].get<double>();
  ASSERT_EQ(dragged["labels"].size(), before.size()) << dragged.dump();
  for (const auto& l : dragged["labels"]) {
    ASSERT_TRUE(before.count(l["name"])) << l["name"];
    const double theta = std::atan((before[l["name"]] - 480) / f);
    EXPECT_NEAR(l["x"].get<double>(), 480 + f * std::tan(theta + std::fabs(yawChange) * math::kPi / 180), 1.0)
        << l["name"];
  }

  // Three notches away from the user narrow the field of view, and keep the direction.
  const auto& zoomed = r.jsonLines[2];
  EXPECT_LT(zoomed["camera"]["fov_deg"].get<double>(), dragged["camera"]["fov_deg"].get<double>() * 0.97);
  EXPECT_GT(zoomed["camera"]["fov_deg"].get<double>(), dragged["camera"]["fov_deg"].get<double>() * 0.8);
  EXPECT_EQ(zoomed["camera"]["yaw_deg"], dragged["camera"]["yaw_deg"]);

  // Saved beside the photo under the next free name; the file of the taken name is untouched.
  const auto& saved = r.jsonLines[3];
  EXPECT_EQ(saved["saved"], (photos / "view-names-2.jpg").string()) << saved.dump();
  EXPECT_EQ(readAll(photos / "view-names.jpg"), "kept");
  const auto annotated = platform::decodeImageFile(photos / "view-names-2.jpg", platform::PixelFormat::RGBA);
  const auto original = platform::decodeImageFile(photos / "view.jpg", platform::PixelFormat::RGBA);
  ASSERT_TRUE(annotated && original);
  EXPECT_EQ(annotated->width, kW);
  EXPECT_EQ(annotated->height, kH);
  // The labels' boxes are drawn over the sky: many pixels differ from the photo by far more than
  // the JPEG's noise.
  size_t changed = 0;
  for (size_t i = 0; i < annotated->pixels.size(); i += 4)
    if (std::abs(annotated->pixels[i] - original->pixels[i]) > 60) ++changed;
  EXPECT_GT(changed, 500u);
  EXPECT_EQ(r.jsonLines[4]["screen"], "photos");
}

// A photo without EXIF, one from outside the area and one of no landscape: each says why on the
// screen, and nothing is written beside them.
TEST_F(PhotoNamesWindow, APhotoThatCannotBeNamedSaysWhyAndWritesNothing) {
  const auto photos = path("bad-photos");
  std::filesystem::create_directories(photos);
  auto noExif = tagsAt(46.5, 7.5);
  noExif.exif = false;
  writePhoto(photos / "noexif.jpg", noExif);
  writePhoto(photos / "paris.jpg", tagsAt(48.85, 2.35));
  std::vector<uint8_t> grey(320 * 240 * 3, 128);
  ASSERT_TRUE(platform::writePng(path("grey.png"), grey.data(), 320, 240, 3));
  writePhoto(photos / "grey.jpg", tagsAt(46.5, 7.5), path("grey.png"));
  const std::map<std::string, std::string> why = {
      {"noexif.jpg", "no EXIF"}, {"paris.jpg", "outside the covered area"}, {"grey.jpg", "no skyline found"}};

  std::ostringstream s;
  s << kOpenPicker;
  for (int i = 0; i < 3; ++i)
    s << "press photonames" << i
      << "\nwait 0.5\nstate\nwait 0.1\npress photonamessave\nwait 0.2\nkey escape\nwait 0.3\n";
  auto r = runWindow(photos, s.str());
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 3u) << r.out;
  std::map<std::string, std::string> said;
  for (const auto& state : r.jsonLines) {
    EXPECT_EQ(state["screen"], "photo names") << state.dump();
    EXPECT_EQ(state["status"], "refused") << state.dump();
    said[std::filesystem::path(state["photo"].get<std::string>()).filename().string()] = state["message"];
  }
  for (const auto& [photo, message] : why) {
    ASSERT_TRUE(said.count(photo)) << photo << "\n" << r.out;
    EXPECT_NE(said[photo].find(message), std::string::npos) << photo << ": " << said[photo];
  }
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(photos)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 3u);
}

// A painted range the fixture's terrain does not have, with a recorded heading of 90°: the
// screen takes the heading and its line says so.
TEST_F(PhotoNamesWindow, APhotoOfAnotherSkylineTakesItsRecordedHeadingAndSaysSo) {
  const auto photos = path("other-photos");
  std::filesystem::create_directories(photos);
  const testphoto::TrueCamera camera{testphoto::deg(90), 0, 0, testphoto::deg(50), 640, 400};
  const auto picture = testphoto::paint(testphoto::makeSkyline(5), camera, testphoto::clearDay());
  ASSERT_TRUE(platform::writePng(path("other.png"), picture.pixels.data(), 640, 400, 3));
  auto tags = tagsAt(46.5, 7.5);
  tags.focalLength35 = 37;  // 50° across 3:2
  tags.imageDirection = 90;
  writePhoto(photos / "other.jpg", tags, path("other.png"));
  auto r = runWindow(photos, std::string(kOpenPicker) + "press photonames0\nwait 0.5\nstate\n");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.jsonLines.size(), 1u) << r.out;
  const auto& state = r.jsonLines[0];
  ASSERT_EQ(state["status"], "ready") << state.dump();
  EXPECT_EQ(state["source"], "recorded-heading");
  EXPECT_FALSE(state["aligned"].get<bool>());
  EXPECT_NEAR(state["camera"]["yaw_deg"].get<double>(), 90, 1e-3);
  bool said = false;
  for (const auto& t : state["window"]["texts"])
    said = said || t["text"].get<std::string>().find("the recorded heading is used") != std::string::npos;
  EXPECT_TRUE(said) << state["window"]["texts"].dump();
}

// The picker's names button and the screen's line in every language on a small window: each text
// within its widget.
TEST_F(PhotoNamesWindow, ThePickersButtonAndTheScreensLineFitInEveryLanguage) {
  const auto photos = path("one-photo");
  std::filesystem::create_directories(photos);
  writePhoto(photos / "paris.jpg", tagsAt(48.85, 2.35));
  for (const char* language : {"en", "fr", "de", "it"}) {
    SCOPED_TRACE(language);
    std::filesystem::remove_all(path("home"));
    std::filesystem::create_directories(path("home"));
    std::ofstream(path("home") / "script.txt")
        << kOpenPicker << "state\nwait 0.1\npress photonames0\nwait 0.5\nstate\n";
    const auto r = testsupport::runShell(testsupport::programEnvironment(path("home"), path("resources")) +
                                         " LANGUAGE=" + language + " '" + PANORAMA_PROGRAM + "' --script '" +
                                         (path("home") / "script.txt").string() +
                                         "' --tiles 9 --window-size 800x600 --photos '" + photos.string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.jsonLines.size(), 2u) << r.out;
    EXPECT_EQ(r.jsonLines[0]["screen"], "photos");
    EXPECT_EQ(r.jsonLines[1]["status"], "refused");
    for (const auto& state : r.jsonLines) {
      for (const auto& t : state["window"]["texts"]) {
        const auto &b = t["box"], &w = t["widget"];
        const double x = b[0], y = b[1], bw = b[2], bh = b[3], wx = w[0], wy = w[1], ww = w[2], wh = w[3];
        EXPECT_FALSE(x < wx - 0.5 || y < wy - 0.5 || x + bw > wx + ww + 0.5 || y + bh > wy + wh + 0.5) << t.dump();
        EXPECT_LE(x + bw, 800.5) << t.dump();
      }
    }
  }
}

}  // namespace
#endif
