#include "terrain/TileGrid.h"

#include <cmath>

namespace terrain {

TileIndex lookForIndex(float latitude, float longitude) {
  TileIndex index;
  for (int i = 0; i < kColumns; ++i) {
    float boundary = 5.9f + static_cast<float>(i) * 0.10454545f;
    if (boundary > longitude) break;
    index.x = i + 1;
  }
  for (int j = 0; j < kRows; ++j) {
    float boundary = 45.8f + static_cast<float>(j) * (2.05f / 28.0f);
    if (boundary > latitude) break;
    index.y = j + 1;
  }
  return index;
}

std::vector<std::pair<int, int>> neighbourTiles(TileIndex centre, int tileCount) {
  int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(tileCount))));
  int n = side / 2;
  std::vector<std::pair<int, int>> tiles(static_cast<size_t>(tileCount), {-1, -1});
  for (int dx = -n; dx <= n; ++dx) {
    for (int dy = -n; dy <= n; ++dy) {
      int k = (dx + n) * (2 * n + 1) + (dy + n);
      if (k < 0 || k >= tileCount) continue;
      int x = centre.x + dx, y = centre.y + dy;
      tiles[static_cast<size_t>(k)] =
          (x < 1 || x > kColumns || y < 1 || y > kRows) ? std::pair{-1, -1} : std::pair{x, y};
    }
  }
  return tiles;
}

std::vector<std::pair<int, int>> allTiles() {
  std::vector<std::pair<int, int>> tiles;
  for (int x = 1; x <= kColumns; ++x)
    for (int y = 1; y <= kRows; ++y) tiles.emplace_back(x, y);
  return tiles;
}

bool isInsideCoveredArea(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= kSouthEdge && latitude <= kNorthEdge &&
         longitude >= kWestEdge && longitude <= kEastEdge;
}

int tileNumberAt(float latitude, float longitude) { return lookForIndex(latitude, longitude).number(); }

std::string tileImageBaseName(std::pair<int, int> tile, const std::string& kind) {
  if (tile.first < 0 || tile.second < 0) return "0" + kind;
  return std::to_string(tile.first + tile.second * kColumns - kColumns) + kind;
}

}  // namespace terrain
