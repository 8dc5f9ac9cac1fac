#include "terrain/TextureSplit.h"

#include <algorithm>
#include <cmath>

#include "terrain/HeightMap.h"

namespace terrain {

namespace {

// Start and length of part `part` (0, 1, 2) of a 3-way split of `side` tiles.
std::pair<int, int> third(int part, int side) {
  int t = (side + 2) / 3;
  int start = std::min(t * part, side);
  int length = part < 2 ? t : side - 2 * t;
  return {start, std::clamp(length, 0, side - start)};
}

// Start and length of half `part` (0: west/north, 1: east/south) of a 2-way split.
std::pair<int, int> half(int part, int side) {
  int h = side / 2;
  if (part == 0) return {0, std::min(h + 1, side)};
  return {std::min(h + 1, side), std::max(side - h - 1, 0)};
}

}  // namespace

TextureRect textureRect(int k, int texCount, int side) {
  TextureRect rect;
  if (side <= 0 || k < 0) return rect;
  std::pair<int, int> columns, rows;
  if (texCount == 4) {
    if (k > 3) return rect;
    columns = half(k % 2, side);
    rows = half(k / 2, side);
  } else {
    if (k > 8) return rect;
    columns = third(k % 3, side);
    rows = third(k / 3, side);
  }
  rect.firstColumn = columns.first;
  rect.columns = columns.second;
  rect.firstRow = rows.first;
  rect.rows = rows.second;
  return rect;
}

std::vector<std::string> colorTileNames(const std::vector<std::pair<int, int>>& neighboors, bool isSummer) {
  std::vector<std::string> list;
  list.reserve(neighboors.size());
  for (const auto& tile : neighboors) list.push_back(HeightMap::tileFileName(tile, isSummer ? "c" : "wc"));
  int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(list.size()))));
  std::vector<std::string> names(list.size());
  if (static_cast<size_t>(side) * side != list.size()) return list;  // not a square block: keep the list order
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) names[r * side + c] = list[c * side + (side - 1 - r)];
  return names;
}

}  // namespace terrain
