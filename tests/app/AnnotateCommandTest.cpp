// `panorama --photo FILE --annotate OUT.jpg --json` end to end on a small generated terrain with
// three summits ahead: the photo is the program's own render of the view (yaw 0°, pitch 2°, 45°
// across) made into a geotagged JPEG whose 35 mm equivalent says a field of view 10 % too wide and
// no heading. The camera found must be the render's, and each summit's label where the render's
// own labels put it. Bad input: a clear message, exit status 2, nothing written.
#ifdef PANORAMA_PROGRAM
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Image.h"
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

class AnnotateCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir();
    threesummits::writeResources(dir_->path() / "resources");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string path(const std::string& name) { return (dir_->path() / name).string(); }
  static testsupport::ProgramOutput run(const std::string& arguments) {
    return testsupport::runShell(testsupport::programEnvironment(dir_->path(), dir_->path() / "resources") + "'" +
                                 PANORAMA_PROGRAM + "' " + arguments + " 2>/dev/null");
  }
  static testsupport::TempDir* dir_;
};
testsupport::TempDir* AnnotateCommand::dir_ = nullptr;

TEST_F(AnnotateCommand, FindsTheRendersCameraAndNamesTheSummitsWhereTheRenderDoes) {
  const std::string view = "--lat 46.5 --lon 7.5 --tiles 9 --date 2026-07-01T12:00 --width " + std::to_string(kW) +
                           " --height " + std::to_string(kH) + " --yaw 0 --pitch 2 --kind peak";
  auto r = run("--snapshot " + path("bare.png") + " --no-labels " + view);
  ASSERT_EQ(r.status, 0) << r.out;
  r = run("--snapshot " + path("named.png") + " --label-layout skyline --labels-json " + path("named.json") + " " +
          view);
  ASSERT_EQ(r.status, 0) << r.out;
  // 45° across a 16:9 frame is a 45.5 mm equivalent; 41 mm says 49.4°.
  auto tags = tagsAt(46.5, 7.5);
  tags.focalLength35 = 41;
  writePhoto(path("photo.jpg"), tags, path("bare.png"));

  r = run("--photo " + path("photo.jpg") + " --annotate " + path("annotated.jpg") + " --tiles 9 --json");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto out = nlohmann::json::parse(r.out);
  const auto& camera = out["camera"];
  EXPECT_TRUE(camera["aligned"].get<bool>());
  EXPECT_EQ(camera["exif_fov_source"], "35mm-equivalent");
  EXPECT_LE(std::fabs(camera["yaw_deg"].get<double>() - (camera["yaw_deg"].get<double>() > 180 ? 360 : 0)), 0.2);
  EXPECT_NEAR(camera["pitch_deg"].get<double>(), 2, 0.2);
  EXPECT_NEAR(camera["roll_deg"].get<double>(), 0, 0.2);
  EXPECT_NEAR(camera["fov_deg"].get<double>(), 45, 45 * 0.02);
  std::map<std::string, std::pair<double, double>> truth;
  std::ifstream named(path("named.json"));
  const std::string namedText((std::istreambuf_iterator<char>(named)), {});
  const auto namedJson = nlohmann::json::parse(namedText);
  for (const auto& l : namedJson["labels"]) truth[l["name"]] = {l["x"].get<double>(), l["y"].get<double>()};
  ASSERT_EQ(truth.size(), 2u) << namedText;  // Mittelhorn's top stands above the frame
  ASSERT_EQ(out["labels"].size(), truth.size()) << r.out << "\n" << namedText;
  for (const auto& l : out["labels"]) {
    ASSERT_TRUE(truth.count(l["name"])) << l["name"];
    const auto [x, y] = truth[l["name"]];
    EXPECT_LE(std::hypot(l["x"].get<double>() - x, l["y"].get<double>() - y), 0.01 * kW) << l["name"];
  }
  const auto annotated = platform::decodeImageFile(path("annotated.jpg"), platform::PixelFormat::RGBA);
  ASSERT_TRUE(annotated);
  EXPECT_EQ(annotated->width, kW);
  EXPECT_EQ(annotated->height, kH);
}

