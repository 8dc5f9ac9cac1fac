#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "terrain/DayLightSampler.h"
#include "terrain/HeightMap.h"
#include "terrain/TextureSplit.h"

namespace settings {
class Manager;
}

namespace terrain {

// What the colour textures show: plain white (fast mode), the colour tiles, or an analysis.
struct ColorSwitches {
  bool fastMode = false;
  bool showDayLight = false;
  bool showSlope = false;
  // From the shared Manager, read at every texture.
  static ColorSwitches from(const settings::Manager& manager);
};

// Colour of a texture pixel whose colour tile could not be read.
inline constexpr uint8_t kMissingTileGrey = 128;

// Builds the landscape's colour textures from the colour tiles of the loaded area, one texture at a
// time (a 2 × 2 or 3 × 3 split of the tile block), and records in each mesh block's bounds record
// which texture covers it. On request the colour gives way to the day-light or slope analysis.
class ColorMap {
 public:
  explicit ColorMap(HeightMap& heightMap);

  // Day-light analysis: one sun calculator per worker (see dayLightFromIllumination).
  void setDayLightFactory(DayLightSamplerFactory factory) { dayLightFactory_ = std::move(factory); }
  // Threads sharing the day-light analysis.
  void setDayLightWorkers(int workers) { dayLightWorkers_ = workers; }

  // Texture k; for k = 0 the tile names are listed first.
  void computeColorMap(int k, const ColorSwitches& switches);
  // Builds texture k into cpixels (widthC × heightC, 4 bytes a pixel) and sets the texture index of
  // the blocks it covers.
  void getColorMapImageWithTextureIndex(int k, const ColorSwitches& switches);

  std::vector<std::string> imgNameArray;
  // The texture image of the last call; the loading pipeline moves it to the renderer.
  std::vector<uint8_t> cpixels;
  int widthC = 0, heightC = 0;
  int cbytesPerRow = 0, cbytesPerPixels = 4;
  // Size of one colour tile (three colour pixels per height pixel).
  int tileWidthC = 0, tileHeightC = 0;

 private:
  void report(const std::string& stage, float percent);
  // Colour tiles are three times the height tile's size; one of another size is refused.
  void setTileSize();
  // Decodes the rectangle's tiles into dataCImageArray (two threads) and marks their blocks.
  void decodeRectangle(int k, const TextureRect& rect);
  // Fills cpixels from the decoded tiles, as colour or as the grey analysis base (two threads).
  void copyTiles(const TextureRect& rect, bool grey);

  HeightMap& map_;
  DayLightSamplerFactory dayLightFactory_;
  int dayLightWorkers_ = 2;
};

}  // namespace terrain
