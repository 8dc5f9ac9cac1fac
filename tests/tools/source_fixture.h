// Source files as the builder's origins serve them, made by the tests: a scratch folder, SRTM
// tiles of a known height function, zip archives written through GDAL's zip writer or laid out
// by hand, GeoNames rows; and the builder program run as a user runs it.
#pragma once
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pd::testing {

namespace fs = std::filesystem;

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "pd-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string operator/(const std::string& rel) const { return (path_ / rel).string(); }

 private:
  fs::path path_;
};

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeAll(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A 3" SRTM tile (1201 × 1201 big-endian posts) whose post at row r from the north and column c
// stands at metres(r, c).
inline std::string srtmTile(const std::function<int(int row, int column)>& metres) {
  std::string bytes(1201 * 1201 * 2, '\0');
  for (int r = 0; r < 1201; ++r)
    for (int c = 0; c < 1201; ++c) {
      int v = metres(r, c);
      size_t i = (static_cast<size_t>(r) * 1201 + c) * 2;
      bytes[i] = static_cast<char>(v >> 8);
      bytes[i + 1] = static_cast<char>(v & 0xFF);
    }
  return bytes;
}

// A zip archive holding the given members.
inline std::string zipOf(const Scratch& scratch, const std::vector<std::pair<std::string, std::string>>& members) {
  std::string file = scratch / ("archive-" + std::to_string(std::rand()) + ".zip");
  for (const auto& [name, bytes] : members) {
    VSILFILE* f = VSIFOpenL(("/vsizip/" + file + "/" + name).c_str(), "wb");
    EXPECT_NE(f, nullptr);
    VSIFWriteL(bytes.data(), 1, bytes.size(), f);
    VSIFCloseL(f);
  }
  std::string out = readAll(file);
  fs::remove(file);
  return out;
}

// A zip archive of one stored (uncompressed) member, laid out by hand after the format's
// description: local header, data, central directory entry, end record with `comment`. `crc` is
// written as given, so that a test can state the CRC-32 it expects.
inline std::string storedZip(const std::string& name, const std::string& data, std::uint32_t crc,
                             const std::string& comment = "") {
  auto le = [](std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::string z;
  le(z, 0x04034b50, 4);
  le(z, 20, 2);  // version needed
  le(z, 0, 2);   // flags
  le(z, 0, 2);   // stored
  le(z, 0, 4);   // time and date
  le(z, crc, 4);
  le(z, data.size(), 4);
  le(z, data.size(), 4);
  le(z, name.size(), 2);
  le(z, 0, 2);
  z += name + data;
  const std::uint64_t directory = z.size();
  le(z, 0x02014b50, 4);
  le(z, 20, 2);  // made by
  le(z, 20, 2);  // needed
  le(z, 0, 2);
  le(z, 0, 2);
  le(z, 0, 4);
  le(z, crc, 4);
  le(z, data.size(), 4);
  le(z, data.size(), 4);
  le(z, name.size(), 2);
  le(z, 0, 2);  // extra
  le(z, 0, 2);  // comment
  le(z, 0, 2);  // disk
  le(z, 0, 2);  // internal attributes
  le(z, 0, 4);  // external attributes
  le(z, 0, 4);  // local header at 0
  z += name;
  const std::uint64_t directorySize = z.size() - directory;
  le(z, 0x06054b50, 4);
  le(z, 0, 2);
  le(z, 0, 2);
  le(z, 1, 2);
  le(z, 1, 2);
  le(z, directorySize, 4);
  le(z, directory, 4);
  le(z, comment.size(), 2);
  return z + comment;
}

// A tiled raster as a cloud-optimised GeoTIFF (the bytes of the file): `width` x `height`
// pixels of `type` in WGS84 with the frame `gt`, pixel (column, row) holding value(column, row),
// with overviews down to 512 pixels (nearest, so that the overviews hold values of the tile).
inline std::string cogOf(const Scratch& scratch, int width, int height, const double gt[6], GDALDataType type,
                         const std::function<double(int column, int row)>& value) {
  GDALAllRegister();
  GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", width, height, 1, type, nullptr);
  GDALSetGeoTransform(mem, const_cast<double*>(gt));
  GDALSetProjection(mem,
                    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                    "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433],AUTHORITY[\"EPSG\",\"4326\"]]");
  std::vector<double> row(static_cast<size_t>(width));
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) row[static_cast<size_t>(c)] = value(c, r);
    EXPECT_EQ(
        GDALRasterIO(GDALGetRasterBand(mem, 1), GF_Write, 0, r, width, 1, row.data(), width, 1, GDT_Float64, 0, 0),
        CE_None);
  }
  const std::string file = scratch / ("cog-" + std::to_string(std::rand()) + ".tif");
  const char* options[] = {"COMPRESS=DEFLATE", "BLOCKSIZE=512", "OVERVIEW_RESAMPLING=NEAREST", nullptr};
  GDALDatasetH cog =
      GDALCreateCopy(GDALGetDriverByName("COG"), file.c_str(), mem, 0, const_cast<char**>(options), nullptr, nullptr);
  EXPECT_NE(cog, nullptr);
  if (cog) GDALClose(cog);
  GDALClose(mem);
  std::string bytes = readAll(file);
  fs::remove(file);
  return bytes;
}

