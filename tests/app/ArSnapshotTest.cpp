// `panorama --snapshot … --ar overlay|table --camera-image FILE` on a small generated terrain with
// one hill: the overlay lines up with a picture taken of the same view, the picture shows where
// the terrain leaves the sky, and the miniature stands in the middle of the picture.
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/Image.h"
#include "terrain/TileGrid.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr int kW = 480, kH = 270;
constexpr uint8_t kPicture[3] = {210, 30, 200};  // the picture's sky: magenta

struct ProgramRun {
  int status = -1;
  std::string out;
  nlohmann::json summary;  // the JSON line, when printed
};

class ArSnapshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    const auto folder = dir_->path() / "resources";
    std::filesystem::create_directories(folder);
    // A peak of 2200 m, 3.9 km north of the observer (46.535° N 7.5° E), on 700 m ground.
    const double hx = (7.5 - terrain::kMinLongitude) / terrain::kMapWidth * terrain::kColumns * terrain::kTileWidth;
    const double hy = (terrain::kMaxLatitude - 46.535) / terrain::kMapHeight * terrain::kRows * terrain::kTileHeight;
    // The observer stands on a 30 m knoll, so that the flat ground does not hide the hill.
    const double ox = hx,
                 oy = (terrain::kMaxLatitude - 46.5) / terrain::kMapHeight * terrain::kRows * terrain::kTileHeight;
    testsupport::writeTerrainAround(folder, 46.5f, 7.5f, 9, [=](double x, double y) {
      // A cone (slopes of 1 in 1, about 37 m a grid step): steeper than the line of sight, so its
      // summit shows.
      const double d = std::hypot(x - hx, y - hy), o2 = (x - ox) * (x - ox) + (y - oy) * (y - oy);
      return 700 + std::max(0.0, 1500 - 37 * d) + 30 * std::exp(-o2 / (2 * 10.0 * 10.0));
    });
    std::ofstream(folder / "peakCoord.txt")
        << "Testhorn\t46.5350000\t7.5000000\t5\t" << terrain::tileNumberAt(46.535f, 7.5f) << "\n";
    rendertest::writeWindowResources(folder);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static std::string path(const std::string& name) { return (dir_->path() / name).string(); }

  static ProgramRun run(const std::string& arguments) {
    const auto& d = dir_->path();
    const auto run =
        testsupport::runShell(testsupport::programEnvironment(d, d / "resources") +
                              "'" PANORAMA_PROGRAM "' --lat 46.5 --lon 7.5 --tiles 9 --date 2026-07-01T12:00 --width " +
                              std::to_string(kW) + " --height " + std::to_string(kH) + " " + arguments);
    ProgramRun r;
    r.status = run.status;
    r.out = run.out;
    if (!run.jsonLines.empty()) r.summary = run.jsonLines.back();
    return r;
  }

  // The window (SDL's offscreen driver) playing `script` on the manual clock.
  static ProgramRun runWindow(const std::string& script, const std::string& arguments) {
    std::ofstream(path("script.txt")) << script;
    const auto& d = dir_->path();
    const auto run = testsupport::runShell(testsupport::programEnvironment(d, d / "resources") +
                                           "'" PANORAMA_PROGRAM
                                           "' --lat 46.5 --lon 7.5 --tiles 9 --date 2026-07-01T12:00 --script " +
                                           path("script.txt") + " " + arguments);
    ProgramRun r;
    r.status = run.status;
    r.out = run.out;
    return r;
  }

  static std::vector<int> readSkyline(const std::string& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in).get<std::vector<int>>();
  }
  static nlohmann::json readJson(const std::string& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
  }
  static bool isPicture(const platform::Image& image, int x, int y) {
    // Magenta, also where the vignette darkens it a little; the terrain and its haze are never so.
    const uint8_t* p = image.pixel(x, y);
    return p[0] > 170 && p[2] > 160 && p[1] < 50;
  }

  // A still picture of the view looking north at the hill, its sky painted magenta.
  static void takePicture() {
    if (std::filesystem::exists(path("camera.png"))) return;
    const ProgramRun plain = run("--snapshot " + path("plain.png") + " --yaw 0 --pitch 12 --skyline " +
                                 path("plain.json") + " --labels-json " + path("plain-labels.json"));
    ASSERT_EQ(plain.status, 0) << plain.out;
    auto image = platform::decodeImageFile(path("plain.png"));
    ASSERT_TRUE(image);
    const auto skyline = readSkyline(path("plain.json"));
    ASSERT_EQ(static_cast<int>(skyline.size()), kW);
    std::vector<uint8_t> rgb(static_cast<size_t>(kW) * kH * 3);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t* p = image->pixel(x, y);
        uint8_t* q = &rgb[(static_cast<size_t>(y) * kW + x) * 3];
        const bool sky = y < skyline[x];
        for (int c = 0; c < 3; ++c) q[c] = sky ? kPicture[c] : p[c];
      }
    ASSERT_TRUE(platform::writePng(path("camera.png"), rgb.data(), kW, kH, 3));
  }

  static testsupport::TempDir* dir_;
};
testsupport::TempDir* ArSnapshot::dir_ = nullptr;

}  // namespace

