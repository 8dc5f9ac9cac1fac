#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Decoded 8-bit image: rows from the top, `bytesPerPixel` channels per pixel
// (4: red, green, blue, alpha; 1: grey).
struct Image {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 0;
  std::vector<uint8_t> pixels;

  size_t bytesPerRow() const { return static_cast<size_t>(width) * bytesPerPixel; }
  int bitsPerPixel() const { return bytesPerPixel * 8; }
  const uint8_t* pixel(int x, int y) const { return pixels.data() + y * bytesPerRow() + x * bytesPerPixel; }
};

enum class PixelFormat { RGBA, Grey };

// JPEG, PNG or TIFF, recognised by content. Safe to call from several threads at once.
std::optional<Image> decodeImage(const std::string& bytes, PixelFormat format = PixelFormat::RGBA);
std::optional<Image> decodeImageFile(const std::filesystem::path& path, PixelFormat format = PixelFormat::RGBA);

// An RGBA decoding for a picture shown no larger than `side` pixels on its longer side: a JPEG is
// decoded at the smallest of the decoder's reductions (1/8 … 1/1) that keeps its longer side at
// `side` pixels or more, so a large photo costs a fraction of a full decoding; other formats (and
// JPEGs already that small) are decoded whole.
std::optional<Image> decodeImageFileForSide(const std::filesystem::path& path, int side);

// Size of an image without decoding its pixels (JPEG and PNG headers; TIFF decodes).
std::optional<std::pair<int, int>> imageFileSize(const std::filesystem::path& path);

// Encoders used by snapshots and fixtures: 8-bit PNG of 1, 3 or 4 channels; JPEG of 3 or 4 channels.
bool writePng(const std::filesystem::path& path, const uint8_t* pixels, int width, int height, int channels);
bool writeJpeg(const std::filesystem::path& path, const uint8_t* pixels, int width, int height, int channels,
               int quality = 90);

}  // namespace platform
