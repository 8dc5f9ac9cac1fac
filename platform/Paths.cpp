#include "platform/Paths.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#ifndef PANORAMA_DATA_DIR
#define PANORAMA_DATA_DIR ""
#endif
#ifndef PANORAMA_SOURCE_DIR
#define PANORAMA_SOURCE_DIR ""
#endif
#ifndef PANORAMA_INSTALL_DATA_DIR
#define PANORAMA_INSTALL_DATA_DIR "/usr/local/share/panorama"
#endif

namespace fs = std::filesystem;

namespace platform {

namespace {
constexpr const char* kAppFolder = "panorama";

fs::path xdgFolder(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  fs::path base;
  if (value && *value && fs::path(value).is_absolute()) {
    base = value;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : "/tmp") / fallbackUnderHome;
  }
  fs::path folder = base / kAppFolder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

std::mutex g_searchMutex;
std::vector<fs::path> g_searchPath;
bool g_searchPathSet = false;

std::vector<fs::path> defaultSearchPath() {
  std::vector<fs::path> folders;
  if (const char* env = std::getenv("PANORAMA_RESOURCES"); env && *env) {
    std::stringstream list(env);
    std::string item;
    while (std::getline(list, item, ':'))
      if (!item.empty()) folders.emplace_back(item);
#ifdef PANORAMA_LOCALE_DIR
    folders.emplace_back(PANORAMA_LOCALE_DIR);  // the compiled catalogues come with the program
#endif
    return folders;
  }
  if (*PANORAMA_DATA_DIR) folders.emplace_back(PANORAMA_DATA_DIR);
  if (*PANORAMA_SOURCE_DIR) {
    folders.emplace_back(fs::path(PANORAMA_SOURCE_DIR) / "resources");
    folders.emplace_back(fs::path(PANORAMA_SOURCE_DIR) / "shaders");
  }
#ifdef PANORAMA_LOCALE_DIR
  folders.emplace_back(PANORAMA_LOCALE_DIR);
#endif
  folders.emplace_back(PANORAMA_INSTALL_DATA_DIR);
  return folders;
}
}  // namespace

fs::path documentsDirectory() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }
fs::path cachesDirectory() { return xdgFolder("XDG_CACHE_HOME", ".cache"); }
fs::path configDirectory() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

std::vector<fs::path> Resources::searchPath() {
  std::lock_guard lock(g_searchMutex);
  if (!g_searchPathSet) {
    g_searchPath = defaultSearchPath();
    g_searchPathSet = true;
  }
  return g_searchPath;
}

void Resources::setSearchPath(std::vector<fs::path> folders) {
  std::lock_guard lock(g_searchMutex);
  g_searchPath = std::move(folders);
  g_searchPathSet = true;
}

void Resources::resetSearchPath() {
  std::lock_guard lock(g_searchMutex);
  g_searchPathSet = false;
}

std::optional<fs::path> Resources::find(const std::string& fileName) {
  if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..")
    return std::nullopt;
  for (const auto& folder : searchPath()) {
    fs::path candidate = folder / fileName;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> Resources::find(const std::string& name, const std::string& type) {
  return find(type.empty() ? name : name + "." + type);
}

bool copyFile(const fs::path& from, const fs::path& to) {
  auto bytes = readFile(from);
  if (!bytes) return false;
  return writeFileAtomically(to, *bytes);
}

bool writeFileAtomically(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  fs::path temporary = path;
  temporary += ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      fs::remove(temporary, ec);
      return false;
    }
  }
  if (std::FILE* f = std::fopen(temporary.c_str(), "rb")) {
    ::fsync(fileno(f));
    std::fclose(f);
  }
  fs::rename(temporary, path, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return buffer.str();
}

}  // namespace platform
