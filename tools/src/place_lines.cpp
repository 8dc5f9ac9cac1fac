#include "place_lines.h"

#include <cmath>
#include <cstdio>

#include "records.h"

namespace pd {

std::string placeLineWithExtras(const std::string& macName, double lat, double lon, int sizeClass, int tile,
                                double prominence, const std::vector<std::string>& macAlternates) {
  std::string line = placeLine(macName, lat, lon, sizeClass, tile);
  if (prominence < 0 && macAlternates.empty()) return line;
  line.pop_back();  // the line feed
  char field[32] = "";
  if (prominence >= 0) std::snprintf(field, sizeof field, "%.0f", std::round(prominence));
  line += '\t';
  line += field;
  std::string names;
  for (const auto& alternate : macAlternates) {
    std::string name = alternate;
    for (char& c : name)
      if (c == kAlternateSeparator || c == '\t' || c == '\n' || c == '\r') c = ' ';
    const size_t grown = names.size() + (names.empty() ? 0 : 1) + name.size();
    if (name.empty() || line.size() + 1 + grown + 1 > kMaxLineBytes) continue;
    if (!names.empty()) names += kAlternateSeparator;
    names += name;
  }
  if (!names.empty()) line += '\t' + names;
  return line + "\n";
}

}  // namespace pd