TEST_F(ArSnapshot, OverlayLinesUpWithAPictureOfTheSameViewAndShowsItWhereTheSkyWas) {
  takePicture();
  const ProgramRun ar =
      run("--snapshot " + path("overlay.png") + " --yaw 0 --pitch 12 --ar overlay --camera-image " +
          path("camera.png") + " --skyline " + path("overlay.json") + " --labels-json " + path("overlay-labels.json"));
  ASSERT_EQ(ar.status, 0) << ar.out;
  ASSERT_TRUE(ar.summary.is_object()) << ar.out;
  EXPECT_EQ(ar.summary["ar"], "overlay");
  EXPECT_EQ(ar.summary["placed"], true);
  EXPECT_EQ(ar.summary["picture"], nlohmann::json::array({kW, kH}));
  EXPECT_EQ(ar.summary["viewport"], nlohmann::json::array({0.0, 0.0, double(kW), double(kH)}));

  // The terrain drawn over the picture has the picture's own skyline, column by column.
  const auto plainSkyline = readSkyline(path("plain.json")), arSkyline = readSkyline(path("overlay.json"));
  ASSERT_EQ(arSkyline.size(), plainSkyline.size());
  int worst = 0, hilltop = 0;
  for (size_t x = 0; x < arSkyline.size(); ++x) {
    worst = std::max(worst, std::abs(arSkyline[x] - plainSkyline[x]));
    if (arSkyline[x] < arSkyline[hilltop]) hilltop = static_cast<int>(x);
  }
  EXPECT_LE(worst, 1);
  EXPECT_LT(arSkyline[hilltop], kH / 2);  // the hill stands out of the sky

  // The labelled peak's anchor sits on the rendered hilltop, as in the picture.
  const auto plainLabels = readJson(path("plain-labels.json"))["labels"];
  const auto arLabels = readJson(path("overlay-labels.json"))["labels"];
  ASSERT_EQ(arLabels.size(), 1u) << arLabels.dump();
  ASSERT_EQ(plainLabels.size(), 1u);
  EXPECT_EQ(arLabels[0]["name"], "Testhorn");
  EXPECT_NEAR(arLabels[0]["x"].get<double>(), plainLabels[0]["x"].get<double>(), 0.5);
  EXPECT_NEAR(arLabels[0]["y"].get<double>(), plainLabels[0]["y"].get<double>(), 0.5);
  EXPECT_NEAR(arLabels[0]["x"].get<double>(), hilltop, 4);
  EXPECT_NEAR(arLabels[0]["y"].get<double>(), arSkyline[hilltop], 6);

  // Above the skyline the picture shows (but where the label is drawn); below it the terrain does.
  auto image = platform::decodeImageFile(path("overlay.png"));
  ASSERT_TRUE(image);
  int sky = 0, skyPicture = 0, ground = 0, groundPicture = 0;
  for (int x = 0; x < kW; x += 3) {
    for (int y = 0; y < arSkyline[x] - 3; y += 3) ++sky, skyPicture += isPicture(*image, x, y);
    for (int y = arSkyline[x] + 3; y < kH; y += 3) ++ground, groundPicture += isPicture(*image, x, y);
  }
  ASSERT_GT(sky, 1000);
  ASSERT_GT(ground, 1000);
  EXPECT_GT(skyPicture, sky * 85 / 100);
  EXPECT_EQ(groundPicture, 0);
}

