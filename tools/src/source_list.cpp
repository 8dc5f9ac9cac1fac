#include "source_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace pd {

namespace {

using nlohmann::json;

std::string requiredText(const json& j, const char* key, const std::string& where) {
  if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
    throw std::runtime_error(where + ": missing \"" + key + "\"");
  return j[key].get<std::string>();
}

int requiredInteger(const json& j, const char* key, const std::string& where) {
  if (!j.contains(key) || !j[key].is_number_integer()) throw std::runtime_error(where + ": missing \"" + key + "\"");
  return j[key].get<int>();
}

bool isHexDigest(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

SourceFile parseFile(const json& jf, const std::string& where) {
  SourceFile f;
  f.path = requiredText(jf, "path", where);
  if (!isSafeRelativePath(f.path)) throw std::runtime_error(where + ": unsafe path \"" + f.path + "\"");
  f.url = requiredText(jf, "url", where + " " + f.path);
  f.member = jf.value("member", "");
  f.sha256 = jf.value("sha256", "");
  if (!f.sha256.empty() && !isHexDigest(f.sha256))
    throw std::runtime_error(where + " " + f.path + ": sha256 is not 64 lowercase hex digits");
  if (jf.contains("size")) f.size = jf["size"].get<std::int64_t>();
  return f;
}

// "tiles": {"south", "north", "west", "east", "step", "path", "url"}: one file per tile whose
// south-west corner lies on the lattice from (south, west) to (north, east), both included.
std::vector<SourceFile> expandTiles(const json& jt, const std::string& where) {
  const std::string at = where + " tiles";
  const int south = requiredInteger(jt, "south", at), north = requiredInteger(jt, "north", at);
  const int west = requiredInteger(jt, "west", at), east = requiredInteger(jt, "east", at);
  const int step = jt.value("step", 1);
  const std::string path = requiredText(jt, "path", at), url = requiredText(jt, "url", at);
  if (step < 1 || south > north || west > east || south < -90 || north >= 90 || west < -180 || east >= 180)
    throw std::runtime_error(at + ": not a sound range of tiles");
  for (const auto& pattern : {path, url})
    if (pattern.find("{N}") == std::string::npos || pattern.find("{E}") == std::string::npos)
      throw std::runtime_error(at + ": \"" + pattern + "\" does not name the tile with {N} and {E}");
  std::vector<SourceFile> files;
  for (int lat = south; lat <= north; lat += step)
    for (int lon = west; lon <= east; lon += step) {
      SourceFile f;
      f.path = expandCell(path, lat, lon);
      f.url = expandCell(url, lat, lon);
      f.south = lat;
      f.west = lon;
      f.cell = cellName(lat, lon);
      if (!isSafeRelativePath(f.path)) throw std::runtime_error(at + ": unsafe path \"" + f.path + "\"");
      files.push_back(std::move(f));
    }
  return files;
}

RasterShape parseRasterShape(const json& jr, const std::string& where) {
  const std::string at = where + " raster";
  RasterShape r;
  if (!jr.contains("tileDegrees") || !jr["tileDegrees"].is_number()) throw std::runtime_error(at + ": no tileDegrees");
  r.tileDegrees = jr["tileDegrees"].get<double>();
  r.pixelsPerDegree = requiredInteger(jr, "pixelsPerDegree", at);
  r.halfPixelOrigin = jr.value("halfPixelOrigin", false);
  r.type = requiredText(jr, "type", at);
  r.min = jr.value("min", 0.0);
  r.max = jr.value("max", 0.0);
  if (jr.contains("values")) r.values = jr["values"].get<std::vector<int>>();
  r.colourResolution = jr.value("sampling", "height") == "colour";
  if (r.tileDegrees <= 0 || r.pixelsPerDegree <= 0 || (r.values.empty() && r.min >= r.max))
    throw std::runtime_error(at + ": not a sound shape (tile size, resolution, and a value range or values)");
  return r;
}

void parseChecks(const json& js, Source& s, const std::string& where) {
  s.check = js.value("check", "");
  if (s.check != "" && s.check != "geonames" && s.check != "raster")
    throw std::runtime_error(where + ": unknown check \"" + s.check + "\"");
  if (s.check == "geonames") {
    s.minRows = js.value("minRows", 1L);
    s.country = requiredText(js, "country", where);
  }
  if (s.check == "raster") {
    if (!js.contains("raster")) throw std::runtime_error(where + ": a raster check needs \"raster\"");
    s.raster = parseRasterShape(js["raster"], where);
  }
  s.window = js.value("window", false);
  if (s.window && s.check != "raster") throw std::runtime_error(where + ": a window read needs the raster check");
}

Source parseSource(const json& js, const SourceList& list) {
  Source s;
  s.id = requiredText(js, "id", "source list");
  const std::string where = "source " + s.id;
  s.name = requiredText(js, "name", where);
  s.licence = requiredText(js, "licence", where);
  s.attribution = requiredText(js, "attribution", where);
  s.note = js.value("note", "");
  if (js.contains("documentation")) s.documentation = js["documentation"].get<std::vector<std::string>>();
  s.fallbackFor = js.value("fallbackFor", "");
  parseChecks(js, s, where);
  if (js.contains("tiles")) s.files = expandTiles(js["tiles"], where);
  if (js.contains("files") && js["files"].is_array())
    for (const auto& jf : js["files"]) s.files.push_back(parseFile(jf, where));
  if (s.files.empty()) throw std::runtime_error(where + ": no \"files\" nor \"tiles\"");
  for (size_t i = 0; i < s.files.size(); ++i) {
    const std::string& path = s.files[i].path;
    bool twice = list.file(path) != nullptr;
    for (size_t k = 0; k < i; ++k) twice = twice || s.files[k].path == path;
    if (twice) throw std::runtime_error(where + ": \"" + path + "\" listed twice");
  }
  return s;
}

void checkFallbacks(const SourceList& list) {
  for (const auto& s : list.sources) {
    if (s.fallbackFor.empty()) continue;
    auto primary = std::find_if(list.sources.begin(), list.sources.end(),
                                [&](const Source& o) { return o.id == s.fallbackFor && o.id != s.id; });
    if (primary == list.sources.end())
      throw std::runtime_error("source " + s.id + ": falls back for \"" + s.fallbackFor + "\", which is not listed");
  }
}

}  // namespace

bool isSafeRelativePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/' || path.find('\\') != std::string::npos) return false;
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/'))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

std::string cellName(int south, int west) {
  char name[32];
  std::snprintf(name, sizeof name, "%c%02d%c%03d", south < 0 ? 'S' : 'N', std::abs(south), west < 0 ? 'W' : 'E',
                std::abs(west));
  return name;
}

std::string expandCell(const std::string& pattern, int south, int west) {
  const std::string cell = cellName(south, west);
  std::string out = pattern;
  for (auto [key, value] : {std::pair<std::string, std::string>{"{N}", cell.substr(0, 3)}, {"{E}", cell.substr(3)}})
    for (size_t at; (at = out.find(key)) != std::string::npos;) out.replace(at, key.size(), value);
  return out;
}

const Source* SourceList::sourceOf(const std::string& path) const {
  for (const auto& s : sources)
    for (const auto& f : s.files)
      if (f.path == path) return &s;
  return nullptr;
}

const SourceFile* SourceList::file(const std::string& path) const {
  for (const auto& s : sources)
    for (const auto& f : s.files)
      if (f.path == path) return &f;
  return nullptr;
}

SourceList parseSourceList(const std::string& text) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("source list: ") + e.what());
  }
  if (!doc.contains("sources") || !doc["sources"].is_array())
    throw std::runtime_error("source list: missing \"sources\"");
  SourceList list;
  try {
    for (const auto& js : doc["sources"]) list.sources.push_back(parseSource(js, list));
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("source list: ") + e.what());
  }
  checkFallbacks(list);
  return list;
}

SourceList loadSourceList(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the source list " + file);
  std::stringstream ss;
  ss << in.rdbuf();
  return parseSourceList(ss.str());
}

}  // namespace pd
