#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/LoadedModules.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecker = true;
#else
constexpr bool kLeakChecker = false;
#endif

namespace {

bool isLoaded(const std::string& fileName) {
  auto paths = platform::loadedModulePaths();
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) {
    return p.size() >= fileName.size() && p.compare(p.size() - fileName.size(), fileName.size(), fileName) == 0;
  });
}

}  // namespace

TEST(LoadedModules, ListsTheSharedObjectsOfTheProcess) {
  auto paths = platform::loadedModulePaths();
  EXPECT_TRUE(std::any_of(paths.begin(), paths.end(),
                          [](const std::string& p) { return p.find("libc.so") != std::string::npos; }));
  for (const auto& p : paths) EXPECT_EQ(p.front(), '/') << p;
}

// A module loaded at run time and closed again (as a GL driver closes its own) stays mapped in
// builds with the leak checker once pinned, and goes away as usual in other builds.
TEST(LoadedModules, PinnedModuleOutlivesItsLastClose) {
  const char* name = "libexif.so.12";
  ASSERT_FALSE(isLoaded(name)) << "the test needs a library this binary does not link";
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  ASSERT_TRUE(isLoaded(name));
  int pinned = platform::keepLoadedModulesForLeakReport();
  dlclose(handle);
  if (kLeakChecker) {
    EXPECT_GT(pinned, 0);
    EXPECT_TRUE(isLoaded(name));
  } else {
    EXPECT_EQ(pinned, 0);
    EXPECT_FALSE(isLoaded(name));
  }
}
