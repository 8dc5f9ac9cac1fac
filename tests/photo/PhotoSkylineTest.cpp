// The skyline found in painted photos (tests/photo/SyntheticPhoto.h) against the painter's own
// boundary, found per column by bisection on the row where the sky ends: in each look, the
// confident columns lie within a pixel of it (1.5 when blurred); an occluder's columns are either dropped or sit on
// its top (never on the hidden skyline's place: the aligner treats them as outliers).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "photo/PhotoSkyline.h"
#include "tests/photo/SyntheticPhoto.h"

namespace {

using testphoto::deg;

// The painter's boundary in column x: the first row whose centre sees land (of the whole
// skyline, or with `nearOnly` of the nearer range alone: in haze the far range may fade out).
double trueBoundary(const testphoto::Skyline& sky, const testphoto::TrueCamera& c, double x, bool nearOnly = false) {
  double sky_ = 0, land = c.height;
  for (int i = 0; i < 40; ++i) {
    const double m = (sky_ + land) / 2;
    double a, e;
    testphoto::directionAt(c, x, m, a, e);
    (e > (nearOnly ? sky.nearElevation(a) : sky.elevation(a)) ? sky_ : land) = m;
  }
  return sky_;
}

platform::Image jpeg60(const platform::Image& picture) {
  const auto path = std::filesystem::temp_directory_path() / ("skyline-" + std::to_string(getpid()) + ".jpg");
  EXPECT_TRUE(platform::writeJpeg(path, picture.pixels.data(), picture.width, picture.height, 3, 60));
  auto decoded = platform::decodeImageFile(path);
  std::filesystem::remove(path);
  return decoded ? *decoded : platform::Image{};
}

TEST(PhotoSkyline, ConfidentColumnsLieOnTheSkylineInEveryLook) {
  const testphoto::Skyline sky = testphoto::makeSkyline(77);
  const testphoto::TrueCamera camera{deg(100), deg(1.5), deg(0.8), deg(50), 800, 533};
  struct Row {
    const char* what;
    testphoto::Look look;
    bool jpeg;
    bool hazy = false;  // the far range may fade out: the nearer range's boundary counts too
  };
  testphoto::Look noisy = testphoto::clearDay(), blurred = testphoto::dusk(), occluded = testphoto::clearDay();
  noisy.noise = 14, blurred.blur = 2, occluded.occluder = true;
  const Row rows[] = {{"clear", testphoto::clearDay(), false},
                      {"dusk", testphoto::dusk(), false},
                      {"haze", testphoto::haze(), false, true},
                      {"noise", noisy, false},
                      {"blur", blurred, false},
                      {"jpeg 60", testphoto::clearDay(), true},
                      {"occluder", occluded, false}};
  for (const Row& row : rows) {
    platform::Image picture = testphoto::paint(sky, camera, row.look);
    std::vector<double> errors;
    if (row.jpeg) picture = jpeg60(picture);
    const auto skyline = photo::extractSkyline(picture);
    ASSERT_TRUE(skyline.found) << row.what << ": " << skyline.why;
    int confident = 0, near = 0, occluderConfident = 0;
    const int occluderFrom = camera.width * 3 / 5, occluderTo = occluderFrom + camera.width / 5;
    for (const auto& c : skyline.columns) {
      if (c.confidence < photo::kConfident) continue;
      if (row.look.occluder && (std::fabs(c.x - occluderFrom) < 3 || std::fabs(c.x - occluderTo) < 3)) continue;
      if (row.look.occluder && c.x >= occluderFrom && c.x < occluderTo) {
        // On the occluder's top (a sixth of the height) or nowhere.
        EXPECT_NEAR(c.y, camera.height / 6.0 + 1, 2.0) << row.what << " x " << c.x;
        ++occluderConfident;
        continue;
      }
      ++confident;
      const double error = std::fabs(c.y - trueBoundary(sky, camera, c.x));
      const double nearError = std::fabs(c.y - trueBoundary(sky, camera, c.x, true));
      errors.push_back(std::min(error, row.hazy ? nearError : error));
      // A blur of 2 px radius twice spreads the edge over 9 rows: 1.5 px there.
      near += std::min(error, row.hazy ? nearError : error) <= (row.look.blur > 0 ? 1.5 : 1.0);
    }
    const int columns = static_cast<int>(skyline.columns.size());
    EXPECT_GE(confident, columns * (row.look.occluder ? 7 : 9) / 10) << row.what;
    std::sort(errors.begin(), errors.end());
    EXPECT_GE(near, confident * 95 / 100) << row.what << ": " << near << " of " << confident << ", median error "
                                          << errors[errors.size() / 2] << ", 90th " << errors[errors.size() * 9 / 10];
  }
}

}  // namespace
