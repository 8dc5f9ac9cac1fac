#pragma once
#include <string>
#include <utility>
#include <vector>

namespace terrain {

// The fixed grid of terrain tiles: 44 columns × 28 rows over 5.9°–10.5° E and 45.8°–47.85° N,
// linear in degrees, each tile 215 × 216 pixels; tile number k = x + (y − 1) × 44.
// The covered rectangle's edges in degrees, and the same in single precision (the grid's own
// arithmetic).
inline constexpr double kWestEdge = 5.9;
inline constexpr double kEastEdge = 10.5;
inline constexpr double kSouthEdge = 45.8;
inline constexpr double kNorthEdge = 47.85;
inline constexpr float kMinLongitude = static_cast<float>(kWestEdge);
inline constexpr float kMaxLongitude = static_cast<float>(kEastEdge);
inline constexpr float kMinLatitude = static_cast<float>(kSouthEdge);
inline constexpr float kMaxLatitude = static_cast<float>(kNorthEdge);
inline constexpr float kMapWidth = 4.6f;    // degrees of longitude
inline constexpr float kMapHeight = 2.05f;  // degrees of latitude
// The covered rectangle as messages state it.
inline constexpr const char* kCoveredAreaText = "latitude 45.8 to 47.85, longitude 5.9 to 10.5";
inline constexpr int kColumns = 44;
inline constexpr int kRows = 28;
inline constexpr int kTileWidth = 215;
inline constexpr int kTileHeight = 216;
inline constexpr float kHeightScale = 5000.0f;  // metres of a normalised height of 1
// The whole grid in pixels, and its pixels per degree (equal steps of longitude and latitude).
inline constexpr int kGridWidthPixels = kColumns * kTileWidth;  // 9460
inline constexpr int kGridHeightPixels = kRows * kTileHeight;   // 6048
inline constexpr double kPixelsPerDegreeLongitude = kGridWidthPixels / 4.6;
inline constexpr double kPixelsPerDegreeLatitude = kGridHeightPixels / 2.05;

// Tile column and row (1-based; 0 outside to the west or south) of a position, counting the
// column and row boundaries in single precision; a point on a boundary belongs to the tile east
// or north of it.
struct TileIndex {
  int x = 0;
  int y = 0;
  int number() const { return x + (y - 1) * kColumns; }
};
TileIndex lookForIndex(float latitude, float longitude);

// Tiles of the √N × √N block around (x, y), outer loop over columns west to east, inner loop over
// rows south to north; tiles outside the grid are (−1, −1).
std::vector<std::pair<int, int>> neighbourTiles(TileIndex centre, int tileCount);

// Every tile of the grid (column, row), rows south to north within columns west to east.
std::vector<std::pair<int, int>> allTiles();

// True inside the covered rectangle, its edges included.
bool isInsideCoveredArea(double latitude, double longitude);

// Tile number of a position (x + (y − 1) × 44), as the place catalogues store it.
int tileNumberAt(float latitude, float longitude);

// "%dh" + extension for a tile (column, row); "0h" for a missing tile. kind is "h", "n", "c", "wc".
std::string tileImageBaseName(std::pair<int, int> tile, const std::string& kind);

}  // namespace terrain
