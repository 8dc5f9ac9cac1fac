#pragma once
#include <string>

namespace platform {

// One line to the standard error stream, printf-style.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs the message and ends the process with status 1 (missing resource, broken GL context...).
[[noreturn]] void fatalError(const std::string& message);

// Silences log() (tests and machine-readable command output).
void setLogEnabled(bool enabled);
bool logEnabled();

}  // namespace platform
