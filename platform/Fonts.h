#pragma once
// Fonts of the Debian font packages, found through fontconfig.
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The file of the font fontconfig matches for `pattern` (e.g. "DejaVu Sans:style=Bold") when the
// match is of `family` (fontconfig answers with some other font rather than none), else
// `fallback` when that file exists, else nothing.
std::optional<std::filesystem::path> findFont(const std::string& pattern, const std::string& family,
                                              const std::filesystem::path& fallback);

}  // namespace platform
