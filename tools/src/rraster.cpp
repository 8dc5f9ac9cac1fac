#include "rraster.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "file_error.h"
#include "image_io.h"
#include "raster.h"

namespace pd {

namespace {

constexpr long kMaxSide = 100000;           // cells along either side
constexpr long long kMaxCells = 1LL << 30;  // cells in all

std::string trim(std::string s) {
  s.erase(0, s.find_first_not_of(" \t\r"));
  s.erase(s.find_last_not_of(" \t\r") + 1);
  return s;
}

std::map<std::string, std::string> readHeader(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::file_size(path, ec) > (1 << 20) || ec) throw FileError(path, "is not an R raster header");
  std::ifstream in(path);
  if (!in) throw FileError(path, "cannot be read");
  std::map<std::string, std::string> kv;
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq != std::string::npos) kv[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  return kv;
}

bool wholeNumber(const std::string& s, long& v) {
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && *end == '\0';
}

bool realNumber(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && std::isfinite(v);
}

int cellBytes(const std::string& type) {
  if (type == "INT1U" || type == "INT1S") return 1;
  if (type == "INT2S" || type == "INT2U") return 2;
  if (type == "INT4S" || type == "INT4U" || type == "FLT4S") return 4;
  if (type == "FLT8S") return 8;
  return 0;
}

double cellValue(const std::uint8_t* b, const std::string& type) {
  auto as = [b](auto t) {
    std::memcpy(&t, b, sizeof t);
    return static_cast<double>(t);
  };
  if (type == "INT1U") return b[0];
  if (type == "INT1S") return static_cast<std::int8_t>(b[0]);
  if (type == "INT2S") return as(std::int16_t{});
  if (type == "INT2U") return as(std::uint16_t{});
  if (type == "INT4S") return as(std::int32_t{});
  if (type == "INT4U") return as(std::uint32_t{});
  if (type == "FLT4S") return as(float{});
  return as(double{});
}

}  // namespace

std::string rRasterCellsPath(const std::string& grdPath) {
  return grdPath.substr(0, grdPath.size() - std::filesystem::path(grdPath).extension().string().size()) + ".gri";
}

RRaster readRRaster(const std::string& path) {
  auto kv = readHeader(path);
  RRaster r;
  long rows = 0, cols = 0, bands = 1;
  if (!wholeNumber(kv["nrows"], rows) || !wholeNumber(kv["ncols"], cols) || rows <= 0 || cols <= 0 || rows > kMaxSide ||
      cols > kMaxSide || rows * cols > kMaxCells)
    throw FileError(path, "gives no sound nrows and ncols (\"" + kv["nrows"] + "\", \"" + kv["ncols"] + "\")");
  if (kv.count("nbands") && (!wholeNumber(kv["nbands"], bands) || bands != 1))
    throw FileError(path, "has " + kv["nbands"] + " bands; an elevation grid has one");
  if (!realNumber(kv["xmin"], r.xmin) || !realNumber(kv["xmax"], r.xmax) || !realNumber(kv["ymin"], r.ymin) ||
      !realNumber(kv["ymax"], r.ymax) || r.xmin >= r.xmax || r.ymin >= r.ymax || r.xmin < -180 || r.xmax > 360 ||
      r.ymin < -90 || r.ymax > 90)
    throw FileError(path, "gives no sound longitude and latitude frame (xmin, xmax, ymin, ymax)");
  const std::string type = kv["datatype"];
  const int bytes = cellBytes(type);
  if (!bytes) throw FileError(path, "has the unsupported data type \"" + type + "\"");
  const std::string order = kv.count("byteorder") ? kv["byteorder"] : "little";
  if (order != "little" && order != "big") throw FileError(path, "has the unknown byte order \"" + order + "\"");
  double nodata = -9999;
  if (kv.count("nodatavalue") && !realNumber(kv["nodatavalue"], nodata))
    throw FileError(path, "has the no-data value \"" + kv["nodatavalue"] + "\", which is no number");

  const std::string gri = rRasterCellsPath(path);
  const std::uint64_t expected = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols) * bytes;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(gri, ec)) throw FileError(gri, "is missing; the header " + path + " needs it");
  std::uint64_t size = std::filesystem::file_size(gri, ec);
  if (ec || size != expected)
    throw FileError(gri, "is " + std::to_string(size) + " bytes; the header's " + std::to_string(cols) + " columns × " +
                             std::to_string(rows) + " rows of " + type + " need " + std::to_string(expected));
  std::vector<std::uint8_t> raw;
  if (!readFile(gri, raw) || raw.size() != expected) throw FileError(gri, "cannot be read");

  r.rows = static_cast<int>(rows);
  r.cols = static_cast<int>(cols);
  r.cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  const bool big = order == "big";
  size_t valid = 0;
  for (size_t i = 0; i < r.cells.size(); ++i) {
    std::uint8_t b[8];
    for (int k = 0; k < bytes; ++k) b[k] = raw[i * bytes + (big ? bytes - 1 - k : k)];
    double x = cellValue(b, type);
    if (x == nodata) {
      r.cells[i] = std::numeric_limits<float>::quiet_NaN();
      continue;
    }
    if (!(x >= kLowestHeight && x <= kHighestHeight))
      throw FileError(gri, "holds the height " + std::to_string(x) + " at row " + std::to_string(i / cols + 1) +
                               ", column " + std::to_string(i % cols + 1) + " (heights lie within " +
                               std::to_string(static_cast<int>(kLowestHeight)) + " to " +
                               std::to_string(static_cast<int>(kHighestHeight)) + " m)");
    r.cells[i] = static_cast<float>(x);
    ++valid;
  }
  if (valid == 0) throw FileError(gri, "holds no height at all, only the no-data value");
  return r;
}

}  // namespace pd
