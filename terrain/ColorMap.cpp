#include "terrain/ColorMap.h"

#include <algorithm>
#include <new>
#include <thread>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "settings/Manager.h"
#include "terrain/ColorShading.h"

namespace terrain {

ColorSwitches ColorSwitches::from(const settings::Manager& m) { return {m.fastMode, m.showDayLight, m.showSlope}; }

ColorMap::ColorMap(HeightMap& heightMap) : map_(heightMap) {}

void ColorMap::report(const std::string& stage, float percent) {
  if (auto* delegate = map_.delegate()) delegate->heightMapLoadingStatus(stage, percent);
}

void ColorMap::computeColorMap(int k, const ColorSwitches& switches) {
  if (k == 0 || imgNameArray.empty()) imgNameArray = colorTileNames(map_.neighboors, map_.isSummer);
  getColorMapImageWithTextureIndex(k, switches);
}

void ColorMap::setTileSize() {
  tileWidthC = static_cast<int>(map_.width0) * 3;
  tileHeightC = static_cast<int>(map_.height0) * 3;
}

void ColorMap::decodeRectangle(int k, const TextureRect& rect) {
  const int side = map_.side;
  const int n = static_cast<int>(imgNameArray.size());
  std::vector<int> blocks;  // the rectangle's blocks in raster order
  for (int b = 0; b < n; ++b)
    if (rect.containsTile(b % side, b / side)) blocks.push_back(b);
  map_.dataCImageArray.assign(blocks.size(), nullptr);
  std::vector<std::string> errors(blocks.size());
  const auto tileSize = platform::ImageSizeLimit::exactly(tileWidthC, tileHeightC);

  auto work = [&](size_t begin, size_t end) {
    for (size_t t = begin; t < end; ++t) {
      const int b = blocks[t];
      if (static_cast<size_t>(b) < map_.meshFrustumArray.size()) map_.meshFrustumArray[b].textureIndex = k;
      auto path = platform::Resources::find(imgNameArray[b]);
      if (!path) continue;
      try {
        if (auto image = platform::decodeImageFile(*path, platform::PixelFormat::RGBA, tileSize, &errors[t]))
          map_.dataCImageArray[t] = std::make_shared<platform::Image>(std::move(*image));
      } catch (const std::bad_alloc&) {
        errors[t] = "not enough memory to decode it";
      }
    }
  };
  // The first task takes the blocks of the first half of the block list, the second the rest.
  const size_t split = static_cast<size_t>(std::lower_bound(blocks.begin(), blocks.end(), n / 2) - blocks.begin());
  std::thread second(work, split, blocks.size());
  work(0, split);
  second.join();
  for (size_t t = 0; t < blocks.size(); ++t) {
    if (map_.dataCImageArray[t]) continue;
    if (errors[t].empty())
      platform::warn("colour tile %s missing: drawn grey", imgNameArray[blocks[t]].c_str());
    else
      platform::warn("colour tile %s %s: drawn grey", imgNameArray[blocks[t]].c_str(), errors[t].c_str());
  }
}

void ColorMap::copyTiles(const TextureRect& rect, bool grey) {
  const auto& tiles = map_.dataCImageArray;
  const int bpp = cbytesPerPixels;
  auto work = [&](int rowBegin, int rowEnd) {
    for (int i = rowBegin; i < rowEnd; ++i) {
      const int tileRow = i / tileHeightC, y = i % tileHeightC;
      uint8_t* out = cpixels.data() + static_cast<size_t>(i) * cbytesPerRow;
      for (int j = 0; j < widthC; ++j, out += bpp) {
        const size_t t = static_cast<size_t>(tileRow) * rect.columns + j / tileWidthC;
        const int x = j % tileWidthC;
        const platform::Image* tile = t < tiles.size() ? tiles[t].get() : nullptr;
        uint8_t source[4] = {kMissingTileGrey, kMissingTileGrey, kMissingTileGrey, 255};
        if (tile && x < tile->width && y < tile->height && tile->bytesPerPixel >= 3) {
          const uint8_t* p = tile->pixel(x, y);
          std::copy(p, p + std::min(tile->bytesPerPixel, 4), source);
        }
        if (grey) {
          const uint8_t g = analysisGrey(source[0], source[1], source[2]);
          source[0] = source[1] = source[2] = g;
          source[3] = 255;
        }
        std::copy(source, source + std::min(bpp, 4), out);
      }
    }
  };
  std::thread second(work, heightC / 2, heightC);
  work(0, heightC / 2);
  second.join();
}

void ColorMap::getColorMapImageWithTextureIndex(int k, const ColorSwitches& switches) {
  const int texCount = map_.texCount;
  float fraction = -2;
  if (k == 0)
    fraction = 0.2f;
  else if (texCount == 4 && k == 3)
    fraction = 0.4f;
  else if (texCount != 4 && k == 4)
    fraction = 0.3f;
  else if (texCount != 4 && k == 8)
    fraction = 0.4f;
  if (fraction > -2) report("Build colors", fraction);

  if (imgNameArray.empty()) imgNameArray = colorTileNames(map_.neighboors, map_.isSummer);
  setTileSize();
  const TextureRect rect = textureRect(k, texCount, map_.side);
  widthC = rect.columns * tileWidthC;
  heightC = rect.rows * tileHeightC;
  cbytesPerPixels = 4;
  cbytesPerRow = widthC * cbytesPerPixels;
  cpixels.assign(static_cast<size_t>(heightC) * cbytesPerRow, 0);

  if (switches.fastMode) {
    for (auto& bounds : map_.meshFrustumArray) bounds.textureIndex = k;
    std::fill(cpixels.begin(), cpixels.end(), uint8_t{255});
    return;
  }

  decodeRectangle(k, rect);
  const bool analysis = switches.showDayLight || switches.showSlope;
  copyTiles(rect, analysis);
  map_.dataCImageArray.clear();

  const TextureImageView image{cpixels.data(), widthC, heightC, cbytesPerPixels};
  if (switches.showDayLight) {
    report("Computing illumination - please be patient", -1);
    applyDayLightShading(map_, rect, image, dayLightFactory_, dayLightWorkers_);
  }
  if (switches.showSlope) {
    report("Computing slope - please be patient", -1);
    applySlopeShading(map_, rect, image);
  }
}

}  // namespace terrain
