#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace pd {

namespace {

std::string systemError() { return std::strerror(errno); }

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// ".<name>.<16 random hex digits>.tmp" beside the target.
std::string temporaryName(const std::string& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::filesystem::path t(target);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
  return (t.parent_path() / ("." + t.filename().string() + suffix)).string();
}

}  // namespace

std::string refusedTarget(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  return std::string("exists and is ") + kindOf(st.st_mode) + ", not a regular file; it is left as it is";
}

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {
  if (std::string why = refusedTarget(target_); !why.empty()) {
    fail(why);
    return;
  }
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = temporaryName(target_);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    fail("cannot create a temporary file beside it: " + systemError());
    temporary_.clear();
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool OutputFile::fail(const std::string& what) {
  if (error_.empty()) error_ = what;
  return false;
}

bool OutputFile::write(const void* data, size_t size) {
  if (!ok()) return false;
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("cannot write: " + systemError());
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::commit() {
  if (!ok()) return false;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail("cannot write: " + systemError());
  // Checked again: the target may have been replaced since the temporary file was made.
  if (std::string why = refusedTarget(target_); !why.empty()) return fail(why);
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return fail("cannot rename into place: " + systemError());
  committed_ = true;
  return true;
}

bool writeFileAtomic(const std::string& path, const void* data, size_t size, std::string* error) {
  OutputFile out(path);
  bool ok = out.write(data, size) && out.commit();
  if (!ok && error) *error = out.error();
  return ok;
}

std::FILE* openNamedFile(const std::string& path, bool append, std::string* error) {
  auto failed = [&](const std::string& why) -> std::FILE* {
    if (error) *error = why;
    return nullptr;
  };
  if (std::string why = refusedTarget(path); !why.empty()) return failed(why);
  // Non-blocking, so that a named pipe put in its place cannot hold the open.
  int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : 0), 0666);
  if (fd < 0) return failed("cannot be opened: " + systemError());
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return failed("is not a regular file");
  }
  if ((!append && ::ftruncate(fd, 0) != 0) || ::fcntl(fd, F_SETFL, append ? O_APPEND : 0) != 0) {
    ::close(fd);
    return failed("cannot be written: " + systemError());
  }
  std::FILE* f = ::fdopen(fd, append ? "ab" : "wb");
  if (!f) {
    ::close(fd);
    return failed("cannot be written: " + systemError());
  }
  return f;
}

}  // namespace pd
