#include "raster.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>

#include "file_error.h"
#include "image_io.h"
#include "rraster.h"

namespace pd {

namespace {
std::once_flag gdalInit;
void initGdal() {
  std::call_once(gdalInit, [] {
    GDALAllRegister();
    CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");  // never write .aux.xml beside read-only sources
    CPLSetConfigOption("CPL_LOG", "/dev/null");
  });
}

std::string wgs84Wkt() {
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 4326);
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  std::string s = wkt ? wkt : "";
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  return s;
}

bool warpToGrid(GDALDatasetH src, Field& out, std::string& error, int threads) {
  GDALDriverH mem = GDALGetDriverByName("MEM");
  GDALDatasetH dst = GDALCreate(mem, "", kGridW, kGridH, 1, GDT_Float32, nullptr);
  // Pixel centres of the destination fall on the grid's samples.
  double gt[6] = {kLonMin - 0.5 / kPxPerDegLon, 1.0 / kPxPerDegLon, 0, kLatMax + 0.5 / kPxPerDegLat, 0,
                  -1.0 / kPxPerDegLat};
  GDALSetGeoTransform(dst, gt);
  std::string wkt = wgs84Wkt();
  GDALSetProjection(dst, wkt.c_str());
  GDALRasterBandH band = GDALGetRasterBand(dst, 1);
  double nan = std::numeric_limits<double>::quiet_NaN();
  GDALSetRasterNoDataValue(band, nan);
  GDALFillRaster(band, nan, 0);

  std::vector<std::string> args = {
      "-r", "cubic", "-dstnodata", "nan", "-wo", "NUM_THREADS=" + std::to_string(std::max(1, threads)), "-q"};
  const char* proj = GDALGetProjectionRef(src);
  if (!proj || !*proj) {
    args.push_back("-s_srs");
    args.push_back("EPSG:4326");
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GDALWarpAppOptions* opt = GDALWarpAppOptionsNew(argv.data(), nullptr);
  int usageError = 0;
  GDALDatasetH res = GDALWarp(nullptr, dst, 1, &src, opt, &usageError);
  GDALWarpAppOptionsFree(opt);
  if (!res) {
    error = CPLGetLastErrorMsg();
    GDALClose(dst);
    return false;
  }
  out = Field(kGridW, kGridH);
  CPLErr e = GDALRasterIO(band, GF_Read, 0, 0, kGridW, kGridH, out.v.data(), kGridW, kGridH, GDT_Float32, 0, 0);
  GDALClose(dst);
  if (e != CE_None) {
    error = "cannot read the resampled raster";
    return false;
  }
  return true;
}

double cellMetres(GDALDatasetH ds) {
  double gt[6];
  if (GDALGetGeoTransform(ds, gt) != CE_None) return 0;
  const char* proj = GDALGetProjectionRef(ds);
  bool geographic = true;
  if (proj && *proj) {
    OGRSpatialReferenceH srs = OSRNewSpatialReference(proj);
    geographic = OSRIsGeographic(srs);
    OSRDestroySpatialReference(srs);
  }
  return geographic ? std::fabs(gt[5]) * 111320.0 : std::fabs(gt[1]);
}
}  // namespace

namespace {
// An R raster grid (checked whole by readRRaster) as an in-memory GDAL dataset.
GDALDatasetH openRRaster(const std::string& path) {
  RRaster r = readRRaster(path);
  GDALDatasetH ds = GDALCreate(GDALGetDriverByName("MEM"), "", r.cols, r.rows, 1, GDT_Float32, nullptr);
  double gt[6] = {r.xmin, (r.xmax - r.xmin) / r.cols, 0, r.ymax, 0, -(r.ymax - r.ymin) / r.rows};
  GDALSetGeoTransform(ds, gt);
  std::string wkt = wgs84Wkt();
  GDALSetProjection(ds, wkt.c_str());
  GDALRasterBandH band = GDALGetRasterBand(ds, 1);
  GDALSetRasterNoDataValue(band, std::numeric_limits<double>::quiet_NaN());
  if (GDALRasterIO(band, GF_Write, 0, 0, r.cols, r.rows, r.cells.data(), r.cols, r.rows, GDT_Float32, 0, 0) !=
      CE_None) {
    GDALClose(ds);
    throw FileError(path, "cannot be held in memory");
  }
  return ds;
}

bool isRRaster(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  return ext == ".grd" || ext == ".GRD";
}
}  // namespace

bool loadRasterLayer(const std::string& path, Layer& out, std::string& error, int threads, double scale, double offset,
                     double minValid) {
  initGdal();
  CPLErrorReset();
  GDALDatasetH src = isRRaster(path) ? openRRaster(path) : GDALOpen(path.c_str(), GA_ReadOnly);
  if (!src) {
    const char* why = CPLGetLastErrorMsg();
    throw FileError(path,
                    std::string("is no elevation file GDAL can open") + (why && *why ? ": " + std::string(why) : ""));
  }
  out.path = path;
  out.resolution = cellMetres(src);
  bool ok = warpToGrid(src, out.height, error, threads);
  GDALClose(src);
  if (!ok) throw FileError(path, "cannot be read: " + error);
  size_t valid = 0;
  for (float& v : out.height.v) {
    if (std::isnan(v)) continue;
    double m = v * scale + offset;
    if (m < minValid || m > kHighestHeight)
      v = std::numeric_limits<float>::quiet_NaN();
    else {
      v = static_cast<float>(m);
      ++valid;
    }
  }
  if (valid == 0) {
    error = "no data inside the covered area";
    return false;
  }
  return true;
}

bool loadMosaicLayer(const std::vector<std::string>& paths, Layer& out, std::string& error, int threads) {
  initGdal();
  std::vector<GDALDatasetH> tiles;
  auto closeAll = [&] {
    for (GDALDatasetH t : tiles) GDALClose(t);
  };
  for (const auto& p : paths) {
    CPLErrorReset();
    GDALDatasetH t = GDALOpen(p.c_str(), GA_ReadOnly);
    if (!t) {
      closeAll();
      throw FileError(p, "is no elevation file GDAL can open: " + std::string(CPLGetLastErrorMsg()));
    }
    tiles.push_back(t);
  }
  if (tiles.empty()) {
    error = "no tile";
    return false;
  }
  out.path = paths.front();
  out.resolution = cellMetres(tiles.front());
  int usageError = 0;
  GDALDatasetH mosaic = GDALBuildVRT("", static_cast<int>(tiles.size()), tiles.data(), nullptr, nullptr, &usageError);
  bool ok = mosaic && warpToGrid(mosaic, out.height, error, threads);
  if (mosaic) GDALClose(mosaic);
  closeAll();
  if (!ok) throw FileError(paths.front(), "cannot be read with the other tiles of its model: " + error);
  size_t valid = 0;
  for (float& v : out.height.v) {
    if (std::isnan(v)) continue;
    if (v < kLowestHeight || v > kHighestHeight)
      v = std::numeric_limits<float>::quiet_NaN();
    else
      ++valid;
  }
  if (valid == 0) {
    error = "no data inside the covered area";
    return false;
  }
  return true;
}

namespace {
// Level 3: 16 columns x 8 rows of 22.5 degrees; tile (row, col) in folder row/row_col.jpg
constexpr double kReliefTileDegrees = 22.5;
struct ReliefFrame {
  int c0, c1, r0, r1;
};
ReliefFrame reliefFrame() {
  const double deg = kReliefTileDegrees;
  return {static_cast<int>(std::floor((kLonMin - 1 + 180) / deg)),
          static_cast<int>(std::floor((kLonMax + 1 + 180) / deg)),
          static_cast<int>(std::floor((90 - (kLatMax + 1)) / deg)),
          static_cast<int>(std::floor((90 - (kLatMin - 1)) / deg))};
}
std::string reliefTilePath(const std::string& levelDir, int r, int c) {
  char name[64];
  std::snprintf(name, sizeof name, "/%06d/%06d_%06d.jpg", r, r, c);
  return levelDir + name;
}
}  // namespace

std::vector<std::string> reliefTilePaths(const std::string& levelDir) {
  ReliefFrame f = reliefFrame();
  std::vector<std::string> paths;
  for (int r = f.r0; r <= f.r1; ++r)
    for (int c = f.c0; c <= f.c1; ++c) paths.push_back(reliefTilePath(levelDir, r, c));
  return paths;
}

bool loadReliefTiles(const std::string& levelDir, Layer& out, std::string& error, int threads) {
  initGdal();
  const int tile = kReliefTilePixels;
  const double deg = kReliefTileDegrees;
  const auto [c0, c1, r0, r1] = reliefFrame();
  int cols = c1 - c0 + 1, rows = r1 - r0 + 1;
  int W = cols * tile, H = rows * tile;
  std::vector<float> data(static_cast<size_t>(W) * H, std::numeric_limits<float>::quiet_NaN());
  int found = 0;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      std::string path = reliefTilePath(levelDir, r, c);
      std::error_code ec;
      if (!std::filesystem::exists(path, ec)) continue;
      Image img;
      if (!readJpeg(path, img, 1) || img.width != tile || img.height != tile)
        throw FileError(path, "is not a relief tile: it does not decode as a " + std::to_string(tile) + " x " +
                                  std::to_string(tile) + " JPEG picture");
      ++found;
      for (int y = 0; y < tile; ++y)
        for (int x = 0; x < tile; ++x)
          data[static_cast<size_t>((r - r0) * tile + y) * W + (c - c0) * tile + x] = img.at(x, y)[0];
    }
  if (!found) {
    error = "no relief tile found in " + levelDir;
    return false;
  }
  // The tiles hold 8-bit levels of lossy JPEG: a blur over about two cells turns the
  // steps between levels into slopes before the cubic resampling would make terraces of them.
  {
    // Gaussian of sigma 2 cells
    const int R = 5;
    double k[2 * R + 1], ks = 0;
    for (int d = -R; d <= R; ++d) ks += (k[d + R] = std::exp(-d * d / 8.0));
    for (double& v : k) v /= ks;
    std::vector<float> tmp(data.size(), std::numeric_limits<float>::quiet_NaN());
    for (int pass = 0; pass < 2; ++pass) {
      const std::vector<float>& in = pass == 0 ? data : tmp;
      std::vector<float> blurred(data.size(), std::numeric_limits<float>::quiet_NaN());
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          double sum = 0, wsum = 0;
          for (int d = -R; d <= R; ++d) {
            int xx = pass == 0 ? x + d : x, yy = pass == 0 ? y : y + d;
            if (xx < 0 || yy < 0 || xx >= W || yy >= H) continue;
            float v = in[static_cast<size_t>(yy) * W + xx];
            if (std::isnan(v)) continue;
            sum += k[d + R] * v;
            wsum += k[d + R];
          }
          if (wsum > 0 && !std::isnan(in[static_cast<size_t>(y) * W + x]))
            blurred[static_cast<size_t>(y) * W + x] = static_cast<float>(sum / wsum);
        }
      if (pass == 0)
        tmp = std::move(blurred);
      else
        data = std::move(blurred);
    }
  }
  GDALDriverH mem = GDALGetDriverByName("MEM");
  GDALDatasetH src = GDALCreate(mem, "", W, H, 1, GDT_Float32, nullptr);
  double px = deg / tile;
  double gt[6] = {-180 + c0 * deg, px, 0, 90 - r0 * deg, 0, -px};
  GDALSetGeoTransform(src, gt);
  std::string wkt = wgs84Wkt();
  GDALSetProjection(src, wkt.c_str());
  GDALRasterBandH band = GDALGetRasterBand(src, 1);
  GDALSetRasterNoDataValue(band, std::numeric_limits<double>::quiet_NaN());
  if (GDALRasterIO(band, GF_Write, 0, 0, W, H, data.data(), W, H, GDT_Float32, 0, 0) != CE_None) {
    GDALClose(src);
    error = "cannot fill the relief raster";
    return false;
  }
  out.path = levelDir;
  out.resolution = px * 111320.0;
  bool ok = warpToGrid(src, out.height, error, threads);
  GDALClose(src);
  return ok;
}

