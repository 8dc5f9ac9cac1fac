#include "platform/CorruptFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace platform {

namespace {

// Renames without replacing an existing target: 0, or the errno of the failure (EEXIST when the
// target exists). Where the file system cannot rename that way, a hard link and an unlink do it.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::optional<std::filesystem::path> keepCorruptFileAside(const std::filesystem::path& path) {
  constexpr int kMostCopies = 10000;  // a bound on the search, far beyond any real count
  for (int n = 1; n <= kMostCopies; ++n) {
    std::filesystem::path aside = path;
    aside += ".corrupt-" + std::to_string(n);
    const int failure = renameWithoutReplacing(path, aside);
    if (failure == 0) return aside;
    if (failure != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace platform
