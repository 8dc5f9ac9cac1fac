#include "landcover_classes.h"

#include <cpl_error.h>
#include <gdal.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "file_error.h"
#include "grid.h"

namespace pd {

namespace {

struct Dataset {
  GDALDatasetH handle = nullptr;
  explicit Dataset(const std::string& path) {
    const char* drivers[] = {"GTiff", nullptr};
    handle = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  }
  ~Dataset() {
    if (handle) GDALClose(handle);
  }
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;
};

// The lattice's points that fall on one raster, by nearest pixel, written where it has a class.
void sampleOne(const std::string& path, const SampleLattice& l, std::vector<std::uint8_t>& out) {
  CPLPushErrorHandler(CPLQuietErrorHandler);
  Dataset ds(path);
  CPLPopErrorHandler();
  double gt[6];
  if (!ds.handle || GDALGetRasterCount(ds.handle) < 1 || GDALGetGeoTransform(ds.handle, gt) != CE_None || gt[1] <= 0 ||
      gt[5] >= 0)
    throw FileError(path, "is not a georeferenced land cover raster");
  const int width = GDALGetRasterXSize(ds.handle), height = GDALGetRasterYSize(ds.handle);
  GDALRasterBandH band = GDALGetRasterBand(ds.handle, 1);
  // Source column of each lattice column (−1 off the raster), and the span they need.
  std::vector<int> column(static_cast<size_t>(l.columns), -1);
  int first = width, last = -1;
  for (int i = 0; i < l.columns; ++i) {
    const double px = std::floor((l.lon0 + i * l.dLon - gt[0]) / gt[1]);
    if (px < 0 || px >= width) continue;
    column[static_cast<size_t>(i)] = static_cast<int>(px);
    first = std::min(first, static_cast<int>(px));
    last = std::max(last, static_cast<int>(px));
  }
  if (last < first) return;
  std::vector<std::uint8_t> row(static_cast<size_t>(last - first + 1));
  for (int j = 0; j < l.rows; ++j) {
    const double py = std::floor((gt[3] - (l.lat0 - j * l.dLat)) / -gt[5]);
    if (py < 0 || py >= height) continue;
    if (GDALRasterIO(band, GF_Read, first, static_cast<int>(py), last - first + 1, 1, row.data(), last - first + 1, 1,
                     GDT_Byte, 0, 0) != CE_None)
      throw FileError(path, "cannot be read at row " + std::to_string(static_cast<int>(py) + 1));
    std::uint8_t* dest = out.data() + static_cast<size_t>(j) * l.columns;
    for (int i = 0; i < l.columns; ++i) {
      const int c = column[static_cast<size_t>(i)];
      if (c >= 0 && row[static_cast<size_t>(c - first)] != landclass::kNone)
        dest[i] = row[static_cast<size_t>(c - first)];
    }
  }
}

}  // namespace

SampleLattice colourTileLattice(int tx, int ty) {
  SampleLattice l;
  l.columns = kColourW;
  l.rows = kColourH;
  l.dLon = 1.0 / (kPxPerDegLon * kColourScale);
  l.dLat = 1.0 / (kPxPerDegLat * kColourScale);
  l.lon0 = gridLon(tileLeft(tx));
  l.lat0 = gridLat(tileTop(ty));
  return l;
}

std::vector<std::uint8_t> LandCoverClasses::sample(const SampleLattice& lattice) const {
  std::vector<std::uint8_t> out(static_cast<size_t>(lattice.columns) * lattice.rows, landclass::kNone);
  for (const auto& f : files_) sampleOne(f, lattice, out);
  return out;
}

}  // namespace pd
