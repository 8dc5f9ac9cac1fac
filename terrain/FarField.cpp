#include "terrain/FarField.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "settings/Manager.h"
#include "terrain/HeightMap.h"
#include "terrain/TileGrid.h"

namespace terrain {

namespace {

constexpr char kMagic[4] = {'P', 'F', 'F', '1'};
// Where no colour tile can be read: the plain meadow of the tile outside the grid.
constexpr uint8_t kMeadow[3] = {118, 138, 96};

struct Tile {
  int column, row;  // 1-based, row 1 in the south
  int left() const { return (column - 1) * kTileWidth; }
  int top() const { return (kRows - row) * kTileHeight; }
};

// The heights of one tile's samples: from the loaded block when it holds the tile, else from the
// tile's image. True when the tile's image was read.
bool fillHeights(FarFieldData& far, const HeightMap& block, const Tile& tile) {
  FarFieldHeights& h = far.heights;
  const int step = h.step();
  const int left = tile.left(), top = tile.top();
  const int blockLeft = static_cast<int>(block.xOffset), blockTop = static_cast<int>(block.yOffset);
  const bool inBlock = left >= blockLeft && top >= blockTop &&
                       left + kTileWidth <= blockLeft + static_cast<int>(block.width) &&
                       top + kTileHeight <= blockTop + static_cast<int>(block.height) && !block.hpixels.empty();
  std::optional<platform::Image> image;
  if (!inBlock) {
    if (auto path = platform::Resources::find(HeightMap::tileFileName({tile.column, tile.row}, "h")))
      image = platform::decodeImageFile(*path, platform::PixelFormat::RGBA);
  }
  // Samples whose pixel (the grid's last one for the samples past its edge) lies in the tile.
  for (int r = (top + step - 1) / step; r < h.rows(); ++r) {
    const int y = std::min(r * step, kGridHeightPixels - 1);
    if (y >= top + kTileHeight) break;
    if (y < top) continue;
    for (int c = (left + step - 1) / step; c < h.columns(); ++c) {
      const int x = std::min(c * step, kGridWidthPixels - 1);
      if (x >= left + kTileWidth) break;
      if (x < left) continue;
      float metres = 0;
      if (inBlock) {
        metres = block.h(static_cast<unsigned>(x - blockLeft), static_cast<unsigned>(y - blockTop)) * kHeightScale;
      } else if (image && x - left < image->width && y - top < image->height) {
        const uint8_t* p = image->pixel(x - left, y - top);
        metres = static_cast<float>((p[1] * 256 + p[2]) / 65535.0 * kHeightScale);
      }
      h.sample(c, r) = metres;
    }
  }
  return image.has_value();
}

// The tile's colours at an eighth of the colour tile.
void fillColour(FarFieldData& far, const Tile& tile, bool summer) {
  const int n = kFarFieldTexelsPerTile;
  std::optional<platform::Image> image;
  if (auto path = platform::Resources::find(HeightMap::tileFileName({tile.column, tile.row}, summer ? "c" : "wc")))
    image = platform::decodeImageFileForSide(*path, n);
  const int x0 = (tile.column - 1) * n, y0 = (kRows - tile.row) * n;
  for (int v = 0; v < n; ++v)
    for (int u = 0; u < n; ++u) {
      uint8_t* out = &far.colour[(static_cast<size_t>(y0 + v) * far.colourWidth + x0 + u) * 3];
      if (image && image->width > 0 && image->height > 0) {
        const uint8_t* p = image->pixel(std::min(u * image->width / n, image->width - 1),
                                        std::min(v * image->height / n, image->height - 1));
        std::copy(p, p + 3, out);
      } else {
        std::copy(kMeadow, kMeadow + 3, out);
      }
    }
}

std::filesystem::path cacheFile(const std::filesystem::path& folder, const std::string& stamp, bool summer) {
  return folder / ("farfield-" + stamp + (summer ? "-summer" : "-winter") + ".bin");
}

std::shared_ptr<FarFieldData> readCache(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  char magic[4];
  int32_t header[5];
  if (!in.read(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 ||
      !in.read(reinterpret_cast<char*>(header), sizeof header))
    return nullptr;
  const auto [step, columns, rows, width, height] = header;
  if (step != kFarFieldStep || columns <= 1 || rows <= 1 || columns > 100000 || rows > 100000 || width <= 0 ||
      height <= 0 || width > 100000 || height > 100000)
    return nullptr;
  auto far = std::make_shared<FarFieldData>();
  far->heights = FarFieldHeights(step, columns, rows);
  far->colourWidth = width;
  far->colourHeight = height;
  far->colour.resize(static_cast<size_t>(width) * height * 3);
  // Straight into the samples, row by row (a row's samples follow each other).
  const auto rowBytes = static_cast<std::streamsize>(static_cast<size_t>(columns) * sizeof(float));
  for (int r = 0; r < rows; ++r)
    if (!in.read(reinterpret_cast<char*>(&far->heights.sample(0, r)), rowBytes)) return nullptr;
  if (!in.read(reinterpret_cast<char*>(far->colour.data()), static_cast<std::streamsize>(far->colour.size())))
    return nullptr;
  return far;
}

void writeCache(const std::filesystem::path& file, const FarFieldData& far) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    const FarFieldHeights& h = far.heights;
    const int32_t header[5] = {h.step(), h.columns(), h.rows(), far.colourWidth, far.colourHeight};
    out.write(kMagic, 4);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int r = 0; r < h.rows(); ++r)
      for (int c = 0; c < h.columns(); ++c) {
        const float v = h.sample(c, r);
        out.write(reinterpret_cast<const char*>(&v), sizeof v);
      }
    out.write(reinterpret_cast<const char*>(far.colour.data()), static_cast<std::streamsize>(far.colour.size()));
    if (!out) {
      platform::warn("far field cache %s could not be written", file.c_str());
      out.close();
      std::filesystem::remove(part, error);
      return;
    }
  }
  std::filesystem::rename(part, file, error);
  if (error) std::filesystem::remove(part, error);
}

}  // namespace

