#include "platform/OpenUrl.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {

namespace {
bool isWebAddress(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

OpenUrlResult openUrl(const std::string& url, bool wait, const std::string& opener) {
  OpenUrlResult result;
  if (!isWebAddress(url)) {
    result.error = "not a web address: " + url;
    return result;
  }
  std::vector<char*> argv = {const_cast<char*>(opener.c_str()), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    result.error = error == ENOENT ? opener + " was not found: install it (package xdg-utils) to open web addresses"
                                   : "cannot start " + opener + ": " + std::strerror(error);
    return result;
  }
  result.started = true;
  if (wait) result.exitStatus = waitFor(pid);
  else std::thread([pid] { waitFor(pid); }).detach();
  return result;
}

}  // namespace platform
