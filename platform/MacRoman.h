#pragma once
#include <optional>
#include <string>

namespace platform {

// The place catalogues are 8-bit Mac OS Roman text; the service speaks UTF-8.

// Mac OS Roman bytes of a UTF-8 text; nothing when the text is not valid UTF-8 or holds a
// character that Mac OS Roman cannot represent.
std::optional<std::string> utf8ToMacRoman(const std::string& utf8);
// Same, with every unrepresentable character or invalid byte replaced by "?".
std::string utf8ToMacRomanLossy(const std::string& utf8);
// UTF-8 text of Mac OS Roman bytes (every byte has a character).
std::string macRomanToUtf8(const std::string& macRoman);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool isValidUtf8(const std::string& text);
// Number of characters of a valid UTF-8 text.
size_t utf8Length(const std::string& text);

}  // namespace platform