TEST_F(AnnotateCommand, RefusesBadPhotosAndWritesNothing) {
  struct Row {
    const char* what;
    testsupport::PhotoTags tags;
    const char* message;
  };
  auto noExif = tagsAt(46.5, 7.5);
  noExif.exif = false;
  testsupport::PhotoTags noGps;
  noGps.dateTimeOriginal = "2026:07:01 12:00:00";
  const Row rows[] = {{"no exif", noExif, "no EXIF"},
                      {"no gps", noGps, "no GPS position"},
                      {"outside", tagsAt(48.8, 2.3), "outside the covered area"},
                      {"no skyline", tagsAt(46.5, 7.5), "no skyline found"}};
  for (const Row& row : rows) {
    const std::string photo = path(std::string(row.what) + ".jpg"), out = path(std::string(row.what) + "-out.jpg");
    auto tags = row.tags;
    if (std::string(row.what) == "no skyline") {
      // A grey picture of a photo's size.
      std::vector<uint8_t> grey(320 * 240 * 3, 128);
      ASSERT_TRUE(platform::writeJpeg(path("grey.jpg"), grey.data(), 320, 240, 3));
      std::ifstream in(path("grey.jpg"), std::ios::binary);
      tags.pictureJpeg.assign(std::istreambuf_iterator<char>(in), {});
    }
    writePhoto(photo, tags);
    const auto r = testsupport::runShell(testsupport::programEnvironment(dir_->path(), dir_->path() / "resources") +
                                         "'" PANORAMA_PROGRAM "' --photo '" + photo + "' --annotate '" + out + "'");
    EXPECT_EQ(r.status, 2) << row.what << ": " << r.out;
    EXPECT_NE(r.out.find(row.message), std::string::npos) << row.what << ": " << r.out;
    EXPECT_FALSE(std::filesystem::exists(out)) << row.what;
  }
  const auto r = run("--annotate " + path("alone.jpg") + " --lat 46.5 --lon 7.5");
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(std::filesystem::exists(path("alone.jpg")));
}

TEST_F(AnnotateCommand, APhotoOfAnotherSkylineFallsBackToItsHeadingOrIsRefused) {
  // A painted range of mountains the fixture's terrain does not have.
  const auto sky = testphoto::makeSkyline(5);
  const testphoto::TrueCamera camera{testphoto::deg(90), 0, 0, testphoto::deg(50), 640, 400};
  const auto picture = testphoto::paint(sky, camera, testphoto::clearDay());
  ASSERT_TRUE(platform::writeJpeg(path("other.jpg"), picture.pixels.data(), 640, 400, 3, 90));
  std::ifstream in(path("other.jpg"), std::ios::binary);
  auto tags = tagsAt(46.5, 7.5);
  tags.pictureJpeg.assign(std::istreambuf_iterator<char>(in), {});
  tags.focalLength35 = 37;  // 50° across 3:2
  writePhoto(path("other-no-heading.jpg"), tags);
  tags.imageDirection = 90;
  writePhoto(path("other-heading.jpg"), tags);

  auto r = run("--photo " + path("other-no-heading.jpg") + " --annotate " + path("refused.jpg") + " --tiles 9");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_FALSE(std::filesystem::exists(path("refused.jpg")));
  r = run("--photo " + path("other-heading.jpg") + " --annotate " + path("heading.jpg") + " --tiles 9 --json");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto out = nlohmann::json::parse(r.out);
  EXPECT_FALSE(out["camera"]["aligned"].get<bool>());
  EXPECT_EQ(out["camera"]["source"], "recorded-heading");
  EXPECT_NEAR(out["camera"]["yaw_deg"].get<double>(), 90, 1e-3);
  EXPECT_TRUE(std::filesystem::exists(path("heading.jpg")));
}

}  // namespace
#endif
