#pragma once
#include <string>

namespace platform {

// One line to the standard error stream, printf-style.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Silences log() (tests and machine-readable command output).
void setLogEnabled(bool enabled);
bool logEnabled();

}  // namespace platform
