// A tile of a tiled origin read over HTTP range requests (GDAL's /vsicurl/ on a cloud-optimised
// GeoTIFF): the tile is checked against the shape its source promises, then only the part over
// the covered area is read, from the coarsest of its overviews that is still as fine as the
// builder samples it, and written to a local GeoTIFF of that part alone.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "source_list.h"

namespace pd {

// The part of a tile to read: level 0 is full resolution, 1 … its overviews.
struct WindowPlan {
  bool touches = false;  // false: the tile lies outside the covered area
  int level = 0;
  int x0 = 0, y0 = 0, width = 0, height = 0;  // in the level's pixels
  double cellDegrees = 0;                     // the level's pixel size
  std::int64_t bytes = 0;                     // compressed bytes of the blocks it covers
};

// The degrees a raster of `shape` must resolve: one height pixel of the grid, or one colour pixel.
double neededDegrees(const RasterShape& shape);

// The plan for a tile of `shape` whose levels have these widths (full resolution first), given the
// tile's south-west corner. Pure: the arithmetic of WindowReader::plan.
WindowPlan planWindow(const RasterShape& shape, int south, int west, const std::vector<int>& levelWidths);

class WindowReader {
 public:
  WindowReader();
  ~WindowReader();
  WindowReader(const WindowReader&) = delete;
  WindowReader& operator=(const WindowReader&) = delete;

  // Opens the tile at `url` (http or https) and checks its size, georeference and data type
  // against `shape`; false and `error` when it cannot be opened or is not what the source promises.
  bool open(const std::string& url, const RasterShape& shape, int south, int west, std::string& error);
  const WindowPlan& plan() const { return plan_; }
  // Reads the planned part and writes it to `file` (a GeoTIFF), checking every value against the
  // shape; `progress` receives the compressed bytes of each strip of blocks read. False and
  // `error` on any failure (nothing is left at `file` then).
  bool extract(const std::string& file, const std::function<void(std::int64_t)>& progress, std::string& error);

 private:
  struct Remote;
  std::unique_ptr<Remote> remote_;
  RasterShape shape_;
  WindowPlan plan_;
  std::string url_;
  int south_ = 0, west_ = 0;
};

// Empty when a local copy of a window (a cached file without a recorded hash) opens as a
// geographic raster of the source's type and every value is one the source has; else why not.
std::string localWindowFault(const std::string& path, const RasterShape& shape);

// GDAL's network settings for these reads (no directory listings, retries); once per process.
void configureRemoteReads();

}  // namespace pd
