#include <gtest/gtest.h>

#include <fstream>

#include "platform/CameraSource.h"
#include "platform/Image.h"
#include "platform/RunLoop.h"
#include "tests/platform/HostileImages.h"
#include "tests/support/TileFixture.h"

using namespace platform;
using testsupport::TempDir;

namespace {

struct KnownColour {
  uint8_t r, g, b;
  int y, cb, cr;  // worked by hand: Y = .299R + .587G + .114B, Cb = 128 + (B − Y)/1.772, Cr = 128 + (R − Y)/1.402
};

const KnownColour kColours[] = {
    {255, 255, 255, 255, 128, 128}, {0, 0, 0, 0, 128, 128},       {128, 128, 128, 128, 128, 128},
    {255, 0, 0, 76, 85, 255},       {0, 255, 0, 150, 44, 21},     {0, 0, 255, 29, 255, 107},
    {255, 0, 255, 105, 212, 235},   {200, 100, 50, 124, 86, 182},
};

// The camera pass's conversion back to RGB.
void toRgb(int y, int cb, int cr, double rgb[3]) {
  const double u = (cb - 128) / 255.0 * 255, v = (cr - 128) / 255.0 * 255;
  rgb[0] = y + 1.402 * v;
  rgb[1] = y - 0.344 * u - 0.714 * v;
  rgb[2] = y + 1.772 * u;
}

}  // namespace

TEST(CameraSource, KnownColoursGiveKnownPlanesAndComeBackThroughTheCameraPass) {
  for (const KnownColour& c : kColours) {
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
    const YCbCr v = rgbToYCbCr(c.r, c.g, c.b);
    EXPECT_EQ(v.y, c.y);
    EXPECT_EQ(v.cb, c.cb);
    EXPECT_EQ(v.cr, c.cr);
    // Colours inside the YCbCr gamut (all but the saturated ones clipped by one channel) return.
    if (c.cb > 0 && c.cb < 255 && c.cr > 0 && c.cr < 255) {
      double rgb[3];
      toRgb(v.y, v.cb, v.cr, rgb);
      EXPECT_NEAR(rgb[0], c.r, 2.5);
      EXPECT_NEAR(rgb[1], c.g, 2.5);
      EXPECT_NEAR(rgb[2], c.b, 2.5);
    }
  }
}

TEST(CameraSource, StillImageGivesFullLumaAndHalfInterleavedChroma) {
  // 3 × 3: a red 2 × 2 block, a blue right column, a white bottom row (odd sizes: edge samples
  // average what they cover).
  const uint8_t R[4] = {255, 0, 0, 255}, B[4] = {0, 0, 255, 255}, W[4] = {255, 255, 255, 255};
  const uint8_t* layout[9] = {R, R, B, R, R, B, W, W, W};
  std::vector<uint8_t> rgba;
  for (const uint8_t* p : layout) rgba.insert(rgba.end(), p, p + 4);
  TempDir dir;
  ASSERT_TRUE(writePng(dir.path() / "cam.png", rgba.data(), 3, 3, 4));
  CameraOpening opened = openStillImageCamera(dir.path() / "cam.png");
  ASSERT_TRUE(opened) << opened.error;
  EXPECT_EQ(opened.source->description(), (dir.path() / "cam.png").string());
  CameraCapture capture = opened.source->capture();
  ASSERT_TRUE(capture) << capture.error;
  const CameraFrame& f = *capture.frame;
  EXPECT_EQ(f.width, 3);
  EXPECT_EQ(f.height, 3);
  EXPECT_EQ(f.chromaWidth, 2);
  EXPECT_EQ(f.chromaHeight, 2);
  EXPECT_EQ(f.luma, (std::vector<uint8_t>{76, 76, 29, 76, 76, 29, 255, 255, 255}));
  // Chroma: red block; blue column (2 pixels); white pair; white corner.
  EXPECT_EQ(f.chroma, (std::vector<uint8_t>{85, 255, 255, 107, 128, 128, 128, 128}));
  // The same picture each time, newly stamped.
  CameraCapture again = opened.source->capture();
  ASSERT_TRUE(again);
  EXPECT_EQ(again.frame->luma, f.luma);
  EXPECT_NE(again.frame.get(), capture.frame.get());
}