// A Copernicus-shaped tile (1 degree, `perDegree` pixels a degree, pixel centres on the whole
// degrees, Float32 metres) whose south-west corner is (south, west); metres(lat, lon) at each
// pixel centre.
inline std::string copernicusTile(const Scratch& scratch, int south, int west, int perDegree,
                                  const std::function<double(double lat, double lon)>& metres) {
  const double cell = 1.0 / perDegree;
  const double gt[6] = {west - cell / 2, cell, 0, south + 1 + cell / 2, 0, -cell};
  return cogOf(scratch, perDegree, perDegree, gt, GDT_Float32,
               [&](int c, int r) { return metres(south + 1 - r * cell, west + c * cell); });
}

// The heights of an SRTM tile (1201 x 1201, 3") at a point, bilinear between its posts; NaN
// outside. Written apart from the builder, after the format's description.
struct SrtmPosts {
  int south = 0, west = 0;
  std::vector<std::int16_t> posts;  // row-major from the north-west
  explicit SrtmPosts(const std::string& file, int southEdge, int westEdge) : south(southEdge), west(westEdge) {
    const std::string bytes = readAll(file);
    posts.resize(bytes.size() / 2);
    for (size_t i = 0; i < posts.size(); ++i)
      posts[i] = static_cast<std::int16_t>((static_cast<unsigned char>(bytes[2 * i]) << 8) |
                                           static_cast<unsigned char>(bytes[2 * i + 1]));
  }
  std::int16_t post(int row, int column) const { return posts[static_cast<size_t>(row) * 1201 + column]; }
  double at(double lat, double lon) const {
    const double y = (south + 1 - lat) * 1200, x = (lon - west) * 1200;
    if (x < 0 || y < 0 || x >= 1200 || y >= 1200) return std::nan("");
    const int r = static_cast<int>(y), c = static_cast<int>(x);
    const double fy = y - r, fx = x - c;
    return post(r, c) * (1 - fx) * (1 - fy) + post(r, c + 1) * fx * (1 - fy) + post(r + 1, c) * (1 - fx) * fy +
           post(r + 1, c + 1) * fx * fy;
  }
};

// A GeoNames row (19 columns) of a summit.
inline std::string geoNamesPeak(int id, double lat, double lon, int metres) {
  char row[256];
  std::snprintf(row, sizeof row,
                "%d\tPeak %d\tPeak %d\t\t%.5f\t%.5f\tT\tPK\tCH\t\tGR\t\t\t\t0\t%d\t%d\tEurope/Zurich\t2024-01-01\n", id,
                id, id, lat, lon, metres, metres - 10);
  return row;
}

// A GeoNames row (19 columns) of any place: `alternates` comma-separated, `elevation` < -1000 for none.
inline std::string geoNamesRow(int id, const std::string& name, const std::string& alternates, double lat, double lon,
                               const std::string& featureClass, const std::string& code, const std::string& country,
                               int elevation, long population = 0) {
  char row[1024];
  std::snprintf(row, sizeof row,
                "%d\t%s\t%s\t%s\t%.5f\t%.5f\t%s\t%s\t%s\t\t\t\t\t\t%ld\t%s\t%s\tEurope/Rome\t2024-01-01\n", id,
                name.c_str(), name.c_str(), alternates.c_str(), lat, lon, featureClass.c_str(), code.c_str(),
                country.c_str(), population, elevation < -1000 ? "" : std::to_string(elevation).c_str(),
                elevation < -1000 ? "" : std::to_string(elevation - 5).c_str());
  return row;
}

// The builder program run as a user runs it: exit status and everything it printed.
struct ProgramRun {
  int status = -1;  // -1 when it did not exit normally
  std::string output;
};

inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args) {
  std::string command = "'" + program + "'";
  for (const auto& a : args) command += " '" + a + "'";
  ProgramRun r;
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
    int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return r;
}

// Every regular file under a folder, relative, sorted.
inline std::vector<std::string> filesUnder(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace pd::testing
