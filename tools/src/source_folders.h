// Where the builder looks for a source file, in the order the folders win: the user's own
// folder (--sources), the team's copy beside the repository (../shared/data), then the cache
// that `panorama-data fetch` fills.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace pd {

struct SourceFolder {
  std::string label;  // for messages and the build log: "--sources", "../shared/data", "cache"
  std::string dir;
};

// Folders that are empty strings are left out.
std::vector<SourceFolder> sourceFolders(const std::string& user, const std::string& shared, const std::string& cache);

struct Located {
  std::string path;   // the file found
  std::string label;  // the folder's label
};

// The first folder holding one of `relatives` (tried in order within each folder).
std::optional<Located> locate(const std::vector<SourceFolder>& folders, const std::vector<std::string>& relatives);

// $XDG_CACHE_HOME/panorama-data, or ~/.cache/panorama-data.
std::string defaultCacheDir();
// ../shared/data beside the working directory or beside the repository holding `toolsDir`; empty
// when neither exists.
std::string defaultSharedDir(const std::string& toolsDir);

}  // namespace pd
