#include "server/PlaceRules.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/MacRoman.h"
#include "terrain/TileGrid.h"

namespace server {

std::optional<std::string> checkPlaceText(const std::string& text, size_t maxLength, bool mayBeEmpty,
                                          const char* what) {
  std::string name(what);
  if (text.empty()) {
    if (mayBeEmpty) return std::nullopt;
    return name + " is empty";
  }
  if (!platform::isValidUtf8(text)) return name + " is not UTF-8 text";
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return name + " holds a tab, line break or control character";
  if (platform::utf8Length(text) > maxLength) return name + " is too long";
  if (!platform::utf8ToMacRoman(text)) return name + " holds characters that cannot be stored";
  return std::nullopt;
}

std::optional<std::string> checkIdentifier(const std::string& text, const char* what) {
  std::string name(what);
  if (text.empty() || text.size() > kMaxIdLength) return "bad " + name;
  for (unsigned char c : text)
    if (!(std::isalnum(c) && c < 0x80) && c != '-') return "bad " + name;
  return std::nullopt;
}

std::optional<double> parseDecimal(const std::string& text) {
  if (text.empty() || text.size() > 32 || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  for (char c : text)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+')) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long> parseInteger(const std::string& text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  for (size_t k = i; k < text.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
  return std::strtol(text.c_str(), nullptr, 10);
}

bool insideCoveredArea(double latitude, double longitude) { return terrain::isInsideCoveredArea(latitude, longitude); }

}  // namespace server
