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
// Web addresses, and mail addresses for the mail program; never a control character (an opener
// may read its argument as lines).
bool isWebAddress(const std::string& url) {
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("mailto:", 0) == 0;
}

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
  if (wait)
    result.exitStatus = waitFor(pid);
  else
    std::thread([pid] { waitFor(pid); }).detach();
  return result;
}

std::string mailtoAddress(const std::string& to, const std::string& subject) {
  auto encode = [](const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.' || c == '~' || c == '@') {
        out += static_cast<char>(c);
      } else {
        static const char* hex = "0123456789ABCDEF";
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
    return out;
  };
  return "mailto:" + encode(to) + "?subject=" + encode(subject);
}

}  // namespace platform
