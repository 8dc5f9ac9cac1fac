// Measured land cover: the classes of the ESA WorldCover rasters (10 m) sampled at the points the
// colour tiles and the map are drawn at. Each call opens its own GDAL handles, so that workers can
// sample tiles at the same time. A point that no raster covers, or where it has no data, gets
// class 0, and the colouring synthesises that point as without measured land cover.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pd {

// The WorldCover classes.
namespace landclass {
constexpr std::uint8_t kNone = 0, kTreeCover = 10, kShrubland = 20, kGrassland = 30, kCropland = 40, kBuiltUp = 50,
                       kBareSparse = 60, kSnowIce = 70, kWater = 80, kWetland = 90, kMangroves = 95, kMossLichen = 100;
}  // namespace landclass

// A lattice of sample points: column i, row j at longitude lon0 + i·dLon, latitude lat0 − j·dLat.
struct SampleLattice {
  double lon0 = 0, lat0 = 0, dLon = 0, dLat = 0;
  int columns = 0, rows = 0;
};
// The lattice of the colour pixels of grid tile (tx, ty): colour pixel (x, y) lies at the grid
// position (tileLeft + x / 3, tileTop + y / 3).
SampleLattice colourTileLattice(int tx, int ty);

class LandCoverClasses {
 public:
  LandCoverClasses() = default;
  explicit LandCoverClasses(std::vector<std::string> files) : files_(std::move(files)) {}
  bool empty() const { return files_.empty(); }
  const std::vector<std::string>& files() const { return files_; }
  // Row-major classes of the lattice's points (nearest raster pixel); 0 where no raster has one.
  // Throws a FileError naming a raster that cannot be read.
  std::vector<std::uint8_t> sample(const SampleLattice& lattice) const;

 private:
  std::vector<std::string> files_;
};

}  // namespace pd
