#include "source_checks.h"

#include <cpl_error.h>
#include <gdal.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "file_error.h"
#include "grid.h"
#include "image_io.h"
#include "parallel.h"
#include "raster.h"
#include "rraster.h"
#include "sha256.h"
#include "source_list.h"
#include "trust.h"
#include "vectors.h"
#include "zip_member.h"

namespace fs = std::filesystem;

namespace pd {

namespace {

constexpr std::int64_t kMaxRasterCells = std::int64_t{1} << 32;
constexpr int kSrtmVoid = -32768;

// GDAL's messages go into the errors raised here, not onto the terminal.
struct QuietGdal {
  QuietGdal() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietGdal() { CPLPopErrorHandler(); }
  QuietGdal(const QuietGdal&) = delete;
  QuietGdal& operator=(const QuietGdal&) = delete;
};

void collect(std::vector<std::string>& problems, const std::function<void()>& read) {
  try {
    read();
  } catch (const FileError& e) {
    problems.push_back(e.what());
  }
}

std::string lowerExtension(const std::string& path) {
  std::string e = fs::path(path).extension().string();
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// "N46E009": hemisphere, two digits, hemisphere, three digits, then the end or a dot.
bool srtmName(const std::string& stem) {
  auto digits = [&](size_t from, size_t n) {
    for (size_t i = from; i < from + n; ++i)
      if (!std::isdigit(static_cast<unsigned char>(stem[i]))) return false;
    return true;
  };
  auto letter = [&](size_t i, char a, char b) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(stem[i])));
    return c == a || c == b;
  };
  return stem.size() >= 7 && (stem.size() == 7 || stem[7] == '.') && letter(0, 'N', 'S') && digits(1, 2) &&
         letter(3, 'E', 'W') && digits(4, 3);
}

std::vector<Feature> readOutlines(const std::string& path, const std::string& object) {
  std::vector<Feature> features;
  try {
    features = readTopoJson(readSourceText(path), object);
  } catch (const FileError&) {
    throw;
  } catch (const std::exception& e) {
    throw FileError(path, "is not TopoJSON as expected: " + std::string(e.what()));
  }
  if (features.empty()) throw FileError(path, "holds no " + object);
  return features;
}

}  // namespace

std::string readSourceText(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw FileError(path, "is not a regular file");
  std::uint64_t size = fs::file_size(path, ec);
  if (ec) throw FileError(path, "cannot be read: " + ec.message());
  if (size > kMaxSourceBytes) throw FileError(path, "is " + std::to_string(size) + " bytes, more than expected");
  std::ifstream in(path, std::ios::binary);
  std::string text(size, '\0');
  if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) throw FileError(path, "cannot be read");
  return text;
}

std::vector<GeoRow> readGeoNamesDump(const std::string& path) {
  return readGeoNamesDump(path, fs::path(path).stem().string() + ".txt", lowerExtension(path) == ".zip");
}

void checkCountryDump(const std::string& path, const std::string& country, long minRows) {
  std::vector<GeoRow> rows = readGeoNamesDump(path, country + ".txt", true);
  const long n = static_cast<long>(rows.size());
  if (n < minRows)
    throw FileError(path, "holds " + std::to_string(n) + " places, fewer than the " + std::to_string(minRows) +
                              " of a whole dump of " + country);
  const long own = std::count_if(rows.begin(), rows.end(), [&](const GeoRow& r) { return r.country == country; });
  if (own * 10 < n * 9)
    throw FileError(path, "is not the dump of " + country + ": " + std::to_string(n - own) + " of its " +
                              std::to_string(n) + " places lie in other countries");
}

std::vector<GeoRow> readGeoNamesDump(const std::string& path, const std::string& member, bool zipped,
                                     const GeoBox& box) {
  std::string text = zipped ? readZipMember(path, member, kMaxSourceBytes) : readSourceText(path);
  try {
    return parseGeoNames(text, box);
  } catch (const std::runtime_error& e) {
    throw FileError(path, (zipped ? member + " " : std::string()) + e.what());
  }
}