TEST_F(ArSnapshot, TableModeStandsTheMiniatureInTheMiddleOfThePicture) {
  takePicture();
  const ProgramRun ar =
      run("--snapshot " + path("table.png") + " --ar table --table-distance 2 --camera-image " + path("camera.png"));
  ASSERT_EQ(ar.status, 0) << ar.out;
  ASSERT_TRUE(ar.summary.is_object()) << ar.out;
  EXPECT_EQ(ar.summary["ar"], "table");
  EXPECT_EQ(ar.summary["placed"], true);
  EXPECT_NEAR(ar.summary["scale"].get<double>(), 0.00008, 1e-9);  // a 0.8 m deep surface, 10 km of landscape
  EXPECT_NEAR(ar.summary["near"].get<double>(), 0.0001, 1e-9);
  EXPECT_NEAR(ar.summary["far"].get<double>(), 10, 1e-6);
  ASSERT_TRUE(ar.summary.contains("miniature_centre_px"));
  EXPECT_NEAR(ar.summary["miniature_centre_px"][0].get<double>(), kW / 2.0, 0.5);
  EXPECT_NEAR(ar.summary["miniature_centre_px"][1].get<double>(), kH / 2.0, 0.5);
  auto image = platform::decodeImageFile(path("table.png"));
  ASSERT_TRUE(image);
  // The middle is the miniature; the top rows, above the camera's horizon, are the picture's sky.
  for (int dx : {-20, 0, 20}) EXPECT_FALSE(isPicture(*image, kW / 2 + dx, kH / 2)) << dx;
  int top = 0;
  for (int x = 0; x < kW; x += 8) top += isPicture(*image, x, 4);
  EXPECT_EQ(top, kW / 8);
}

TEST_F(ArSnapshot, WindowEntersAndLeavesArWithItsKey) {
  takePicture();
  const ProgramRun r = runWindow("key space\nwait 1\nkey r\nwait 0.5\ncapture " + path("window-ar.png") +
                                     "\nkey r\nwait 0.5\ncapture " + path("window-off.png") + "\n",
                                 "--camera-image " + path("camera.png"));
  ASSERT_EQ(r.status, 0) << r.out;
  auto countPicture = [&](const std::string& file) {
    auto image = platform::decodeImageFile(file);
    EXPECT_TRUE(image) << file;
    int n = 0;
    if (image)
      for (int y = 0; y < image->height; y += 4)
        for (int x = 0; x < image->width; x += 4) n += isPicture(*image, x, y);
    return n;
  };
  // In AR the camera picture's sky shows above the terrain; after leaving, the panorama's own sky.
  EXPECT_GT(countPicture(path("window-ar.png")), 1000);
  EXPECT_EQ(countPicture(path("window-off.png")), 0);
}

