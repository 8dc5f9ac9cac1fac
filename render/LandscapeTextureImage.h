#pragma once
// The RGB image of one landscape texture slot, built from a colour image of the colour stage.
#include <cstdint>
#include <vector>

namespace render {

// Byte the texture is filled with where the colour image does not reach.
uint8_t landscapeFillByte(bool showSlope, bool showDayLight, bool summerTexture);

// texSize × texSize × 3 bytes: filled with `fill`, then the top-left texSize square of the RGBA
// source (rows of width × 4 bytes) copied in. In fast mode nothing is filled or copied (the
// design mode draws without the texture); the bytes are then zero.
std::vector<uint8_t> landscapeTextureImage(const uint8_t* rgba, int width, int height, int texSize, uint8_t fill,
                                           bool fastMode);

}  // namespace render
