// The aligner on a table of made-up photos (tests/photo/SyntheticPhoto.h paints them from the
// skyline's formula with a camera of its own): several looks, the true yaw kept from the aligner
// (no recorded heading: the whole circle is searched), the EXIF field of view off by up to ±15 %,
// some pitch and roll. The figures asked of it: yaw within 0.2°, pitch and roll within 0.2°, the
// field of view within 2 %, on at least 90 % of the cases without cloud; and the summits drawn
// where the true camera shows them, within 1 % of the frame's width. A band of cloud sitting on
// the sky over half the width still misleads the skyline's extraction (its top taken for the
// skyline there): those cases are in the table, and of every case the aligner may only call
// aligned a camera that is right.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "photo/Aligner.h"
#include "photo/PhotoSkyline.h"
#include "platform/Image.h"
#include "tests/photo/SyntheticPhoto.h"

namespace {

using testphoto::deg;

// The profile the aligner is given: the formula sampled every 0.05°, the nearer range as the
// near layers.
photo::PanoramaProfile profileOf(const testphoto::Skyline& sky) {
  std::vector<std::array<float, photo::kLayers>> samples(7200);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double a = 2 * testphoto::kPi * static_cast<double>(i) / samples.size();
    const float nearer = static_cast<float>(sky.nearElevation(a)), all = static_cast<float>(sky.elevation(a));
    samples[i] = {nearer, nearer, all};
  }
  return photo::PanoramaProfile(std::move(samples));
}

platform::Image throughJpeg(const platform::Image& picture, int quality) {
  const auto path = std::filesystem::temp_directory_path() / ("photo-case-" + std::to_string(getpid()) + ".jpg");
  EXPECT_TRUE(platform::writeJpeg(path, picture.pixels.data(), picture.width, picture.height, 3, quality));
  auto decoded = platform::decodeImageFile(path, platform::PixelFormat::RGBA);
  std::filesystem::remove(path);
  return decoded ? *decoded : platform::Image{};
}

struct Case {
  const char* look;
  double yawDeg, pitchDeg, rollDeg, fovDeg;
  double fovError;  // the EXIF's field of view over the true one, less 1
  bool jpeg60 = false;
};

testphoto::Look lookNamed(const std::string& name) {
  testphoto::Look look = name.rfind("dusk", 0) == 0   ? testphoto::dusk()
                         : name.rfind("haze", 0) == 0 ? testphoto::haze()
                                                      : testphoto::clearDay();
  if (name.find("noise") != std::string::npos) look.noise = 14;
  if (name.find("blur") != std::string::npos) look.blur = 2;
  if (name.find("cloud") != std::string::npos) look.cloud = true;
  if (name.find("occluder") != std::string::npos) look.occluder = true;
  return look;
}

const Case kCases[] = {
    {"clear", 12, 1, 0, 50, 0.10},
    {"clear", 75, -2, 1.5, 40, -0.15},
    {"clear-noise", 133, 3, -1, 60, 0.15},
    {"clear-blur", 201, 0.5, 0.5, 45, -0.08},
    {"clear-cloud", 250, 2, -2, 55, 0.12},
    {"clear-occluder", 305, -1, 1, 50, -0.12},
    {"clear", 355.5, 4, 0, 35, 0.05, true},
    {"dusk", 28, 0, -0.5, 50, -0.10},
    {"dusk-noise", 97, 2, 2, 65, 0.14},
    {"dusk-blur", 160, -3, 0, 42, -0.15},
    {"dusk-cloud", 222, 1, 1, 48, 0.07},
    {"dusk-occluder", 280, 0, -1.5, 58, -0.04},
    {"dusk", 333, 5, 0.3, 38, 0.15, true},
    {"haze", 64, 1, 0, 52, 0.09},
    {"haze-noise", 118, -1, -1, 44, -0.13},
    {"haze-blur", 177, 2.5, 1, 60, 0.11},
    {"haze-cloud", 190, 0, 0.7, 50, -0.06},
    {"haze-occluder", 140, 1.5, -0.8, 46, 0.13},
    {"clear-noise-blur", 45, 2, -0.3, 62, -0.11, true},
    {"dusk-cloud-occluder", 265, -0.5, 1.2, 54, 0.03, true},
    {"haze-noise-cloud", 99, 0.8, 0.4, 40, -0.14, true},
    {"clear-cloud-occluder", 318, 3, -1.8, 47, 0.08},
    {"clear", 5, -4, 0, 70, -0.09},
    {"dusk-blur-noise", 150, 1, 0, 36, 0.12, true},
};

