// Source files as the builder's origins serve them, made by the tests: a scratch folder, SRTM
// tiles of a known height function, zip archives written through GDAL's zip writer or laid out
// by hand, GeoNames rows; and the builder program run as a user runs it.
#pragma once
#include <cpl_vsi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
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

// A GeoNames row (19 columns) of a summit.
inline std::string geoNamesPeak(int id, double lat, double lon, int metres) {
  char row[256];
  std::snprintf(row, sizeof row,
                "%d\tPeak %d\tPeak %d\t\t%.5f\t%.5f\tT\tPK\tCH\t\tGR\t\t\t\t0\t%d\t%d\tEurope/Zurich\t2024-01-01\n", id,
                id, id, lat, lon, metres, metres - 10);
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
