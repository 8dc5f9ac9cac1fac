#pragma once
#include <cstdint>

#include "terrain/DayLightSampler.h"
#include "terrain/HeightMap.h"
#include "terrain/TextureSplit.h"

namespace terrain {

// An RGBA (or wider) texture image being built: rows from the north, `bytesPerPixel` bytes a pixel.
struct TextureImageView {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  int bytesPerPixel = 4;
  uint8_t* at(int row, int column) const {
    return pixels + (static_cast<size_t>(row) * width + column) * static_cast<size_t>(bytesPerPixel);
  }
};

// Grey of the analysis base: min(mean of red, green, blue + 100, 255).
inline uint8_t analysisGrey(uint8_t red, uint8_t green, uint8_t blue) {
  int g = (red + green + blue) / 3 + 100;
  return static_cast<uint8_t>(g > 255 ? 255 : g);
}

// Latitude and longitude of a height pixel (row, column) of the loaded block, as the day-light
// shading samples it.
float dayLightSampleLatitude(const HeightMap& map, int row);
float dayLightSampleLongitude(const HeightMap& map, int column);

// Day-light shading of texture `rect`: one sample every 5 × 5 height pixels; within half the
// visibility distance the sample's share of sunny day s (from the sampler) paints a 15 × 15 square
// of texture pixels red × s and blue × (1 − s) with green 0; farther ground gets s = 0. The sample
// rows are shared among `workers` threads, each with a sampler of its own from `factory`.
void applyDayLightShading(const HeightMap& map, const TextureRect& rect, const TextureImageView& image,
                          const DayLightSamplerFactory& factory, int workers = 2);

// Slope shading: u = steepness from the two-pixel height differences (1 at a gradient of 1.5)
// within the visibility distance, 0 elsewhere; each height pixel paints 3 × 3 texture pixels
// red × u, green × (1 − u), blue 0.
void applySlopeShading(const HeightMap& map, const TextureRect& rect, const TextureImageView& image);

// Slope value u of height pixel (row, column) as the slope shading computes it.
float slopeValue(const HeightMap& map, int row, int column);

}  // namespace terrain
