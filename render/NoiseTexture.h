#pragma once
// The grain texture: the 256 × 256 RGBA permutation table of the usual simplex-noise shader
// technique (permutation in alpha, gradient vector in red, green, blue).
#include <cstdint>
#include <vector>

namespace render {

inline constexpr int kNoiseTextureSize = 256;

// Ken Perlin's reference permutation of 0 … 255.
const uint8_t* perlinPermutation();
// 256 × 256 × 4 bytes, rows from the top.
std::vector<uint8_t> noiseTextureImage();

}  // namespace render