TEST(CameraSource, BadSourcesGiveAClearError) {
  TempDir dir;
  std::ofstream(dir.path() / "notes.jpg") << "not a picture";
  std::ofstream(dir.path() / "notes.mjpeg") << "not a video";
  struct Case {
    std::string what;
    CameraOpening opened;
    std::string expected;
  };
  Case cases[] = {
      {"missing image", openStillImageCamera(dir.path() / "none.png"), "does not exist"},
      {"a folder", openStillImageCamera(dir.path()), "does not exist or is not a file"},
      {"unreadable image", openStillImageCamera(dir.path() / "notes.jpg"), "cannot be read"},
      {"missing video", openCameraFile(dir.path() / "none.mjpeg"), "camera video"},
      {"video without pictures", openCameraFile(dir.path() / "notes.mjpeg"), "holds no JPEG picture"},
      {"no such device", openV4l2Camera("/dev/video57"), "cannot open camera /dev/video57"},
      {"not a video device", openV4l2Camera("/dev/null"), "/dev/null is not a V4L2 device"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.opened);
    EXPECT_EQ(c.opened.source, nullptr);
    EXPECT_NE(c.opened.error.find(c.expected), std::string::npos) << c.opened.error;
  }
}

TEST(CameraSource, FirstCameraWithoutAnyDeviceSaysSo) {
  bool anyDevice = false;
  for (int i = 0; i < 64; ++i) anyDevice |= std::filesystem::exists("/dev/video" + std::to_string(i));
  if (anyDevice) GTEST_SKIP() << "this machine has a video device";
  CameraOpening opened = openV4l2Camera("");
  EXPECT_FALSE(opened);
  EXPECT_EQ(opened.error, "no camera found (no /dev/video* capture device)");
}

TEST(CameraSource, MotionJpegVideoPlaysItsPicturesInTurnAndFromTheStartAgain) {
  TempDir dir;
  // Three pictures, red, green and blue, one after the other in one file.
  const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  std::string video;
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> rgb(32 * 16 * 3);
    for (size_t p = 0; p < rgb.size(); ++p) rgb[p] = colours[i][p % 3];
    const auto file = dir.path() / ("picture" + std::to_string(i) + ".jpg");
    ASSERT_TRUE(writeJpeg(file, rgb.data(), 32, 16, 3, 95));
    std::ifstream in(file, std::ios::binary);
    video.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::ofstream(dir.path() / "clip.MJPEG", std::ios::binary) << video;
  auto& loop = RunLoop::main();
  loop.setManualClock(true);
  auto opened = openCameraFile(dir.path() / "clip.MJPEG");
  ASSERT_TRUE(opened) << opened.error;
  // At 25 pictures a second from the first capture: red, green, blue, then red again.
  const int expectedY[] = {76, 150, 29, 76};
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    auto capture = opened.source->capture();
    ASSERT_TRUE(capture) << capture.error;
    EXPECT_EQ(capture.frame->width, 32);
    EXPECT_EQ(capture.frame->height, 16);
    EXPECT_NEAR(capture.frame->luma[8 * 32 + 16], expectedY[step], 4);
    loop.runFor(0.05);  // a picture and a quarter
  }
  loop.setManualClock(false);
}

// A camera image, or a picture of a Motion-JPEG video, whose header declares 65,500 × 65,500
// pixels (17 GB) is refused with the reason; it used to end the program on a failed allocation.
TEST(CameraSource, PicturesDeclaringAHugeSizeAreRefusedWithTheReason) {
  TempDir dir;
  std::vector<uint8_t> rgb(32 * 16 * 3, 120);
  ASSERT_TRUE(writeJpeg(dir.path() / "small.jpg", rgb.data(), 32, 16, 3, 95));
  std::ifstream in(dir.path() / "small.jpg", std::ios::binary);
  const std::string small((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string huge = hostile::withJpegFrameSize(small, 65500, 65500);
  std::ofstream(dir.path() / "huge.jpg", std::ios::binary) << huge;
  std::ofstream(dir.path() / "clip.mjpeg", std::ios::binary) << small + huge;

  auto still = openCameraFile(dir.path() / "huge.jpg");
  EXPECT_FALSE(still);
  EXPECT_NE(still.error.find("65500 x 65500 pixels"), std::string::npos) << still.error;

  auto& loop = RunLoop::main();
  loop.setManualClock(true);
  auto video = openCameraFile(dir.path() / "clip.mjpeg");
  ASSERT_TRUE(video) << video.error;
  EXPECT_TRUE(video.source->capture());
  loop.runFor(0.05);  // the second picture
  auto second = video.source->capture();
  loop.setManualClock(false);
  EXPECT_FALSE(second);
  EXPECT_NE(second.error.find("picture 2 of"), std::string::npos) << second.error;
  EXPECT_NE(second.error.find("65500 x 65500 pixels"), std::string::npos) << second.error;
}
