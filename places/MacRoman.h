#pragma once
#include <string>
#include <string_view>

namespace places {

// Catalogue names are 8-bit Mac OS Roman text; labels and output show them as UTF-8. Bytes that
// cannot be converted are dropped.
std::string macRomanToUtf8(std::string_view text);

}  // namespace places
