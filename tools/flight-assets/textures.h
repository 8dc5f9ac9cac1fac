// The jet's paint and the cockpit frame, drawn procedurally as RGBA images.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fa {

struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width × height × 4
};

// Grey navy paint with panel lines over the skin region, tinted glass and dark nozzles in their
// patches (the regions the model's texture coordinates use).
Rgba jetTexture(int size = 512);
// The view from the seat: canopy bows and frame round the edges, the instrument panel along the
// bottom, the head-up glass in the middle; transparent where the landscape shows.
Rgba cockpitTexture(int size = 1024);

bool writePng(const std::string& path, const Rgba& image, std::string& error);

}  // namespace fa