TEST_F(ArSnapshot, WindowZoomsAndFreezesThePictureInOverlayMode) {
  takePicture();
  std::string script = "key space\nwait 1\nkey r\nwait 0.5\n";
  auto press = [&](const char* key, int times) {
    for (int i = 0; i < times; ++i) script += std::string("key ") + key + "\nwait 0.05\n";
    script += "wait 1\nstate\nwait 0.1\n";
  };
  press("plus", 3);    // 1 + 3 × 0.12
  press("plus", 20);   // stops at 3
  press("minus", 30);  // a shrinking step counts double; stops at 1
  press("plus", 5);
  press("p", 1);     // the opening view looks 20° up: the picture does not freeze
  press("down", 3);  // within 15° of the horizontal
  press("p", 1);     // frozen
  script += "capture " + path("frozen.png") + "\n";
  press("right", 6);  // the frozen picture stays where it was: it leaves the right of the view
  script += "capture " + path("frozen-turned.png") + "\n";
  press("p", 1);  // the picture runs again, filling the view
  script += "capture " + path("live-turned.png") + "\n";
  const ProgramRun r = runWindow(script, "--camera-image " + path("camera.png"));
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<nlohmann::json> ar;
  std::vector<double> pitch;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] == '{') {
      const auto state = nlohmann::json::parse(line);
      ar.push_back(state["ar"]);
      pitch.push_back(state["pitch_deg"].get<double>());
    }
  struct Expected {
    double zoom;
    bool paused;
    std::string text;
  };
  const Expected expected[] = {
      {1.36, false, "1.4x"},
      {3, false, "3.0x"},
      {1, false, "1.0x"},
      {1.6, false, "1.6x"},
      {1.6, false, "Hold the view level (within 15°) to freeze the picture"},
      {1.6, false, "Hold the view level (within 15°) to freeze the picture"},
      {1.6, true, "AR picture frozen: turn to see the labels follow; p lets it run again"},
      {1.6, true, "AR picture frozen: turn to see the labels follow; p lets it run again"},
      {1.6, false, "AR mode"},
  };
  ASSERT_EQ(ar.size(), std::size(expected)) << r.out;
  EXPECT_GT(pitch[3], 15);
  EXPECT_LT(std::abs(pitch[5]), 15);
  for (size_t i = 0; i < ar.size(); ++i) {
    SCOPED_TRACE("state " + std::to_string(i) + ": " + ar[i].dump() + ", pitch " + std::to_string(pitch[i]));
    EXPECT_EQ(ar[i]["mode"], "overlay");
    EXPECT_NEAR(ar[i]["zoom"].get<double>(), expected[i].zoom, 1e-4);
    EXPECT_NEAR(ar[i]["picture_zoom"].get<double>(), expected[i].zoom, 1e-4);
    EXPECT_EQ(ar[i]["paused"].get<bool>(), expected[i].paused);
    EXPECT_EQ(ar[i]["text"], expected[i].text);
  }
  // The picture's sky along the right edge of the view's top rows.
  auto rightEdgeSky = [&](const std::string& file) {
    auto image = platform::decodeImageFile(path(file));
    EXPECT_TRUE(image) << file;
    int n = 0;
    if (image)
      for (int y = 2; y < image->height / 8; y += 4)
        for (int x = image->width - 40; x < image->width; x += 4) n += isPicture(*image, x, y);
    return n;
  };
  EXPECT_GT(rightEdgeSky("frozen.png"), 100);
  EXPECT_EQ(rightEdgeSky("frozen-turned.png"), 0);
  EXPECT_GT(rightEdgeSky("live-turned.png"), 100);
}

TEST_F(ArSnapshot, WindowWithoutItsCameraSaysSoAndKeepsWorking) {
  const ProgramRun r = runWindow("key space\nwait 1\nkey r\nwait 0.3\nstate\n", "--camera /dev/video57");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("warning: AR unavailable: cannot open camera /dev/video57"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"yaw_deg\""), std::string::npos) << r.out;
}

TEST_F(ArSnapshot, BadCameraOrModeIsRefusedCleanly) {
  struct Case {
    std::string arguments, message;
  };
  const Case cases[] = {
      {"--ar sideways --camera-image x.png", "--ar must be overlay or table"},
      {"--ar overlay --camera-image " + path("missing.png"), "AR unavailable: camera image"},
      {"--ar overlay --camera /dev/video57", "AR unavailable: cannot open camera /dev/video57"},
      {"--camera-image " + path("camera.png"), "go with --ar overlay or --ar table"},
      {"--ar table --camera-image x.png --table-distance 0", "--table-distance must lie between"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::filesystem::remove(path("refused.png"));
    const ProgramRun r = run("--snapshot " + path("refused.png") + " " + c.arguments);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(path("refused.png")));
  }
}
#endif
