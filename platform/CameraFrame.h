#pragma once
// One camera picture as the camera pass draws it: a full-size luma plane and a half-size plane of
// interleaved chroma (Cb, Cr), full-range BT.601.
#include <cstdint>
#include <vector>

namespace platform {

struct CameraFrame {
  int width = 0, height = 0;              // luma plane (w0 × h0)
  int chromaWidth = 0, chromaHeight = 0;  // chroma plane (w1 × h1), two bytes per sample
  std::vector<uint8_t> luma;
  std::vector<uint8_t> chroma;  // Cb, Cr, Cb, Cr, …
  double timestamp = 0;         // seconds on the main run loop's clock
};

}  // namespace platform
