#include "platform/LoadedModules.h"

#include <dlfcn.h>
#include <link.h>

#if defined(__SANITIZE_ADDRESS__)
#define PANORAMA_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PANORAMA_LEAK_CHECKER 1
#endif
#endif

namespace platform {

std::vector<std::string> loadedModulePaths() {
  std::vector<std::string> paths;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        // The program itself and the kernel's vDSO have no file name here.
        if (info->dlpi_name && info->dlpi_name[0] == '/')
          static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
        return 0;
      },
      &paths);
  return paths;
}

int keepLoadedModulesForLeakReport() {
#if defined(PANORAMA_LEAK_CHECKER)
  int pinned = 0;
  for (const auto& path : loadedModulePaths()) {
    // RTLD_NOLOAD takes a reference to a module already loaded (nothing new is loaded);
    // RTLD_NODELETE keeps it mapped after its last dlclose. The reference is never dropped.
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ++pinned;
  }
  return pinned;
#else
  return 0;
#endif
}

}  // namespace platform
