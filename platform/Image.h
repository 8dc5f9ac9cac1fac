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

// Most pixels a decoded image may have: 2^27 (134,217,728: 16384 × 8192, or a photo of over 100
// megapixels), 512 MiB in RGBA.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 27;

// The sizes a reader accepts, checked against an image's header before any of its pixels are
// allocated.
class ImageSizeLimit {
 public:
  // Any size of at least 1 × 1 and at most kMaxImagePixels pixels.
  ImageSizeLimit() = default;
  // Any size of at least 1 × 1 and at most `pixels` pixels.
  static ImageSizeLimit atMost(int64_t pixels);
  // Exactly width × height (the tiles of a fixed grid).
  static ImageSizeLimit exactly(int width, int height);

  // Why an image declaring width × height is refused; nothing when it is accepted.
  std::optional<std::string> refusal(int64_t width, int64_t height) const;
  // The most pixels an accepted image has.
  int64_t maxPixels() const;

 private:
  int64_t maxPixels_ = kMaxImagePixels;
  int exactWidth_ = 0, exactHeight_ = 0;  // 0: any size within maxPixels_
};

// JPEG, PNG or TIFF, recognised by content. Safe to call from several threads at once. Nothing
// when the bytes are no such image, are damaged, declare a size the limit refuses, or need more
// memory than there is; `error`, when given, then says which.
std::optional<Image> decodeImage(const std::string& bytes, PixelFormat format = PixelFormat::RGBA,
                                 const ImageSizeLimit& limit = {}, std::string* error = nullptr);
std::optional<Image> decodeImageFile(const std::filesystem::path& path, PixelFormat format = PixelFormat::RGBA,
                                     const ImageSizeLimit& limit = {}, std::string* error = nullptr);

// An RGBA decoding for a picture shown no larger than `side` pixels on its longer side: a JPEG is
// decoded at the smallest of the decoder's reductions (1/8 … 1/1) that keeps its longer side at
// `side` pixels or more, so a large photo costs a fraction of a full decoding; other formats (and
// JPEGs already that small) are decoded whole. The limit applies to the size in the header.
std::optional<Image> decodeImageForSide(const std::string& bytes, int side, const ImageSizeLimit& limit = {},
                                        std::string* error = nullptr);
std::optional<Image> decodeImageFileForSide(const std::filesystem::path& path, int side, std::string* error = nullptr);

// Size of an image from its header, without decoding its pixels; nothing when the header is
// broken or declares a size that decodeImage refuses.
std::optional<std::pair<int, int>> imageFileSize(const std::filesystem::path& path, std::string* error = nullptr);

// Encoders used by snapshots and fixtures: 8-bit PNG of 1, 3 or 4 channels; JPEG of 3 or 4 channels.
bool writePng(const std::filesystem::path& path, const uint8_t* pixels, int width, int height, int channels);
bool writeJpeg(const std::filesystem::path& path, const uint8_t* pixels, int width, int height, int channels,
               int quality = 90);

}  // namespace platform
