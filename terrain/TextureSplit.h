#pragma once
#include <string>
#include <utility>
#include <vector>

namespace terrain {

// The tiles one colour texture covers, in tiles of the loaded block (rows from the north, columns
// from the west).
struct TextureRect {
  int firstColumn = 0, columns = 0;
  int firstRow = 0, rows = 0;
  bool containsTile(int column, int row) const {
    return column >= firstColumn && column < firstColumn + columns && row >= firstRow && row < firstRow + rows;
  }
};

// Texture k of a 2 × 2 split (texCount 4) or a 3 × 3 split (any other count) of a side × side
// block of tiles.
TextureRect textureRect(int k, int texCount, int side);

// Names of the colour tiles ("%dc" / "%dwc", "0c" / "0wc" outside the grid) in the raster order of
// the mesh blocks: entry r × side + c is the tile in row r from the north and column c from the
// west. The tile list runs west to east in its outer order and south to north in its inner order.
std::vector<std::string> colorTileNames(const std::vector<std::pair<int, int>>& neighboors, bool isSummer);

}  // namespace terrain
