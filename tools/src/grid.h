// The terrain tile grid: 44 x 28 tiles of 215 x 216 pixels over 5.9-10.5 E, 45.8-47.85 N,
// linear in degrees, pixel origin at the north-west corner.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

namespace pd {

constexpr double kLonMin = 5.9, kLonMax = 10.5, kLatMin = 45.8, kLatMax = 47.85;
constexpr int kCols = 44, kRows = 28;
constexpr int kTileW = 215, kTileH = 216;
constexpr int kGridW = kCols * kTileW;  // 9460
constexpr int kGridH = kRows * kTileH;  // 6048
constexpr int kColourScale = 3;         // colour pixels per height pixel
constexpr int kColourW = kTileW * kColourScale, kColourH = kTileH * kColourScale;
constexpr double kPxPerDegLon = kGridW / (kLonMax - kLonMin);
constexpr double kPxPerDegLat = kGridH / (kLatMax - kLatMin);
constexpr double kMetresPerPixel = 37.7323;
constexpr double kHeightScale = 5000.0;  // metres for a normalised height of 1

inline double gridX(double lon) { return (lon - kLonMin) * kPxPerDegLon; }
inline double gridY(double lat) { return (kLatMax - lat) * kPxPerDegLat; }
inline double gridLon(double x) { return kLonMin + x / kPxPerDegLon; }
inline double gridLat(double y) { return kLatMax - y / kPxPerDegLat; }

// Column and row of the tile holding a point, counted exactly as the viewer counts the
// single-precision boundaries (a point on a boundary belongs to the tile east or north of it).
// 0 means west of / south of the grid.
inline int tileColumn(double lon) {
  int n = 0;
  for (int i = 0; i < kCols; ++i) {
    float b = 5.9f + static_cast<float>(i) * 0.10454545f;
    if (b <= static_cast<float>(lon))
      ++n;
    else
      break;
  }
  return n;
}
inline int tileRow(double lat) {
  int n = 0;
  for (int j = 0; j < kRows; ++j) {
    float b = 45.8f + static_cast<float>(j) * (2.05f / 28.0f);
    if (b <= static_cast<float>(lat))
      ++n;
    else
      break;
  }
  return n;
}
inline bool insideGrid(double lat, double lon) {
  return lat > kLatMin && lat < kLatMax && lon > kLonMin && lon < kLonMax;
}
// Tile number k = x + (y - 1) * 44 for a point inside the grid, 0 outside.
inline int tileNumber(double lat, double lon) {
  if (!insideGrid(lat, lon)) return 0;
  int x = tileColumn(lon), y = tileRow(lat);
  if (x < 1 || x > kCols || y < 1 || y > kRows) return 0;
  return x + (y - 1) * kCols;
}
// Pixel rectangle of tile (x, y) in the whole grid.
inline int tileLeft(int x) { return (x - 1) * kTileW; }
inline int tileTop(int y) { return (kRows - y) * kTileH; }

// A rectangle of grid pixels, [x0, x1) x [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = kGridW, y1 = kGridH;
  bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  // The box grown by `margin` pixels on every side, clipped to [0, w) x [0, h).
  PixelBox grown(int margin, int w = kGridW, int h = kGridH) const {
    PixelBox b;
    b.x0 = x0 - margin < 0 ? 0 : x0 - margin;
    b.y0 = y0 - margin < 0 ? 0 : y0 - margin;
    b.x1 = x1 + margin > w ? w : x1 + margin;
    b.y1 = y1 + margin > h ? h : y1 + margin;
    return b;
  }
};

inline std::uint16_t encodeHeight(double metres) {
  double v = std::round(metres / kHeightScale * 65535.0);
  if (!(v > 0)) v = 0;
  if (v > 65535) v = 65535;
  return static_cast<std::uint16_t>(v);
}
inline double decodeHeight(std::uint8_t g, std::uint8_t b) { return (g * 256.0 + b) / 65535.0 * kHeightScale; }

}  // namespace pd
