// Runs one scenario for the leak-report test and exits; the leak checker's verdict at exit is the
// result. Scenarios: "closed" (a run-time module holding a block is closed), "pinned" (the same
// after keepLoadedModulesForLeakReport), "ours" (pinned, and this program leaks a block itself),
// "thread-block" (the module's per-thread block lands 16 bytes into a page, where the leak checker's
// guess at the loader's block header reads a neighbour's bytes; exit status 3 if it could not be
// placed there).
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/LoadedModules.h"

void* volatile lost = nullptr;

namespace {

constexpr std::uintptr_t kPage = 4096;

// The module's per-thread block is 16 bytes, so the allocator takes it from the same size class as
// these blocks; they fill the class until the next free block starts a page.
int placeThreadBlock(void* module) {
  auto value = reinterpret_cast<long* (*)()>(dlsym(module, "threadValue"));
  if (!value) return 2;
  static void* kept[1 << 16];
  for (size_t i = 0; i < sizeof kept / sizeof kept[0]; ++i) {
    kept[i] = std::malloc(16);
    if ((reinterpret_cast<std::uintptr_t>(kept[i]) & (kPage - 1)) == kPage - 16) break;
  }
  const auto placed = reinterpret_cast<std::uintptr_t>(value()) & (kPage - 1);
  if (placed != 16) {
    std::fprintf(stderr, "the per-thread block is %zu bytes into its page, not 16\n", static_cast<size_t>(placed));
    return 3;
  }
  return 0;
}

}  // namespace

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
  if (std::strcmp(argv[2], "thread-block") == 0) return placeThreadBlock(module);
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
