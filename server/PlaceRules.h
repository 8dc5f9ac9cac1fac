#pragma once
#include <optional>
#include <string>

namespace server {

// Limits on what the service stores. A record of the user place catalogue must stay within
// 199 bytes with its line feed (readers use a 200-byte line buffer): 32 bytes of numbers and
// separators leave 167 for the name and the description in Mac OS Roman.
inline constexpr size_t kMaxNameLength = 40;          // characters
inline constexpr size_t kMaxDescriptionLength = 120;  // characters
inline constexpr size_t kMaxLocationLength = 60;      // characters
inline constexpr size_t kMaxIdLength = 64;
inline constexpr int kMinAltitude = -100, kMaxAltitude = 5000;
inline constexpr long kMaxAbsScore = 1000000;

// Why a field is refused, or nothing when it is acceptable. The texts are the answers' payloads.
// A place text: valid UTF-8, representable in Mac OS Roman, no TAB, line break or other control
// character, at most `maxLength` characters; the name must not be empty.
std::optional<std::string> checkPlaceText(const std::string& text, size_t maxLength, bool mayBeEmpty, const char* what);
// An identifier (user id, feed id): 1 … 64 of letters, digits and "-".
std::optional<std::string> checkIdentifier(const std::string& text, const char* what);

// Strict numbers: the whole text must be the number.
std::optional<double> parseDecimal(const std::string& text);
std::optional<long> parseInteger(const std::string& text);

// Inside the covered area (45.8°–47.85° N, 5.9°–10.5° E).
bool insideCoveredArea(double latitude, double longitude);

}  // namespace server
