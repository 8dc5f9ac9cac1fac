#include "platform/OpenUrl.h"

#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

extern char** environ;

namespace platform {

std::vector<std::string> openUrlArguments(const std::string& address) {
  if (address.empty() || address[0] == '-') return {};
  for (unsigned char c : address)
    if (c < 0x20 || c == 0x7f) return {};
  return {"xdg-open", address};
}

bool openUrl(const std::string& address) {
  auto arguments = openUrlArguments(address);
  if (arguments.empty()) return false;
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // The handler's exit is of no interest; a detached waiter reaps it.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

std::string mailtoAddress(const std::string& to, const std::string& subject) {
  auto encode = [](const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.' || c == '~' || c == '@') {
        out += static_cast<char>(c);
      } else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += hex;
      }
    }
    return out;
  };
  return "mailto:" + encode(to) + "?subject=" + encode(subject);
}

}  // namespace platform
