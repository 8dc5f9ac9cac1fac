#include "astro/StarCatalog.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace astro {

float readNumericWindow(const std::string& line, int tabIndex, int width) {
  size_t start = 0;
  for (int t = 0; t < tabIndex; ++t) {
    size_t tab = line.find('\t', start);
    if (tab == std::string::npos) return 0;
    start = tab + 1;
  }
  const std::string window = line.substr(start, static_cast<size_t>(width));
  // Longest prefix of the form [spaces][sign]digits[.digits]; nothing else is skipped.
  size_t i = 0;
  while (i < window.size() && window[i] == ' ') ++i;
  size_t begin = i;
  if (i < window.size() && (window[i] == '-' || window[i] == '+')) ++i;
  size_t digits = 0;
  while (i < window.size() && std::isdigit(static_cast<unsigned char>(window[i]))) ++i, ++digits;
  if (i < window.size() && window[i] == '.') {
    ++i;
    while (i < window.size() && std::isdigit(static_cast<unsigned char>(window[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  return std::strtof(window.substr(begin, i - begin).c_str(), nullptr);
}

StarRecord parseStarLine(const std::string& line) {
  StarRecord r;
  r.name = line.substr(0, line.find('\t'));
  r.raHours = readNumericWindow(line, 1, 3);
  r.raMinutes = readNumericWindow(line, 2, 3);
  r.decDegrees = readNumericWindow(line, 3, 3);
  r.decMinutes = readNumericWindow(line, 4, 3);
  r.magnitude = readNumericWindow(line, 5, 4);
  r.distance = readNumericWindow(line, 6, 4);
  return r;
}

LinkedStar parseLinkedStarLine(const std::string& line) {
  LinkedStar s;
  s.raHours = readNumericWindow(line.substr(0, line.find('\t')), 0, kLineBuffer);
  s.raMinutes = readNumericWindow(line, 1, 3);
  s.decDegrees = readNumericWindow(line, 2, 3);
  s.decMinutes = readNumericWindow(line, 3, 3);
  s.link = static_cast<int>(readNumericWindow(line, 4, 4));
  return s;
}

ConstellationVertex parseConstellationVertexLine(const std::string& line) {
  ConstellationVertex v;
  v.raHours = readNumericWindow(line.substr(0, line.find('\t')), 0, kLineBuffer);
  v.raMinutes = readNumericWindow(line, 1, 3);
  v.decDegrees = readNumericWindow(line, 2, 3);
  v.decMinutes = readNumericWindow(line, 3, 3);
  v.u = readNumericWindow(line, 4, 8);
  v.v = readNumericWindow(line, 5, 8);
  return v;
}

std::optional<std::vector<std::string>> readCatalogueLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (path.empty() || !in) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.size() > kLineBuffer - 1) line.resize(kLineBuffer - 1);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::optional<std::vector<StarRecord>> readStarFile(const std::string& path) {
  auto lines = readCatalogueLines(path);
  if (!lines) return std::nullopt;
  std::vector<StarRecord> records;
  records.reserve(lines->size());
  for (const auto& l : *lines) records.push_back(parseStarLine(l));
  return records;
}

std::optional<std::vector<LinkedStar>> readLinkedStarFile(const std::string& path) {
  auto lines = readCatalogueLines(path);
  if (!lines) return std::nullopt;
  std::vector<LinkedStar> stars;
  for (const auto& l : *lines) {
    if (static_cast<int>(stars.size()) == kMaxLinkedStars) break;
    stars.push_back(parseLinkedStarLine(l));
  }
  return stars;
}

std::optional<std::vector<ConstellationVertex>> readConstellationImageFile(const std::string& path) {
  auto lines = readCatalogueLines(path);
  if (!lines) return std::nullopt;
  std::vector<ConstellationVertex> vertices;
  for (const auto& l : *lines) {
    if (static_cast<int>(vertices.size()) == kMaxConstellationVertices) break;
    vertices.push_back(parseConstellationVertexLine(l));
  }
  return vertices;
}

}  // namespace astro
