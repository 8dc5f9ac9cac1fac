#include <gtest/gtest.h>
#include <tiffio.h>

#include <fstream>
#include <thread>

#include "platform/Image.h"
#include "tests/platform/HostileImages.h"
#include "tests/support/TileFixture.h"

using namespace platform;
using testsupport::TempDir;

namespace {
std::vector<uint8_t> gradient(int w, int h, int channels) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * channels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
        p[(y * w + x) * channels + c] = static_cast<uint8_t>((x * 7 + y * 3 + c * 50) & 0xFF);
  return p;
}

void writeTiff(const std::filesystem::path& path, const std::vector<uint8_t>& grey, int w, int h) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  for (int y = 0; y < h; ++y) TIFFWriteScanline(t, const_cast<uint8_t*>(&grey[y * w]), y, 0);
  TIFFClose(t);
}
}  // namespace

TEST(Image, PngIsLosslessInRgbaAndGrey) {
  TempDir dir;
  auto rgb = gradient(37, 21, 3);
  ASSERT_TRUE(writePng(dir.path() / "a.png", rgb.data(), 37, 21, 3));
  auto image = decodeImageFile(dir.path() / "a.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 37);
  EXPECT_EQ(image->height, 21);
  EXPECT_EQ(image->bytesPerPixel, 4);
  EXPECT_EQ(image->pixel(5, 7)[1], rgb[(7 * 37 + 5) * 3 + 1]);
  EXPECT_EQ(image->pixel(5, 7)[2], rgb[(7 * 37 + 5) * 3 + 2]);
  EXPECT_EQ(image->pixel(5, 7)[3], 255);
  auto grey = decodeImageFile(dir.path() / "a.png", PixelFormat::Grey);
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->bytesPerPixel, 1);
  EXPECT_EQ(imageFileSize(dir.path() / "a.png"), std::make_pair(37, 21));
}

TEST(Image, JpegAndTiffDecode) {
  TempDir dir;
  std::vector<uint8_t> flat(64 * 48 * 3, 0);
  for (size_t i = 0; i < flat.size(); i += 3) flat[i] = 200, flat[i + 1] = 100, flat[i + 2] = 50;
  ASSERT_TRUE(writeJpeg(dir.path() / "a.jpg", flat.data(), 64, 48, 3, 95));
  auto jpeg = decodeImageFile(dir.path() / "a.jpg");
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(imageFileSize(dir.path() / "a.jpg"), std::make_pair(64, 48));
  EXPECT_NEAR(jpeg->pixel(10, 10)[0], 200, 3);
  EXPECT_NEAR(jpeg->pixel(10, 10)[1], 100, 3);

  auto grey = gradient(16, 8, 1);
  writeTiff(dir.path() / "a.tif", grey, 16, 8);
  auto tiff = decodeImageFile(dir.path() / "a.tif", PixelFormat::Grey);
  ASSERT_TRUE(tiff);
  EXPECT_EQ(tiff->width, 16);
  EXPECT_EQ(tiff->pixel(3, 2)[0], grey[2 * 16 + 3]);
}

TEST(Image, RejectsGarbageAndTruncatedFiles) {
  EXPECT_FALSE(decodeImage("not an image"));
  TempDir dir;
  auto rgb = gradient(32, 32, 3);
  writePng(dir.path() / "a.png", rgb.data(), 32, 32, 3);
  auto bytes = *readFile(dir.path() / "a.png");
  EXPECT_FALSE(decodeImage(bytes.substr(0, bytes.size() / 2)));
  EXPECT_FALSE(decodeImageFile(dir.path() / "absent.png"));
}

TEST(Image, DecodesFromTwoThreadsAtOnce) {
  TempDir dir;
  auto rgb = gradient(215, 216, 3);
  writePng(dir.path() / "a.png", rgb.data(), 215, 216, 3);
  writeJpeg(dir.path() / "b.jpg", rgb.data(), 215, 216, 3);
  auto reference = decodeImageFile(dir.path() / "a.png");
  std::atomic<int> mismatches{0};
  auto work = [&](const char* name) {
    for (int i = 0; i < 20; ++i) {
      auto image = decodeImageFile(dir.path() / name);
      if (!image || image->width != 215) ++mismatches;
      if (std::string(name) == "a.png" && image->pixels != reference->pixels) ++mismatches;
    }
  };
  std::thread a(work, "a.png"), b(work, "b.jpg");
  a.join();
  b.join();
  EXPECT_EQ(mismatches, 0);
}

// ---- headers that lie ----------------------------------------------------------------------------

