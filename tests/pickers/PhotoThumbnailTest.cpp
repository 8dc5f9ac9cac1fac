#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "pickers/PhotoThumbnail.h"
#include "platform/Image.h"
#include "tests/support/PhotoFixture.h"
#include "tests/support/TileFixture.h"

namespace {

// A picture whose left half is red and right half blue, written as JPEG or PNG.
std::filesystem::path writeHalves(const std::filesystem::path& path, int width, int height, bool png = false) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
      const bool left = x < width / 2;
      p[0] = left ? 220 : 20;
      p[1] = 20;
      p[2] = left ? 20 : 220;
    }
  const bool ok = png ? platform::writePng(path, pixels.data(), width, height, 3)
                      : platform::writeJpeg(path, pixels.data(), width, height, 3);
  EXPECT_TRUE(ok) << path;
  return path;
}

}  // namespace

TEST(PhotoThumbnail, AJpegIsDecodedAtTheSmallestReductionThatStillFillsTheSide) {
  testsupport::TempDir dir;
  struct Case {
    int width, height, side, decodedWidth, decodedHeight;
  } cases[] = {
      {4000, 3000, 120, 500, 375},  // an eighth is still larger than the side
      {800, 600, 120, 200, 150},    // an eighth (100) would be too small: a quarter
      {600, 1200, 120, 75, 150},    // portrait: the longer side counts
      {100, 50, 120, 100, 50},      // smaller than the side: never enlarged
  };
  for (const auto& c : cases) {
    auto path = writeHalves(dir.path() / ("p" + std::to_string(c.width) + ".jpg"), c.width, c.height);
    auto image = platform::decodeImageFileForSide(path, c.side);
    ASSERT_TRUE(image) << c.width;
    EXPECT_EQ(image->width, c.decodedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(image->height, c.decodedHeight) << c.width << "x" << c.height;
  }
}

TEST(PhotoThumbnail, ThumbnailsKeepTheirProportionsAndThePictureInPlace) {
  testsupport::TempDir dir;
  struct Case {
    int width, height;
    bool png;
    int thumbWidth, thumbHeight;
  } cases[] = {
      {4000, 3000, false, 120, 90},
      {600, 1200, false, 60, 120},
      {400, 200, true, 120, 60},  // not a JPEG: decoded whole, then reduced
      {80, 40, false, 80, 40},    // already small: kept as it is
  };
  for (const auto& c : cases) {
    auto path =
        writeHalves(dir.path() / ("t" + std::to_string(c.width) + (c.png ? ".png" : ".jpg")), c.width, c.height, c.png);
    auto thumbnail = pickers::makeThumbnail(path, 120);
    ASSERT_TRUE(thumbnail) << c.width;
    EXPECT_EQ(thumbnail->width, c.thumbWidth) << c.width << "x" << c.height;
    EXPECT_EQ(thumbnail->height, c.thumbHeight) << c.width << "x" << c.height;
    ASSERT_EQ(thumbnail->bytesPerPixel, 4);
    const uint8_t* left = thumbnail->pixel(thumbnail->width / 8, thumbnail->height / 2);
    const uint8_t* right = thumbnail->pixel(thumbnail->width * 7 / 8, thumbnail->height / 2);
    EXPECT_GT(left[0], 180) << c.width;
    EXPECT_LT(left[2], 60) << c.width;
    EXPECT_LT(right[0], 60) << c.width;
    EXPECT_GT(right[2], 180) << c.width;
  }
}

TEST(PhotoThumbnail, AFileThatIsNoPictureGivesNoThumbnail) {
  testsupport::TempDir dir;
  std::ofstream(dir.path() / "broken.jpg", std::ios::binary) << "\xFF\xD8\xFF\xE0 not really a JPEG";
  std::ofstream(dir.path() / "notes.jpg") << "hello";
  EXPECT_FALSE(pickers::makeThumbnail(dir.path() / "broken.jpg", 120));
  EXPECT_FALSE(pickers::makeThumbnail(dir.path() / "notes.jpg", 120));
  EXPECT_FALSE(pickers::makeThumbnail(dir.path() / "missing.jpg", 120));
}

TEST(PhotoThumbnail, TheCamerasEmbeddedThumbnailIsUsedWhenItIsLargeEnough) {
  testsupport::TempDir dir;
  // The photo is red; its embedded thumbnails are blue.
  auto jpegOf = [&](int width, int height, uint8_t r, uint8_t b) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
      pixels[i] = r;
      pixels[i + 1] = 20;
      pixels[i + 2] = b;
    }
    auto path = dir.path() / "part.jpg";
    EXPECT_TRUE(platform::writeJpeg(path, pixels.data(), width, height, 3));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Case {
    int embeddedWidth, embeddedHeight;  // 0: none
    bool blue;
    int thumbWidth, thumbHeight;
  } cases[] = {
      {160, 120, true, 120, 90},  // the usual camera thumbnail
      {80, 60, false, 120, 90},   // too small for the cell: the photo itself
      {0, 0, false, 120, 90},     // none
  };
  for (const auto& c : cases) {
    testsupport::PhotoTags tags{46.5, 7.9, "2026:07:01 10:00:00"};
    if (c.embeddedWidth) tags.thumbnailJpeg = jpegOf(c.embeddedWidth, c.embeddedHeight, 20, 220);
    tags.pictureJpeg = jpegOf(800, 600, 220, 20);
    const auto path = dir.path() / ("photo" + std::to_string(c.embeddedWidth) + ".jpg");
    ASSERT_TRUE(testsupport::writeTaggedPhoto(path, tags));

    auto thumbnail = pickers::makeThumbnail(path, 120);
    ASSERT_TRUE(thumbnail) << c.embeddedWidth;
    EXPECT_EQ(thumbnail->width, c.thumbWidth) << c.embeddedWidth;
    EXPECT_EQ(thumbnail->height, c.thumbHeight) << c.embeddedWidth;
    const uint8_t* p = thumbnail->pixel(thumbnail->width / 2, thumbnail->height / 2);
    EXPECT_EQ(p[2] > p[0], c.blue) << c.embeddedWidth << ": " << int(p[0]) << "," << int(p[2]);
  }
}
