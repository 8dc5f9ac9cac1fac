// A module that keeps a block for its whole life through a static pointer, as a GL driver does,
// and is closed by its user before the process ends.
#include <cstdlib>

namespace {
void* held = nullptr;
}

extern "C" void holdBlock() { held = std::realloc(held, 128); }

// A per-thread value of the module: the loader gives each thread its own small heap block for it on
// first use, as it does for a GL driver's per-thread state.
namespace {
thread_local long threadValues[2];
}

extern "C" long* threadValue() { return threadValues; }