namespace {
struct HostileFile {
  const char* name;
  std::string bytes;
};
// A PNG, a JPEG and a TIFF of at most a few hundred bytes, each declaring width × height.
std::vector<HostileFile> filesDeclaring(uint16_t width, uint16_t height) {
  TempDir dir;
  const std::vector<uint8_t> grey(8 * 8, 90);
  EXPECT_TRUE(writeJpeg(dir.path() / "small.jpg", grey.data(), 8, 8, 1));
  return {{"png", hostile::pngDeclaring(width, height)},
          {"jpeg", hostile::withJpegFrameSize(*readFile(dir.path() / "small.jpg"), width, height)},
          {"tiff", hostile::tiffDeclaring(width, height)}};
}
}  // namespace

// 65,500 × 65,500 pixels are 17 GB in RGBA: every entry point refuses such a file from its header
// (before, the PNG and the JPEG asked for the 17 GB and the process aborted).
TEST(ImageHeaders, FilesDeclaringMorePixelsThanTheLimitAreRefused) {
  TempDir dir;
  for (const auto& file : filesDeclaring(65500, 65500)) {
    ASSERT_LT(file.bytes.size(), 1000u) << file.name;
    const auto path = dir.path() / file.name;
    std::ofstream(path, std::ios::binary) << file.bytes;
    std::string errors[5];
    EXPECT_FALSE(decodeImage(file.bytes, PixelFormat::RGBA, {}, &errors[0])) << file.name;
    EXPECT_FALSE(decodeImage(file.bytes, PixelFormat::Grey, {}, &errors[1])) << file.name;
    EXPECT_FALSE(decodeImageFile(path, PixelFormat::RGBA, {}, &errors[2])) << file.name;
    EXPECT_FALSE(decodeImageFileForSide(path, 160, &errors[3])) << file.name;
    EXPECT_FALSE(imageFileSize(path, &errors[4])) << file.name;
    for (const auto& error : errors)
      EXPECT_NE(error.find("declares 65500 x 65500 pixels, more than"), std::string::npos)
          << file.name << ": " << error;
  }
}

// Sizes within the limit still decode, and a size limit of a fixed grid takes that size only.
TEST(ImageHeaders, AFixedSizeLimitTakesThatSizeOnly) {
  TempDir dir;
  auto rgb = gradient(30, 20, 3);
  ASSERT_TRUE(writePng(dir.path() / "a.png", rgb.data(), 30, 20, 3));
  ASSERT_TRUE(writeJpeg(dir.path() / "a.jpg", rgb.data(), 30, 20, 3));
  for (const char* name : {"a.png", "a.jpg"}) {
    const auto path = dir.path() / name;
    EXPECT_TRUE(decodeImageFile(path, PixelFormat::RGBA, ImageSizeLimit::exactly(30, 20))) << name;
    EXPECT_TRUE(decodeImageFile(path, PixelFormat::RGBA, ImageSizeLimit::atMost(600))) << name;
    std::string error;
    EXPECT_FALSE(decodeImageFile(path, PixelFormat::RGBA, ImageSizeLimit::exactly(20, 30), &error)) << name;
    EXPECT_EQ(error, "declares 30 x 20 pixels, not 20 x 30") << name;
    EXPECT_FALSE(decodeImageFile(path, PixelFormat::Grey, ImageSizeLimit::atMost(599), &error)) << name;
    EXPECT_EQ(error, "declares 30 x 20 pixels, more than the 599 an image may have") << name;
  }
}

// Headers that declare no pixels at all, or sizes beyond any int.
TEST(ImageHeaders, EmptyAndOutOfRangeSizesAreRefused) {
  TempDir dir;
  const std::pair<const char*, std::string> cases[] = {
      {"PNG 0 wide", hostile::pngDeclaring(0, 10)},
      {"PNG 2^31 wide", hostile::pngDeclaring(0x80000000u, 10)},
      {"PNG 2^32 - 1 high", hostile::pngDeclaring(10, 0xFFFFFFFFu)},
      {"TIFF 0 high", hostile::tiffDeclaring(10, 0)},
      {"TIFF 2^32 - 1 wide", hostile::tiffDeclaring(0xFFFFFFFFu, 1)},
  };
  for (const auto& [what, bytes] : cases) {
    std::ofstream(dir.path() / "x", std::ios::binary) << bytes;
    std::string decoding, header;
    EXPECT_FALSE(decodeImage(bytes, PixelFormat::RGBA, {}, &decoding)) << what;
    EXPECT_FALSE(imageFileSize(dir.path() / "x", &header)) << what;
    EXPECT_FALSE(decoding.empty()) << what;
    EXPECT_FALSE(header.empty()) << what;
  }
}