namespace {

// The grid with half a degree around it: the towns and places of the border areas.
constexpr GeoBox kAroundGrid{kLatMin - 0.5, kLatMax + 0.5, kLonMin - 0.5, kLonMax + 0.5};

void readCountry(const std::string& path, const GeoBox& box, std::vector<GeoRow>& into) {
  std::vector<GeoRow> rows =
      readGeoNamesDump(path, fs::path(path).stem().string() + ".txt", lowerExtension(path) == ".zip", box);
  if (std::none_of(rows.begin(), rows.end(), [](const GeoRow& r) { return insideGrid(r.lat, r.lon); }))
    throw FileError(path, "holds no place inside the covered area; it is not the dump of a country there");
  into.insert(into.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

}  // namespace

TerrainContext readTerrainContext(const Sources& src, std::vector<std::string>& problems) {
  TerrainContext ctx;
  std::set<std::string> dumped;
  if (!src.geonames.empty()) {
    collect(problems, [&] { readCountry(src.geonames, {}, ctx.geonames); });
    dumped.insert("CH");
  }
  for (const auto& d : src.neighbours) {
    collect(problems, [&] { readCountry(d.path, kAroundGrid, ctx.geonames); });
    dumped.insert(d.country);
  }
  if (!src.cities.empty())
    collect(problems, [&] {
      bool around = false;
      for (auto& r : readGeoNamesDump(src.cities)) {
        if (!kAroundGrid.holds(r.lat, r.lon)) continue;
        around = true;
        if (!dumped.count(r.country)) ctx.towns.push_back(std::move(r));
      }
      if (!around) throw FileError(src.cities, "holds no town in or around the covered area");
    });
  if (!src.swissMaps.empty()) collect(problems, [&] { ctx.lakes = readOutlines(src.swissMaps, "lakes"); });
  if (!src.countries.empty()) collect(problems, [&] { ctx.countries = readOutlines(src.countries, "countries"); });
  return ctx;
}

void checkSrtmTile(const std::string& path) {
  if (!srtmName(fs::path(path).stem().string()))
    throw FileError(path, "is not named like an SRTM tile (N46E009.hgt: the tile's south-west corner)");
  std::error_code ec;
  std::uint64_t size = fs::file_size(path, ec);
  if (ec) throw FileError(path, "cannot be read: " + ec.message());
  int side = 0;
  for (int s : {1201, 3601})
    if (size == static_cast<std::uint64_t>(s) * s * 2) side = s;
  if (side == 0)
    throw FileError(path, size == 0 ? "is empty"
                                    : "is " + std::to_string(size) +
                                          " bytes; an SRTM tile is 1201 x 1201 or 3601 x 3601 posts of 2 bytes "
                                          "(2884802 or 25934402 bytes)");
  std::vector<std::uint8_t> raw;
  if (!readFile(path, raw) || raw.size() != size) throw FileError(path, "cannot be read");
  size_t heights = 0;
  for (size_t i = 0; i < raw.size(); i += 2) {
    int v = static_cast<std::int16_t>((raw[i] << 8) | raw[i + 1]);
    if (v == kSrtmVoid) continue;
    if (v < kLowestHeight || v > kHighestHeight) {
      size_t post = i / 2;
      throw FileError(path, "post " + std::to_string(post / side + 1) + ", " + std::to_string(post % side + 1) +
                                " reads " + std::to_string(v) + " m; an SRTM tile holds big-endian heights of " +
                                std::to_string(static_cast<int>(kLowestHeight)) + " to " +
                                std::to_string(static_cast<int>(kHighestHeight)) + " m or -32768 for a void");
    }
    ++heights;
  }
  if (heights == 0) throw FileError(path, "holds no height, only voids");
}

void checkElevationFile(const std::string& path) {
  std::string ext = lowerExtension(path);
  if (ext == ".hgt") return checkSrtmTile(path);
  if (ext == ".grd") {
    readRRaster(path);
    return;
  }
  GDALAllRegister();
  QuietGdal quiet;
  CPLErrorReset();
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!ds) {
    std::string why = CPLGetLastErrorMsg();
    throw FileError(path, "is no elevation file GDAL can open" + (why.empty() ? "" : ": " + why));
  }
  std::unique_ptr<void, decltype(&GDALClose)> closer(ds, &GDALClose);
  const std::int64_t w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
  if (GDALGetRasterCount(ds) < 1) throw FileError(path, "holds no raster band");
  if (w <= 0 || h <= 0 || w * h > kMaxRasterCells)
    throw FileError(path, "is " + std::to_string(w) + " x " + std::to_string(h) + " cells, not a sane size");
  // Every block of the band, a strip of blocks at a time: a truncated or damaged file opens
  // but fails here.
  GDALRasterBandH band = GDALGetRasterBand(ds, 1);
  int blockW = 0, blockH = 0;
  GDALGetBlockSize(band, &blockW, &blockH);
  const int rows = std::clamp(blockH, 1, 1024), width = static_cast<int>(w);
  std::vector<float> strip(static_cast<size_t>(width) * static_cast<size_t>(rows));
  for (int y = 0; y < h; y += rows) {
    int n = static_cast<int>(std::min<std::int64_t>(rows, h - y));
    if (GDALRasterIO(band, GF_Read, 0, y, width, n, strip.data(), width, n, GDT_Float32, 0, 0) != CE_None)
      throw FileError(path, "cannot be read at row " + std::to_string(y + 1) + ": " + CPLGetLastErrorMsg());
  }
}

void checkJpegPicture(const std::string& path, const std::string& what, int width, int height) {
  Image img;
  if (!readJpeg(path, img, 1)) throw FileError(path, "is not " + what + ": it does not decode as a JPEG picture");
  if (width && (img.width != width || img.height != height))
    throw FileError(path, "is not " + what + ": it is " + std::to_string(img.width) + " x " +
                              std::to_string(img.height) + " pixels, not " + std::to_string(width) + " x " +
                              std::to_string(height));
}

std::vector<std::string> pictureSourceProblems(const Sources& src) {
  std::vector<std::string> problems;
  if (!src.moonMap.empty()) collect(problems, [&] { checkJpegPicture(src.moonMap, "a moon map", 0, 0); });
  return problems;
}

namespace {

// A land cover raster: GDAL opens it, one band of bytes, geographic (its values are checked as
// the tiles sample it).
void checkLandCoverFile(const std::string& path) {
  GDALAllRegister();
  QuietGdal quiet;
  GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
  if (!ds) throw FileError(path, "is no land cover raster GDAL can open");
  std::unique_ptr<void, decltype(&GDALClose)> closer(ds, &GDALClose);
  double gt[6];
  if (GDALGetRasterCount(ds) < 1 || GDALGetRasterDataType(GDALGetRasterBand(ds, 1)) != GDT_Byte ||
      GDALGetGeoTransform(ds, gt) != CE_None)
    throw FileError(path, "is not a georeferenced raster of land cover classes (one band of bytes)");
}

// Whether `path` was taken from the cache (its hash is checked there instead).
bool fromCache(const Sources& src, const std::string& path) {
  return std::any_of(src.used.begin(), src.used.end(),
                     [&](const UsedFile& u) { return u.path == path && u.where == "cache"; });
}

}  // namespace

std::vector<std::string> elevationSourceProblems(const Sources& src) {
  std::vector<std::string> problems;
  if (!src.swissGrid.empty()) collect(problems, [&] { readRRaster(src.swissGrid); });
  for (const auto& f : src.hgt) collect(problems, [&] { checkSrtmTile(f); });
  for (const auto* tiles : {&src.glo30, &src.glo90})
    for (const auto& f : *tiles)
      if (!fromCache(src, f)) collect(problems, [&] { checkElevationFile(f); });
  for (const auto& f : src.landcover)
    if (!fromCache(src, f)) collect(problems, [&] { checkLandCoverFile(f); });
  for (const auto& f : src.userDems) collect(problems, [&] { checkElevationFile(f); });
  if (!src.reliefDir.empty())
    for (const auto& f : reliefTilePaths(src.reliefDir)) {
      std::error_code ec;
      if (fs::exists(f, ec))
        collect(problems, [&] { checkJpegPicture(f, "a relief tile", kReliefTilePixels, kReliefTilePixels); });
    }
  return problems;
}

std::vector<std::string> cacheHashProblems(const Sources& src, const std::string& cache, const std::string& listFile,
                                           int threads) {
  const std::vector<std::string> files = cacheFilesUsed(src, cache);
  if (files.empty()) return {};
  SourceList list;
  try {
    if (!listFile.empty()) list = loadSourceList(listFile);
  } catch (const std::exception&) {
    // Without the list only the recorded hashes are checked.
  }
  const PinBook pins((fs::path(cache) / kPinsFile).string());
  std::vector<std::string> problems(files.size());
  parallelFor(static_cast<int>(files.size()), threads, [&](int i) {
    const std::string& rel = files[static_cast<size_t>(i)];
    const SourceFile* listed = list.file(rel);
    const bool pinned = listed && !listed->sha256.empty();
    const std::string expected = pinned ? listed->sha256 : pins.recorded(rel).value_or("");
    if (expected.empty()) return;
    const std::string path = (fs::path(cache) / rel).string(), have = sha256File(path);
    if (have == expected) return;
    problems[static_cast<size_t>(i)] =
        path + ": differs from its " +
        (pinned ? "pinned SHA-256" : "SHA-256 recorded on its first use in " + pins.file()) + " (" + have +
        ", expected " + expected + "); it was changed or damaged since. Run panorama-data fetch to " +
        "fetch it again" + (pinned ? "." : ", or " + changedSinceFirstUseAdvice(pins, rel));
  });
  problems.erase(std::remove(problems.begin(), problems.end(), std::string()), problems.end());
  return problems;
}

}  // namespace pd
