#include "source_folders.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace pd {

std::vector<SourceFolder> sourceFolders(const std::string& user, const std::string& shared, const std::string& cache) {
  std::vector<SourceFolder> out;
  if (!user.empty()) out.push_back({"--sources", user});
  if (!shared.empty()) out.push_back({"../shared/data", shared});
  if (!cache.empty()) out.push_back({"cache", cache});
  return out;
}

std::optional<Located> locate(const std::vector<SourceFolder>& folders, const std::vector<std::string>& relatives) {
  for (const auto& f : folders)
    for (const auto& r : relatives) {
      fs::path p = fs::path(f.dir) / r;
      std::error_code ec;
      if (fs::is_regular_file(p, ec)) return Located{p.string(), f.label};
    }
  return std::nullopt;
}

std::string defaultCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string cache = xdg && *xdg ? xdg : std::string(home && *home ? home : ".") + "/.cache";
  return cache + "/panorama-data";
}

std::string defaultSharedDir(const std::string& toolsDir) {
  for (const std::string& c : {std::string("../shared/data"), toolsDir + "/../../shared/data"}) {
    std::error_code ec;
    if (fs::is_directory(c, ec)) return fs::weakly_canonical(c, ec).string();
  }
  return {};
}

}  // namespace pd
