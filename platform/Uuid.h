#pragma once
#include <string>

namespace platform {
// A new random UUID in its standard upper-case text form (8-4-4-4-12 hexadecimal digits).
std::string newUuidString();
}  // namespace platform
