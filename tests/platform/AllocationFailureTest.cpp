// The readers when memory runs out: this test program's operator new can be told to fail every
// allocation from a given size on, and an image or a property list that needs such an
// allocation must then come back as "unreadable", never as an exception that ends the program.
#include <gtest/gtest.h>
#include <tiffio.h>

// The replacements below pair malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/Image.h"
#include "platform/Paths.h"
#include "platform/Plist.h"
#include "tests/support/TileFixture.h"

namespace {
std::atomic<size_t> failFrom{0};  // 0: nothing fails

// Allocations of `bytes` or more fail while the object lives.
class FailingAllocations {
 public:
  explicit FailingAllocations(size_t bytes) { failFrom = bytes; }
  ~FailingAllocations() { failFrom = 0; }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};
}  // namespace

void* operator new(std::size_t size) {
  const size_t limit = failFrom.load(std::memory_order_relaxed);
  if (limit != 0 && size >= limit) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
void writeGreyTiff(const std::filesystem::path& path, int side) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, side);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, side);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  std::vector<uint8_t> row(static_cast<size_t>(side), 60);
  for (int y = 0; y < side; ++y) TIFFWriteScanline(t, row.data(), y, 0);
  TIFFClose(t);
}
}  // namespace

// Images of 1024 × 1024 pixels (4 MB in RGBA) with every allocation of 1 MB or more failing.
TEST(AllocationFailure, AnImageThatCannotBeAllocatedIsUnreadable) {
  testsupport::TempDir dir;
  const std::vector<uint8_t> grey(1024 * 1024, 60);
  ASSERT_TRUE(platform::writePng(dir.path() / "a.png", grey.data(), 1024, 1024, 1));
  ASSERT_TRUE(platform::writeJpeg(dir.path() / "a.jpg", grey.data(), 1024, 1024, 1));
  writeGreyTiff(dir.path() / "a.tif", 1024);
  for (const char* name : {"a.png", "a.jpg", "a.tif"}) {
    const auto bytes = platform::readFile(dir.path() / name);
    ASSERT_TRUE(bytes && platform::decodeImage(*bytes)) << name;
    std::optional<platform::Image> image;
    std::string error;
    {
      FailingAllocations failing(1 << 20);
      EXPECT_NO_THROW(image = platform::decodeImage(*bytes, platform::PixelFormat::RGBA, {}, &error)) << name;
    }
    EXPECT_FALSE(image) << name;
    EXPECT_NE(error.find("memory"), std::string::npos) << name << ": " << error;
  }
}

// A property list holding a text of 2 MB.
TEST(AllocationFailure, APropertyListThatCannotBeAllocatedIsUnreadable) {
  const std::string xml = "<plist><dict><key>k</key><string>" + std::string(2 << 20, 'x') + "</string></dict></plist>";
  ASSERT_TRUE(platform::parsePlist(xml));
  std::optional<platform::PlistValue> value;
  std::string error;
  {
    FailingAllocations failing(1 << 20);
    EXPECT_NO_THROW(value = platform::parsePlist(xml, &error));
  }
  EXPECT_FALSE(value);
  EXPECT_NE(error.find("memory"), std::string::npos) << error;
}
