#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Per-user folders under the XDG base directories, created on first use.
//   documents: $XDG_DATA_HOME/panorama   (settings, user places, update stamp)
//   caches:    $XDG_CACHE_HOME/panorama  (place catalogues copied from the resources)
//   config:    $XDG_CONFIG_HOME/panorama (user defaults)
std::filesystem::path documentsDirectory();
std::filesystem::path cachesDirectory();
std::filesystem::path configDirectory();

// Read-only application resources, looked up by file name in an ordered list of folders:
// $PANORAMA_RESOURCES (colon-separated) when set, else the generated data folder of the build,
// the repository's resources/ and shaders/, and the installed share folder.
class Resources {
 public:
  static std::vector<std::filesystem::path> searchPath();
  static void setSearchPath(std::vector<std::filesystem::path> folders);
  static void resetSearchPath();

  // Full path of the first file of that name, or nothing.
  static std::optional<std::filesystem::path> find(const std::string& fileName);
  // name + "." + type, as resource look-ups by name and type do.
  static std::optional<std::filesystem::path> find(const std::string& name, const std::string& type);
  static bool exists(const std::string& fileName) { return find(fileName).has_value(); }
};

// Copies a file; false on any failure (the destination is left untouched then).
bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Writes bytes to a temporary file beside the target and renames it over the target.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);
std::optional<std::string> readFile(const std::filesystem::path& path);

}  // namespace platform
