// Reading and writing the image formats of the resource set (PNG, JPEG, TIFF).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

// All writers write to a temporary name and rename, so a half-written file never survives.
bool writePng(const std::string& path, const Image& img, int compression = 6);
bool readPng(const std::string& path, Image& img);  // to grey, RGB or RGBA as stored (8 bit)
// quality 1-100; chroma subsampling off (4:4:4) when `fullChroma`, else 4:2:0.
bool writeJpeg(const std::string& path, const Image& img, int quality, bool fullChroma);
bool readJpeg(const std::string& path, Image& img, int channels);  // channels 1 or 3
bool readJpegMemory(const std::vector<std::uint8_t>& data, Image& img, int channels);
bool writeTiffRgba(const std::string& path, const Image& img);  // 8-bit RGBA, unassociated alpha

std::vector<std::uint8_t> encodeJpeg(const Image& img, int quality, bool fullChroma);
bool writeFileAtomic(const std::string& path, const void* data, size_t size);
bool readFile(const std::string& path, std::vector<std::uint8_t>& out);

}  // namespace pd
