// libFuzzer target for the image readers, built once per format (PANORAMA_FUZZ_IMAGE_KIND names
// it: "png", "jpeg" or "tiff"; inputs of another format are passed over). Whatever the bytes, a
// reading either gives an image whose size the limit accepts and whose pixels fill it exactly, or
// refuses with a reason; a size read from a decoded image passes the fixed-size limit of that size.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Image.h"

namespace {

constexpr std::string_view kKind = PANORAMA_FUZZ_IMAGE_KIND;
// A megapixel: large enough for every branch of the readers, small enough for quick runs.
constexpr int64_t kPixels = 1 << 20;

bool ofTheKind(std::string_view b) {
  if (kKind == "png") return b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
  if (kKind == "jpeg") return b.substr(0, 2) == "\xFF\xD8";
  return b.substr(0, 4) == std::string_view("II*\0", 4) || b.substr(0, 4) == std::string_view("MM\0*", 4);
}

void check(const std::optional<platform::Image>& image, const std::string& error, platform::PixelFormat format) {
  if (!image) {
    if (error.empty()) std::abort();  // a refusal always says why
    return;
  }
  const int bytesPerPixel = format == platform::PixelFormat::RGBA ? 4 : 1;
  if (image->width < 1 || image->height < 1 || int64_t{image->width} * image->height > kPixels) std::abort();
  if (image->bytesPerPixel != bytesPerPixel) std::abort();
  if (image->pixels.size() != static_cast<size_t>(image->width) * image->height * bytesPerPixel) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!ofTheKind(bytes)) return -1;  // not kept in the corpus
  const auto limit = platform::ImageSizeLimit::atMost(kPixels);
  for (auto format : {platform::PixelFormat::RGBA, platform::PixelFormat::Grey}) {
    std::string error;
    auto image = platform::decodeImage(bytes, format, limit, &error);
    check(image, error, format);
    if (image && format == platform::PixelFormat::RGBA) {
      std::string again;
      auto same =
          platform::decodeImage(bytes, format, platform::ImageSizeLimit::exactly(image->width, image->height), &again);
      if (!same || same->pixels != image->pixels) std::abort();
    }
  }
  std::string error;
  check(platform::decodeImageForSide(bytes, 64, limit, &error), error, platform::PixelFormat::RGBA);
  return 0;
}
