// Runs one scenario for the leak-report test and exits; the leak checker's verdict at exit is the
// result. Scenarios: "closed" (a run-time module holding a block is closed), "pinned" (the same
// after keepLoadedModulesForLeakReport), "ours" (pinned, and this program leaks a block itself).
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/LoadedModules.h"

void* volatile lost = nullptr;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: leak_probe MODULE closed|pinned|ours\n");
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  auto hold = reinterpret_cast<void (*)()>(dlsym(module, "holdBlock"));
  if (!hold) return 2;
  hold();
  if (std::strcmp(argv[2], "closed") != 0) platform::keepLoadedModulesForLeakReport();
  dlclose(module);
  if (std::strcmp(argv[2], "ours") == 0) {
    lost = std::malloc(64);
    lost = nullptr;
  }
  return 0;
}
