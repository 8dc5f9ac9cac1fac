#include "platform/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
std::atomic<bool> g_enabled{true};
}

void setLogEnabled(bool enabled) { g_enabled = enabled; }
bool logEnabled() { return g_enabled; }

void log(const char* format, ...) {
  if (!g_enabled) return;
  char buffer[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::fprintf(stderr, "%s\n", buffer);
}

}  // namespace platform
