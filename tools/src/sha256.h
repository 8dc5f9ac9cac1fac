// SHA-256 of files, as lowercase hex.
#pragma once
#include <string>

namespace pd {

// Empty when the file cannot be read.
std::string sha256File(const std::string& path);
std::string sha256Text(const std::string& bytes);

}  // namespace pd
