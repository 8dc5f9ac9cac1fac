// Source files as the builder's origins serve them, made by the tests: a scratch folder, SRTM
// tiles of a known height function, and zip archives written through GDAL's zip writer.
#pragma once
#include <cpl_vsi.h>
#include <gtest/gtest.h>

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

}  // namespace pd::testing
