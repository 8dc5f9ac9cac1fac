#include "pickers/PhotoThumbnail.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace pickers {

platform::Image thumbnailOf(const platform::Image& image, int side) {
  const float k = std::min(1.0f, static_cast<float>(side) / std::max(image.width, image.height));
  platform::Image t;
  t.width = std::max(1, static_cast<int>(image.width * k));
  t.height = std::max(1, static_cast<int>(image.height * k));
  t.bytesPerPixel = 4;
  t.pixels.resize(static_cast<size_t>(t.width) * t.height * 4);
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      const uint8_t* p = image.pixel(std::min(image.width - 1, static_cast<int>(x / k)),
                                     std::min(image.height - 1, static_cast<int>(y / k)));
      std::copy(p, p + 4, t.pixels.begin() + (static_cast<size_t>(y) * t.width + x) * 4);
    }
  return t;
}

namespace {

// The small picture a camera stores in the photo's EXIF block, when it is at least `side` pixels on
// its longer side (decoding it costs a few kilobytes instead of the whole photo).
std::optional<platform::Image> embeddedThumbnail(const std::filesystem::path& path, int side) {
  std::unique_ptr<ExifData, void (*)(ExifData*)> data(exif_data_new_from_file(path.c_str()), exif_data_unref);
  if (!data || !data->data || data->size == 0) return std::nullopt;
  auto image = platform::decodeImage(std::string(reinterpret_cast<const char*>(data->data), data->size));
  if (!image || std::max(image->width, image->height) < side) return std::nullopt;
  return image;
}

}  // namespace

std::optional<platform::Image> makeThumbnail(const std::filesystem::path& path, int side) {
  if (auto embedded = embeddedThumbnail(path, side)) return thumbnailOf(*embedded, side);
  auto image = platform::decodeImageFileForSide(path, side);
  if (!image || image->width <= 0 || image->height <= 0) return std::nullopt;
  return thumbnailOf(*image, side);
}

}  // namespace pickers
