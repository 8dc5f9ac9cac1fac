#pragma once
#include <cstddef>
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

// Every file the program writes goes through writeFile: the bytes go to a new temporary file of
// a unique name in the target's folder (created exclusively, never through a symbolic link), which
// is then renamed over the target, so a reader sees the old file or the new one and nothing
// half-written. The target must be a regular file or absent, and its folder must exist: a missing
// folder is never created, a folder, device, pipe or symbolic link at the target is left alone.
// Returns what went wrong ("the folder /x does not exist", "/x/y is a folder", …), nothing when
// the file is written.
std::optional<std::string> writeFile(const std::filesystem::path& path, const std::string& bytes);
// The same rule checked without writing: why `path` cannot be written, nothing when it can (the
// commands check their output files before they start working).
std::optional<std::string> outputFileError(const std::filesystem::path& path);
// writeFile's outcome as a flag.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// The whole content of a regular file; nothing for a folder, a device or a pipe, a file that does
// not exist or cannot be read, or a read error.
std::optional<std::string> readFile(const std::filesystem::path& path);
// readFile for files the user names on the command line: also refuses a file larger than
// `maxBytes`, and says why in `error` ("a folder, not a file", "Permission denied", …; callers
// name the file).
std::optional<std::string> readInputFile(const std::filesystem::path& path, size_t maxBytes, std::string& error);
// Why the file the user named cannot be read as an input file (as readInputFile says it), nothing
// when it can be opened.
std::optional<std::string> inputFileError(const std::filesystem::path& path);

}  // namespace platform
