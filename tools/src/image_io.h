// Reading and writing the image formats of the resource set (PNG, JPEG, TIFF).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "output_file.h"

namespace pd {

struct Image {
  int width = 0, height = 0, channels = 0;  // channels 1 (grey), 3 (RGB) or 4 (RGBA)
  std::vector<std::uint8_t> pixels;         // rows from the top, channels interleaved
  Image() = default;
  Image(int w, int h, int c, std::uint8_t fill = 0)
      : width(w), height(h), channels(c), pixels(static_cast<size_t>(w) * h * c, fill) {}
  std::uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
  const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
};

// Pictures of more pixels than this are refused before anything is allocated for them.
constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 27;

// All writers go through output_file.h, so a half-written file never survives and a target
// that is not a regular file is refused; on failure `error` (when given) says why.
bool writePng(const std::string& path, const Image& img, int compression = 6, std::string* error = nullptr);
bool readPng(const std::string& path, Image& img);  // to grey, RGB or RGBA as stored (8 bit)
// quality 1-100; chroma subsampling off (4:4:4) when `fullChroma`, else 4:2:0.
bool writeJpeg(const std::string& path, const Image& img, int quality, bool fullChroma, std::string* error = nullptr);
bool readJpeg(const std::string& path, Image& img, int channels);  // channels 1 or 3
bool readJpegMemory(const std::vector<std::uint8_t>& data, Image& img, int channels);
// 8-bit RGBA, unassociated alpha.
bool writeTiffRgba(const std::string& path, const Image& img, std::string* error = nullptr);

std::vector<std::uint8_t> encodeJpeg(const Image& img, int quality, bool fullChroma);
bool readFile(const std::string& path, std::vector<std::uint8_t>& out);

}  // namespace pd
