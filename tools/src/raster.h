// Elevation sources resampled onto the height grid (one sample per height pixel).
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "grid.h"

namespace pd {

struct Field {
  int w = 0, h = 0;
  std::vector<float> v;
  Field() = default;
  Field(int w_, int h_, float fill = 0) : w(w_), h(h_), v(static_cast<size_t>(w_) * h_, fill) {}
  float& at(int x, int y) { return v[static_cast<size_t>(y) * w + x]; }
  float at(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }
  float clampAt(int x, int y) const {
    x = x < 0 ? 0 : (x >= w ? w - 1 : x);
    y = y < 0 ? 0 : (y >= h ? h - 1 : y);
    return at(x, y);
  }
  // Same formula as the viewer's height interpolation.
  double bilinear(double x, double y) const {
    int c0 = static_cast<int>(std::floor(x)), r0 = static_cast<int>(std::floor(y));
    c0 = c0 < 0 ? 0 : (c0 > w - 1 ? w - 1 : c0);
    r0 = r0 < 0 ? 0 : (r0 > h - 1 ? h - 1 : r0);
    int c1 = c0 + 1 > w - 1 ? w - 1 : c0 + 1, r1 = r0 + 1 > h - 1 ? h - 1 : r0 + 1;
    double fx = x - c0, fy = y - r0;
    double h00 = at(c0, r0), h01 = at(c1, r0), h10 = at(c0, r1), h11 = at(c1, r1);
    return h00 + (h01 - h00) * fx + (h10 - h00) * fy + (h00 - h01 - h10 + h11) * fx * fy;
  }
};

struct Layer {
  std::string name;  // for messages and the report
  std::string path;
  double resolution = 0;  // metres per source cell
  bool real = false;      // measured data kept as it is (only resampled)
  bool imported = false;  // the user's own file (--dem): laid over every other source
  Field height;           // NaN where the source has no data
};

// Plausible heights on Earth, in metres: sources holding others are broken or misread.
constexpr double kLowestHeight = -500, kHighestHeight = 9000;

// Resamples any raster GDAL reads (in any projection) onto the grid with cubic resampling;
// R raster grids (.grd) are read and checked by rraster.h. `scale`/`offset` turn stored values
// into metres; values below `minValid` or above kHighestHeight are no data. Throws a FileError
// when the file cannot be read; returns false (and a message) when it holds no height inside the grid.
bool loadRasterLayer(const std::string& path, Layer& out, std::string& error, int threads, double scale = 1.0,
                     double offset = 0.0, double minValid = kLowestHeight);

// The same for tiles of one model laid side by side (Copernicus windows): resampled once as one
// mosaic, so that the tiles join without seams. Throws a FileError naming a tile that cannot be read.
bool loadMosaicLayer(const std::vector<std::string>& paths, Layer& out, std::string& error, int threads);

// The coarse worldwide relief tiles (level 3: 16 x 8 tiles of 675 pixels, 2 arc minutes):
// returns grey values 0..255 resampled to the grid, with the tile's geographic frame. Returns
// false (and a message) when none of the tiles is there; throws a FileError for a tile that is
// there but does not decode as a 675 x 675 picture.
bool loadReliefTiles(const std::string& levelDir, Layer& out, std::string& error, int threads);
// The tiles of `levelDir` that cover the grid, in the order they are read.
std::vector<std::string> reliefTilePaths(const std::string& levelDir);
constexpr int kReliefTilePixels = 675;

// Distance in pixels from each sample to the nearest sample without data (NaN), capped.
Field distanceToNoData(const Field& f, float cap);

}  // namespace pd
