#pragma once
// Small generated terrain for tests: height tiles of a known height function written as PNG
// into a temporary resource folder, plus the "0" tiles, and a Manager on temporary folders.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/Paths.h"
#include "settings/Manager.h"
#include "terrain/TileGrid.h"

namespace testsupport {

namespace fs = std::filesystem;

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "panorama-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    path_ = made ? fs::path(made) : fs::temp_directory_path() / "panorama-test";
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline fs::path repositoryResources() { return fs::path(PANORAMA_TEST_SOURCE_DIR) / "resources"; }

// Metres at a position of the whole tile grid (pixel x east, y south from 47.85° N 5.9° E).
using HeightFunction = std::function<double(double gridX, double gridY)>;

// Writes the height tile of (column, row) sampled from `metres`, at the usual tile size, as
// "<k>h.png"; the "0" tile is written with a constant height.
inline void writeHeightTile(const fs::path& folder, int column, int row, const HeightFunction& metres,
                            int tileWidth = terrain::kTileWidth, int tileHeight = terrain::kTileHeight) {
  std::vector<uint8_t> rgb(static_cast<size_t>(tileWidth) * tileHeight * 3, 0);
  for (int y = 0; y < tileHeight; ++y) {
    for (int x = 0; x < tileWidth; ++x) {
      double gx = (column - 1) * tileWidth + x;
      double gy = (terrain::kRows - row) * tileHeight + y;
      double m = std::clamp(metres(gx, gy), 0.0, 5000.0);
      auto v = static_cast<unsigned>(std::lround(m / 5000.0 * 65535.0));
      uint8_t* p = &rgb[(static_cast<size_t>(y) * tileWidth + x) * 3];
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v & 0xFF);
    }
  }
  std::string name = std::to_string(column + (row - 1) * terrain::kColumns) + "h.png";
  fs::create_directories(folder);  // the writer never makes folders
  platform::writePng(folder / name, rgb.data(), tileWidth, tileHeight, 3);
}

inline void writeZeroTile(const fs::path& folder, double metres = 0, int tileWidth = terrain::kTileWidth,
                          int tileHeight = terrain::kTileHeight) {
  std::vector<uint8_t> rgb(static_cast<size_t>(tileWidth) * tileHeight * 3, 0);
  auto v = static_cast<unsigned>(std::lround(metres / 5000.0 * 65535.0));
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i + 1] = static_cast<uint8_t>(v >> 8);
    rgb[i + 2] = static_cast<uint8_t>(v & 0xFF);
  }
  fs::create_directories(folder);
  platform::writePng(folder / "0h.png", rgb.data(), tileWidth, tileHeight, 3);
}

// Height tiles of the (2n+1)² block around the tile of (latitude, longitude) — only those inside
// the grid — and the "0" tile; then the resource search path is the folder plus the repository's
// resources. Returns the tile of the position.
inline terrain::TileIndex writeTerrainAround(const fs::path& folder, float latitude, float longitude, int tileCount,
                                             const HeightFunction& metres) {
  auto centre = terrain::lookForIndex(latitude, longitude);
  for (auto [x, y] : terrain::neighbourTiles(centre, tileCount))
    if (x > 0) writeHeightTile(folder, x, y, metres);
  writeZeroTile(folder);
  platform::Resources::setSearchPath({folder, repositoryResources()});
  return centre;
}

// A Manager on temporary documents and caches folders, installed as the shared instance.
inline settings::Manager& installTestManager(const fs::path& root, int tileCount = 9,
                                             std::optional<platform::Instant> now = std::nullopt) {
  settings::ManagerEnvironment env;
  env.documents = root / "documents";
  env.caches = root / "caches";
  env.bundleVersion = "test";
  env.device.cores = 2;
  env.device.memoryBytes = 8ull << 30;
  env.now = now;
  settings::Manager::setSharedInstance(std::make_unique<settings::Manager>(env));
  auto& m = settings::Manager::sharedInstance();
  m.neighboorsImagesNumber = m.originalNeighboorsImagesNumber = tileCount;
  m.setVisibilityDistance();
  m.setFOVAndUpdateMotion();
  return m;
}

}  // namespace testsupport