std::shared_ptr<FarFieldData> makeFarField(const HeightMap& block, bool summer) {
  auto far = std::make_shared<FarFieldData>();
  far->heights =
      FarFieldHeights(kFarFieldStep, kGridWidthPixels / kFarFieldStep + 1, kGridHeightPixels / kFarFieldStep + 1);
  far->colourWidth = kColumns * kFarFieldTexelsPerTile;
  far->colourHeight = kRows * kFarFieldTexelsPerTile;
  far->colour.assign(static_cast<size_t>(far->colourWidth) * far->colourHeight * 3, 0);
  std::vector<Tile> tiles;
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) tiles.push_back({column, row});
  // Two threads, each a half of the tiles; they write apart.
  int found[2] = {0, 0};
  auto work = [&](size_t begin, size_t end, int& count) {
    for (size_t i = begin; i < end; ++i) {
      if (fillHeights(*far, block, tiles[i])) ++count;
      fillColour(*far, tiles[i], summer);
    }
  };
  std::thread second(work, tiles.size() / 2, tiles.size(), std::ref(found[1]));
  work(0, tiles.size() / 2, found[0]);
  second.join();
  // Without a single tile beyond the loaded block there is nothing further to see.
  if (found[0] + found[1] == 0) {
    platform::log("no terrain tiles beyond the loaded block: no far field");
    return nullptr;
  }
  return far;
}

std::shared_ptr<FarFieldData> loadFarField(const HeightMap& block, bool summer, const std::string& stamp,
                                           const std::filesystem::path& cacheFolder) {
  if (!stamp.empty() && !cacheFolder.empty()) {
    if (auto cached = readCache(cacheFile(cacheFolder, stamp, summer))) return cached;
  }
  auto far = makeFarField(block, summer);
  if (far && !stamp.empty() && !cacheFolder.empty()) writeCache(cacheFile(cacheFolder, stamp, summer), *far);
  return far;
}

PreparedFarField prepareFarField(const HeightMap& block, bool summer, const std::string& stamp,
                                 const std::filesystem::path& cacheFolder, bool withMesh) {
  PreparedFarField prepared;
  const std::shared_ptr<FarFieldData> far = loadFarField(block, summer, stamp, cacheFolder);
  if (!far) return prepared;
  if (withMesh) {
    prepared.blocks = buildFarFieldMesh(far->heights, block);
    prepared.colour = std::move(far->colour);
    prepared.colourWidth = far->colourWidth;
    prepared.colourHeight = far->colourHeight;
  }
  prepared.heights = std::make_shared<const FarFieldHeights>(std::move(far->heights));
  return prepared;
}

std::string farFieldStamp() { return settings::dataSetStamp(); }

std::filesystem::path farFieldCacheFolder() { return platform::cachesDirectory() / "panorama"; }

bool attachFarField(HeightMap& block, bool summer) {
  PreparedFarField far = prepareFarField(block, summer, farFieldStamp(), farFieldCacheFolder(), false);
  if (far.heights) block.setFarField(std::move(far.heights));
  return block.farField() != nullptr;
}

}  // namespace terrain