Field distanceToNoData(const Field& f, float cap) {
  // Two-pass chamfer distance (3-4 weights, in pixels).
  Field d(f.w, f.h, cap);
  for (size_t i = 0; i < f.v.size(); ++i)
    if (std::isnan(f.v[i])) d.v[i] = 0;
  const float a = 1.0f, b = 1.4142f;
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) {
      float v = d.at(x, y);
      if (v == 0) continue;
      if (x > 0) v = std::min(v, d.at(x - 1, y) + a);
      if (y > 0) {
        v = std::min(v, d.at(x, y - 1) + a);
        if (x > 0) v = std::min(v, d.at(x - 1, y - 1) + b);
        if (x + 1 < f.w) v = std::min(v, d.at(x + 1, y - 1) + b);
      }
      d.at(x, y) = v;
    }
  for (int y = f.h - 1; y >= 0; --y)
    for (int x = f.w - 1; x >= 0; --x) {
      float v = d.at(x, y);
      if (v == 0) continue;
      if (x + 1 < f.w) v = std::min(v, d.at(x + 1, y) + a);
      if (y + 1 < f.h) {
        v = std::min(v, d.at(x, y + 1) + a);
        if (x + 1 < f.w) v = std::min(v, d.at(x + 1, y + 1) + b);
        if (x > 0) v = std::min(v, d.at(x - 1, y + 1) + b);
      }
      d.at(x, y) = v;
    }
  return d;
}

}  // namespace pd