TEST(AlignerCaseTable, FindsTheTrueCameraOnNineInTenCasesAndNeverAWrongOneWithConfidence) {
  const testphoto::Skyline sky = testphoto::makeSkyline(2024);
  const photo::PanoramaProfile profile = profileOf(sky);
  int met = 0, labelsMet = 0, count = 0, wrongButAligned = 0;
  for (const Case& c : kCases) {
    const testphoto::TrueCamera truth{deg(c.yawDeg), deg(c.pitchDeg), deg(c.rollDeg), deg(c.fovDeg), 900, 600};
    platform::Image picture = testphoto::paint(sky, truth, lookNamed(c.look));
    if (c.jpeg60) picture = throughJpeg(picture, 60);
    const photo::PhotoSkyline skyline = photo::extractSkyline(picture);
    photo::AlignmentRequest request;
    request.fov = truth.fov * (1 + c.fovError);
    request.fovUncertainty = 0.15;
    const photo::Alignment found = photo::alignPhoto(skyline, profile, request);
    const photo::Camera& camera = found.camera;
    const double yawError = std::fabs(photo::angleDifference(camera.yaw(), truth.yaw)) / deg(1);
    const double pitchError = std::fabs(camera.pitch() - truth.pitch) / deg(1);
    const double rollError = std::fabs(camera.roll() - truth.roll) / deg(1);
    const double fovError = std::fabs(camera.horizontalFov() / truth.fov - 1);
    const bool ok = found.aligned && yawError <= 0.2 && pitchError <= 0.2 && rollError <= 0.2 && fovError <= 0.02;
    const bool cloudless = std::string(c.look).find("cloud") == std::string::npos;
    count += cloudless;
    met += ok && cloudless;
    wrongButAligned += found.aligned && !ok;
    // Summits: points of the skyline across the frame, where each camera puts them.
    double worst = 0;
    for (double t = 0.1; t < 0.95; t += 0.2) {
      double a, e, x, y;
      testphoto::directionAt(truth, truth.width * t, truth.height * 0.5, a, e);
      e = sky.elevation(a);
      photo::PicturePoint p;
      if (!testphoto::pointOf(truth, a, e, x, y) || !camera.project({a, e}, p)) {
        worst = 1e9;
        continue;
      }
      worst = std::max(worst, std::hypot(p.x - x, p.y - y) / truth.width);
    }
    labelsMet += found.aligned && worst <= 0.01 && cloudless;
    std::printf(
        "%-22s yaw %6.1f  err yaw %.3f° pitch %.3f° roll %.3f° fov %.2f%%  labels %.2f%%  conf %.2f "
        "residual %.2f px  %s\n",
        c.look, c.yawDeg, yawError, pitchError, rollError, fovError * 100, worst * 100, found.confidence,
        found.residualPixels, ok ? "ok" : "MISSED");
  }
  std::printf("met %d of %d cases without cloud; labels within 1 %% on %d\n", met, count, labelsMet);
  EXPECT_EQ(wrongButAligned, 0);
  EXPECT_GE(met, (count * 9 + 9) / 10);
  EXPECT_GE(labelsMet, (count * 9 + 9) / 10);
}

TEST(AlignerCaseTable, RefusesPicturesOfNoLandscape) {
  const testphoto::Skyline sky = testphoto::makeSkyline(2024);
  const photo::PanoramaProfile profile = profileOf(sky);
  // A clear sky only (the camera looking up), and a wall of texture (looking down at the ground).
  const testphoto::TrueCamera up{deg(30), deg(60), 0, deg(50), 600, 400};
  const testphoto::TrueCamera down{deg(30), deg(-60), 0, deg(50), 600, 400};
  for (const auto& camera : {up, down}) {
    const photo::PhotoSkyline skyline = photo::extractSkyline(testphoto::paint(sky, camera, testphoto::clearDay()));
    EXPECT_FALSE(skyline.found) << "pitch " << camera.pitch;
    EXPECT_FALSE(skyline.why.empty());
    photo::AlignmentRequest request;
    request.fov = camera.fov;
    EXPECT_FALSE(photo::alignPhoto(skyline, profile, request).aligned);
  }
}

}  // namespace
