#include "window_read.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "grid.h"

namespace pd {

namespace {

// GDAL's messages go into the errors returned here, not onto the terminal.
struct QuietGdal {
  QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietGdal() { CPLPopErrorHandler(); }
  QuietGdal(const QuietGdal&) = delete;
  QuietGdal& operator=(const QuietGdal&) = delete;
};

std::string lastGdalError(const std::string& fallback) {
  const char* why = CPLGetLastErrorMsg();
  return why && *why ? why : fallback;
}

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// Empty when the opened tile has the size, frame and type its source promises.
std::string shapeFault(GDALDatasetH ds, const RasterShape& shape, int south, int west) {
  const int side = static_cast<int>(std::lround(shape.tileDegrees * shape.pixelsPerDegree));
  if (GDALGetRasterCount(ds) < 1) return "it holds no raster band";
  if (GDALGetRasterXSize(ds) != side || GDALGetRasterYSize(ds) != side)
    return "it is " + std::to_string(GDALGetRasterXSize(ds)) + " x " + std::to_string(GDALGetRasterYSize(ds)) +
           " pixels, not " + std::to_string(side) + " x " + std::to_string(side);
  const char* type = GDALGetDataTypeName(GDALGetRasterDataType(GDALGetRasterBand(ds, 1)));
  if (shape.type != type) return std::string("its values are ") + type + ", not " + shape.type;
  double gt[6];
  if (GDALGetGeoTransform(ds, gt) != CE_None) return "it has no georeference";
  const double cell = 1.0 / shape.pixelsPerDegree, shift = shape.halfPixelOrigin ? cell / 2 : 0.0;
  if (!near(gt[1], cell, cell * 1e-6) || !near(gt[5], -cell, cell * 1e-6) || gt[2] != 0 || gt[4] != 0 ||
      !near(gt[0], west - shift, cell * 0.01) || !near(gt[3], south + shape.tileDegrees + shift, cell * 0.01))
    return "its georeference is not that of the tile " + cellName(south, west) + " at " +
           std::to_string(shape.pixelsPerDegree) + " pixels per degree";
  const char* wkt = GDALGetProjectionRef(ds);
  OGRSpatialReferenceH srs = wkt && *wkt ? OSRNewSpatialReference(wkt) : nullptr;
  const bool geographic = srs && OSRIsGeographic(srs);
  if (srs) OSRDestroySpatialReference(srs);
  if (!geographic) return "it is not in geographic coordinates";
  return {};
}

// Compressed bytes of the blocks of `band` in columns [x0, x1) and rows [y0, y1) of pixels.
std::int64_t blockBytes(GDALRasterBandH band, int x0, int x1, int y0, int y1) {
  int bw = 0, bh = 0;
  GDALGetBlockSize(band, &bw, &bh);
  if (bw <= 0 || bh <= 0) return 0;
  std::int64_t bytes = 0;
  for (int by = y0 / bh; by * bh < y1; ++by)
    for (int bx = x0 / bw; bx * bw < x1; ++bx) {
      char key[64];
      std::snprintf(key, sizeof key, "BLOCK_SIZE_%d_%d", bx, by);
      if (const char* size = GDALGetMetadataItem(band, key, "TIFF")) bytes += std::atoll(size);
    }
  return bytes;
}

bool allowed(double v, const RasterShape& shape) {
  if (shape.values.empty()) return v >= shape.min && v <= shape.max;
  const int asInt = static_cast<int>(v);
  return asInt == v && std::find(shape.values.begin(), shape.values.end(), asInt) != shape.values.end();
}

template <typename T>
std::string valueFault(const std::vector<T>& values, const RasterShape& shape, bool hasNoData, double noData) {
  for (T v : values) {
    const double d = static_cast<double>(v);
    if (std::isnan(d) || (hasNoData && d == noData) || allowed(d, shape)) continue;
    char text[160];
    std::snprintf(text, sizeof text, "it holds the value %g, which this source never has", d);
    return text;
  }
  return {};
}

}  // namespace

struct WindowReader::Remote {
  GDALDatasetH dataset = nullptr;
  GDALRasterBandH band = nullptr;  // of the planned level
  ~Remote() {
    if (dataset) GDALClose(dataset);
  }
};

void configureRemoteReads() {
  static std::once_flag once;
  std::call_once(once, [] {
    GDALAllRegister();
    CPLSetConfigOption("GDAL_DISABLE_READDIR_ON_OPEN", "EMPTY_DIR");
    CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
    CPLSetConfigOption("GDAL_HTTP_MAX_RETRY", "5");
    CPLSetConfigOption("GDAL_HTTP_RETRY_DELAY", "2");
    CPLSetConfigOption("GDAL_HTTP_CONNECTTIMEOUT", "30");
    CPLSetConfigOption("GDAL_HTTP_LOW_SPEED_TIME", "60");
    CPLSetConfigOption("GDAL_HTTP_LOW_SPEED_LIMIT", "1");
    CPLSetConfigOption("GDAL_HTTP_USERAGENT", "panorama-data/1.0");
  });
}

double neededDegrees(const RasterShape& shape) {
  const double heightPixel = std::min(1.0 / kPxPerDegLat, 1.0 / kPxPerDegLon);
  return shape.colourResolution ? heightPixel / kColourScale : heightPixel;
}

WindowPlan planWindow(const RasterShape& shape, int south, int west, const std::vector<int>& levelWidths) {
  WindowPlan p;
  if (levelWidths.empty() || levelWidths[0] <= 0) return p;
  const double needed = neededDegrees(shape);
  for (size_t i = 0; i < levelWidths.size(); ++i)
    if (levelWidths[i] > 0 && shape.tileDegrees / levelWidths[i] <= needed * (1 + 1e-9)) p.level = static_cast<int>(i);
  const int width = levelWidths[static_cast<size_t>(p.level)];
  p.cellDegrees = shape.tileDegrees / width;
  // The tile's frame: its first pixel's corner, half a full-resolution pixel out when the pixel
  // centres sit on the whole degrees.
  const double shift = shape.halfPixelOrigin ? 0.5 / shape.pixelsPerDegree : 0.0;
  const double left = west - shift, top = south + shape.tileDegrees + shift;
  // The covered area with room for the resampling kernel and the grid's edge.
  const double margin = std::max(8 * p.cellDegrees, 0.005);
  const double lonA = std::max(left, kLonMin - margin), lonB = std::min(left + shape.tileDegrees, kLonMax + margin);
  const double latA = std::max(top - shape.tileDegrees, kLatMin - margin), latB = std::min(top, kLatMax + margin);
  if (lonA >= lonB || latA >= latB) return p;
  // Pixel edges within a millionth of a pixel count as met (the degrees are not exact in binary).
  auto first = [&](double pixels) { return std::clamp(static_cast<int>(std::floor(pixels + 1e-6)), 0, width); };
  auto end = [&](double pixels) { return std::clamp(static_cast<int>(std::ceil(pixels - 1e-6)), 0, width); };
  p.x0 = first((lonA - left) / p.cellDegrees);
  p.y0 = first((top - latB) / p.cellDegrees);
  p.width = end((lonB - left) / p.cellDegrees) - p.x0;
  p.height = end((top - latA) / p.cellDegrees) - p.y0;
  p.touches = p.width > 0 && p.height > 0;
  return p;
}

WindowReader::WindowReader() = default;
WindowReader::~WindowReader() = default;

bool WindowReader::open(const std::string& url, const RasterShape& shape, int south, int west, std::string& error) {
  configureRemoteReads();
  QuietGdal quiet;
  CPLErrorReset();
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    error = "only http:// and https:// addresses are read";
    return false;
  }
  url_ = url;
  shape_ = shape;
  south_ = south;
  west_ = west;
  remote_ = std::make_unique<Remote>();
  const char* drivers[] = {"GTiff", nullptr};
  remote_->dataset =
      GDALOpenEx(("/vsicurl/" + url).c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  if (!remote_->dataset) {
    error = "cannot be read as a GeoTIFF: " + lastGdalError("no answer");
    return false;
  }
  if (std::string fault = shapeFault(remote_->dataset, shape, south, west); !fault.empty()) {
    error = "is not a tile of this source: " + fault;
    return false;
  }
  GDALRasterBandH full = GDALGetRasterBand(remote_->dataset, 1);
  std::vector<int> widths = {GDALGetRasterBandXSize(full)};
  for (int i = 0; i < GDALGetOverviewCount(full); ++i)
    widths.push_back(GDALGetRasterBandXSize(GDALGetOverview(full, i)));
  plan_ = planWindow(shape, south, west, widths);
  remote_->band = plan_.level == 0 ? full : GDALGetOverview(full, plan_.level - 1);
  if (plan_.touches)
    plan_.bytes = blockBytes(remote_->band, plan_.x0, plan_.x0 + plan_.width, plan_.y0, plan_.y0 + plan_.height);
  return true;
}

namespace {

GDALDatasetH createWindowFile(const std::string& file, const WindowPlan& p, GDALDataType type, GDALDatasetH remote,
                              GDALRasterBandH band, const RasterShape& shape, int south, int west) {
  const bool isFloat = type == GDT_Float32 || type == GDT_Float64;
  const char* options[] = {
      "TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE", isFloat ? "PREDICTOR=3" : "PREDICTOR=2",
      nullptr};
  GDALDatasetH out =
      GDALCreate(GDALGetDriverByName("GTiff"), file.c_str(), p.width, p.height, 1, type, const_cast<char**>(options));
  if (!out) return nullptr;
  const double shift = shape.halfPixelOrigin ? 0.5 / shape.pixelsPerDegree : 0.0;
  const double left = west - shift, top = south + shape.tileDegrees + shift;
  double gt[6] = {left + p.x0 * p.cellDegrees, p.cellDegrees, 0, top - p.y0 * p.cellDegrees, 0, -p.cellDegrees};
  GDALSetGeoTransform(out, gt);
  GDALSetProjection(out, GDALGetProjectionRef(remote));
  int hasNoData = 0;
  const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
  if (hasNoData) GDALSetRasterNoDataValue(GDALGetRasterBand(out, 1), noData);
  return out;
}

// Copies the plan's rows a strip of source blocks at a time, checking every value (`to` null:
// checks only).
template <typename T>
std::string copyStrips(GDALRasterBandH from, GDALRasterBandH to, const WindowPlan& p, GDALDataType bufferType,
                       const RasterShape& shape, const std::function<void(std::int64_t)>& progress) {
  int bw = 0, bh = 0;
  GDALGetBlockSize(from, &bw, &bh);
  bh = std::max(1, bh);
  int hasNoData = 0;
  const double noData = GDALGetRasterNoDataValue(from, &hasNoData);
  std::vector<T> strip;
  for (int y = p.y0; y < p.y0 + p.height;) {
    const int next = std::min(p.y0 + p.height, (y / bh + 1) * bh), rows = next - y;
    strip.resize(static_cast<size_t>(p.width) * rows);
    if (GDALRasterIO(from, GF_Read, p.x0, y, p.width, rows, strip.data(), p.width, rows, bufferType, 0, 0) != CE_None)
      return "cannot be read at row " + std::to_string(y + 1) + ": " + lastGdalError("read error");
    if (std::string fault = valueFault(strip, shape, hasNoData != 0, noData); !fault.empty())
      return "is not a tile of this source: " + fault;
    if (to && GDALRasterIO(to, GF_Write, 0, y - p.y0, p.width, rows, strip.data(), p.width, rows, bufferType, 0, 0) !=
                  CE_None)
      return "cannot be written: " + lastGdalError("write error");
    if (progress) progress(blockBytes(from, p.x0, p.x0 + p.width, y, next));
    y = next;
  }
  return {};
}

}  // namespace

bool WindowReader::extract(const std::string& file, const std::function<void(std::int64_t)>& progress,
                           std::string& error) {
  QuietGdal quiet;
  CPLErrorReset();
  if (!remote_ || !remote_->band || !plan_.touches) {
    error = "nothing to read";
    return false;
  }
  const GDALDataType type = GDALGetRasterDataType(remote_->band);
  GDALDatasetH out = createWindowFile(file, plan_, type, remote_->dataset, remote_->band, shape_, south_, west_);
  std::string fault;
  if (!out) {
    error = "cannot be written to " + file + ": " + lastGdalError("create failed");
    return false;
  }
  GDALRasterBandH to = GDALGetRasterBand(out, 1);
  if (type == GDT_Byte)
    fault = copyStrips<std::uint8_t>(remote_->band, to, plan_, GDT_Byte, shape_, progress);
  else
    fault = copyStrips<float>(remote_->band, to, plan_, GDT_Float32, shape_, progress);
  GDALClose(out);
  if (fault.empty() && CPLGetLastErrorType() >= CE_Failure) fault = "cannot be written: " + lastGdalError("failed");
  if (!fault.empty()) {
    VSIUnlink(file.c_str());
    error = fault;
    return false;
  }
  return true;
}

std::string localWindowFault(const std::string& path, const RasterShape& shape) {
  configureRemoteReads();
  QuietGdal quiet;
  const char* drivers[] = {"GTiff", nullptr};
  GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr);
  if (!ds) return "does not open as a GeoTIFF: " + lastGdalError("unreadable");
  std::string fault;
  GDALRasterBandH band = GDALGetRasterCount(ds) > 0 ? GDALGetRasterBand(ds, 1) : nullptr;
  const char* wkt = GDALGetProjectionRef(ds);
  OGRSpatialReferenceH srs = wkt && *wkt ? OSRNewSpatialReference(wkt) : nullptr;
  if (!band || GDALGetDataTypeName(GDALGetRasterDataType(band)) != shape.type)
    fault = "is not a " + shape.type + " raster";
  else if (!srs || !OSRIsGeographic(srs))
    fault = "is not in geographic coordinates";
  if (srs) OSRDestroySpatialReference(srs);
  WindowPlan whole;
  whole.touches = true;
  whole.width = GDALGetRasterXSize(ds);
  whole.height = GDALGetRasterYSize(ds);
  if (fault.empty() && band)
    fault = GDALGetRasterDataType(band) == GDT_Byte
                ? copyStrips<std::uint8_t>(band, nullptr, whole, GDT_Byte, shape, {})
                : copyStrips<float>(band, nullptr, whole, GDT_Float32, shape, {});
  GDALClose(ds);
  return fault;
}

}  // namespace pd
