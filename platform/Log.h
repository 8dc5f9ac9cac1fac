#pragma once
#include <string>

namespace platform {

// What reaches the standard error stream. Developer output (log) is debug level; by default only
// warnings and errors show. PANORAMA_LOG=debug|warning|error|quiet chooses the level (read once,
// at the first message), and --verbose or setLogLevel later.
enum class LogLevel { kDebug = 0, kWarning = 1, kError = 2, kQuiet = 3 };

// One line at debug level: the objects' lifetimes, the loading stages, what was chosen.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One line "warning: …": something did not work as it should, the program goes on.
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One line "error: …".
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

void setLogLevel(LogLevel level);
LogLevel logLevel();
// The level a name gives ("debug", "warning", "error", "quiet"); false for any other.
bool logLevelFromName(const std::string& name, LogLevel& level);

// Silences every line (tests and machine-readable command output), or lets the level decide again.
void setLogEnabled(bool enabled);
bool logEnabled();

}  // namespace platform
