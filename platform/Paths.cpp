#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <sstream>

#include "platform/Log.h"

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

namespace {

std::string systemError(const std::string& what, const fs::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

// The folder a file of `path` lives in ("." for a bare name).
fs::path folderOf(const fs::path& path) {
  const fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// What `path` is, when it is something other than a regular file or nothing.
std::optional<std::string> notAFile(const fs::path& path, const struct stat& info) {
  if (S_ISREG(info.st_mode)) return std::nullopt;
  if (S_ISDIR(info.st_mode)) return path.string() + " is a folder, not a file";
  if (S_ISLNK(info.st_mode)) return path.string() + " is a symbolic link, not a file";
  return path.string() + " is not a regular file (a device, pipe or socket)";
}

// A name for the temporary file: hidden, in the target's folder, with 12 random characters.
fs::path temporaryName(const fs::path& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::random_device random;  // the kernel's generator
  std::string name = "." + path.filename().string().substr(0, 64) + ".";
  for (int i = 0; i < 12; ++i) name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
  return folderOf(path) / (name + ".tmp");
}

// Creates the temporary file exclusively (never an existing name, never through a link).
int createTemporary(const fs::path& path, fs::path& temporary, std::string& error) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = temporaryName(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      error = systemError("cannot create a file in", folderOf(path), errno);
      return -1;
    }
  }
  error = "cannot create a temporary file of a unique name in " + folderOf(path).string();
  return -1;
}

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The rename reaches the disk with the folder's entry.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<std::string> outputFileError(const fs::path& path) {
  if (path.empty()) return "no file name given";
  if (!path.has_filename()) return path.string() + " names a folder, not a file";
  const fs::path folder = folderOf(path);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    if (errno == ENOENT) return "the folder " + folder.string() + " does not exist";
    return systemError("cannot use the folder", folder, errno);
  }
  if (!S_ISDIR(info.st_mode)) return folder.string() + " is not a folder";
  if (::lstat(path.c_str(), &info) == 0) return notAFile(path, info);
  if (errno != ENOENT) return systemError("cannot write", path, errno);
  return std::nullopt;
}

std::optional<std::string> writeFile(const fs::path& path, const std::string& bytes) {
  if (auto error = outputFileError(path)) return error;
  fs::path temporary;
  std::string error;
  const int fd = createTemporary(path, temporary, error);
  if (fd < 0) return error;
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  const int writeErrno = errno;
  if (::close(fd) != 0 || !written) {
    ::unlink(temporary.c_str());
    return systemError("cannot write", path, written ? errno : writeErrno);
  }
  // Checked again just before the rename: what appeared at the target meanwhile is left alone.
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (auto notFile = notAFile(path, info)) {
      ::unlink(temporary.c_str());
      return notFile;
    }
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int renameErrno = errno;
    ::unlink(temporary.c_str());
    return systemError("cannot write", path, renameErrno);
  }
  syncFolder(folderOf(path));
  return std::nullopt;
}

bool writeFileAtomically(const fs::path& path, const std::string& bytes) {
  auto error = writeFile(path, bytes);
  if (error) platform::warn("%s", error->c_str());
  return !error;
}

namespace {

// What keeps a file of this kind from being read as a file, if anything.
std::optional<std::string> notReadable(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return std::nullopt;
  if (S_ISDIR(info.st_mode)) return "a folder, not a file";
  return "not a regular file (a device, pipe or socket)";
}

// Opens a file for reading without blocking on a pipe and without becoming a terminal's
// controlling process; refuses what is not a regular file.
int openRegularFile(const fs::path& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  if (auto notFile = notReadable(info)) {
    error = *notFile;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> readInputFile(const fs::path& path, size_t maxBytes, std::string& error) {
  const int fd = openRegularFile(path, error);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      error = "larger than " + std::to_string(maxBytes) + " bytes";
      ::close(fd);
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::string error;
  return readInputFile(path, std::numeric_limits<size_t>::max(), error);
}

std::optional<std::string> inputFileError(const fs::path& path) {
  std::string error;
  const int fd = openRegularFile(path, error);
  if (fd < 0) return error;
  ::close(fd);
  return std::nullopt;
}

}  // namespace platform
