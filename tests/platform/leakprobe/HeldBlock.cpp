// A module that keeps a block for its whole life through a static pointer, as a GL driver does,
// and is closed by its user before the process ends.
#include <cstdlib>

namespace {
void* held = nullptr;
}

extern "C" void holdBlock() { held = std::realloc(held, 128); }
