#include "platform/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
std::atomic<bool> g_enabled{true};
std::atomic<int> g_level{-1};  // -1: not read from the environment yet

LogLevel currentLevel() {
  int level = g_level.load();
  if (level < 0) {
    LogLevel chosen = LogLevel::kWarning;
    if (const char* name = std::getenv("PANORAMA_LOG")) logLevelFromName(name, chosen);
    int expected = -1;
    g_level.compare_exchange_strong(expected, static_cast<int>(chosen));
    level = g_level.load();
  }
  return static_cast<LogLevel>(level);
}

void write(LogLevel level, const char* prefix, const char* format, va_list args) {
  if (!g_enabled || static_cast<int>(level) < static_cast<int>(currentLevel())) return;
  char buffer[2048];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  std::fprintf(stderr, "%s%s\n", prefix, buffer);
}
}  // namespace

bool logLevelFromName(const std::string& name, LogLevel& level) {
  if (name == "debug")
    level = LogLevel::kDebug;
  else if (name == "warning")
    level = LogLevel::kWarning;
  else if (name == "error")
    level = LogLevel::kError;
  else if (name == "quiet")
    level = LogLevel::kQuiet;
  else
    return false;
  return true;
}

void setLogLevel(LogLevel level) { g_level = static_cast<int>(level); }
LogLevel logLevel() { return currentLevel(); }

void setLogEnabled(bool enabled) { g_enabled = enabled; }
bool logEnabled() { return g_enabled; }

void log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(LogLevel::kDebug, "", format, args);
  va_end(args);
}

void warn(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(LogLevel::kWarning, "warning: ", format, args);
  va_end(args);
}

void logError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(LogLevel::kError, "error: ", format, args);
  va_end(args);
}

}  // namespace platform
