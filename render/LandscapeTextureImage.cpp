#include "render/LandscapeTextureImage.h"

#include <algorithm>
#include <cstring>

namespace render {

uint8_t landscapeFillByte(bool showSlope, bool showDayLight, bool summerTexture) {
  if (showSlope || showDayLight) return 128;
  return summerTexture ? 128 : 255;
}

std::vector<uint8_t> landscapeTextureImage(const uint8_t* rgba, int width, int height, int texSize, uint8_t fill,
                                           bool fastMode) {
  if (texSize <= 0) return {};
  const size_t side = static_cast<size_t>(texSize);
  std::vector<uint8_t> rgb(side * side * 3, fastMode ? 0 : fill);
  if (fastMode || !rgba || width <= 0 || height <= 0) return rgb;
  const int rows = std::min(height, texSize);
  const int columns = std::min(width, texSize);
  for (int r = 0; r < rows; ++r) {
    const uint8_t* src = rgba + static_cast<size_t>(r) * width * 4;
    uint8_t* dst = rgb.data() + static_cast<size_t>(r) * side * 3;
    for (int c = 0; c < columns; ++c) {
      dst[c * 3 + 0] = src[c * 4 + 0];
      dst[c * 3 + 1] = src[c * 4 + 1];
      dst[c * 3 + 2] = src[c * 4 + 2];
    }
  }
  return rgb;
}

}  // namespace render
