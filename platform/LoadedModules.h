#pragma once
// Shared objects loaded at run time (a GL driver loads its own modules behind EGL).
#include <string>
#include <vector>

namespace platform {

// In builds with the leak checker, keeps every shared object loaded now resident until the
// process ends, so that allocations made inside a run-time loaded driver keep their module and
// function names in the leak report (and can be matched by the run's suppressions) even after the
// driver closes its modules. Returns the number of modules pinned; does nothing (0) in other builds.
int keepLoadedModulesForLeakReport();

// The paths of the shared objects loaded now, in load order (the program itself excluded).
std::vector<std::string> loadedModulePaths();

}  // namespace platform
