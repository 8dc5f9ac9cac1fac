#include "places.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>

#include "alternate_names.h"
#include "grid.h"
#include "place_lines.h"
#include "records.h"

namespace pd {

namespace {
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> f;
  size_t s = 0;
  while (true) {
    size_t t = line.find('\t', s);
    if (t == std::string::npos) {
      f.push_back(line.substr(s));
      break;
    }
    f.push_back(line.substr(s, t - s));
    s = t + 1;
  }
  return f;
}
int countAlt(const std::string& s) {
  if (s.empty()) return 0;
  return static_cast<int>(std::count(s.begin(), s.end(), ',')) + 1;
}
int notabilityBonus(int altCount) { return altCount >= 10 ? 2 : altCount >= 4 ? 1 : 0; }
int clampClass(int c) { return std::clamp(c, 1, 9); }
// The whole field as a finite number.
bool number(const std::string& field, double& value) {
  char* end = nullptr;
  value = std::strtod(field.c_str(), &end);
  return !field.empty() && end == field.c_str() + field.size() && std::isfinite(value);
}
}  // namespace

std::vector<GeoRow> parseGeoNames(const std::string& text, const GeoBox& box) {
  std::vector<GeoRow> rows;
  long lineNumber = 0, named = 0;
  auto bad = [&](const std::string& what) {
    throw std::runtime_error("line " + std::to_string(lineNumber) + " " + what + "; not a GeoNames dump");
  };
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    auto f = splitTabs(line);
    if (f.size() != kGeoNamesColumns)
      bad("has " + std::to_string(f.size()) + " columns, not " + std::to_string(kGeoNamesColumns));
    GeoRow r;
    if (!number(f[4], r.lat) || std::fabs(r.lat) > 90) bad("has the latitude \"" + f[4] + "\"");
    if (!number(f[5], r.lon) || std::fabs(r.lon) > 180) bad("has the longitude \"" + f[5] + "\"");
    if (!f[15].empty() && !number(f[15], r.elevation)) bad("has the elevation \"" + f[15] + "\"");
    if (!f[16].empty() && f[16] != "-9999" && !number(f[16], r.dem)) bad("has the terrain height \"" + f[16] + "\"");
    if (f[1].empty()) continue;
    ++named;
    if (!box.holds(r.lat, r.lon)) continue;
    r.name = f[1];
    r.altNames = f[3];
    r.altCount = countAlt(f[3]);
    r.fclass = f[6];
    r.fcode = f[7];
    r.country = f[8];
    r.population = std::atol(f[14].c_str());
    rows.push_back(std::move(r));
  }
  if (named == 0) throw std::runtime_error("holds no rows; not a GeoNames dump");
  return rows;
}

int populationClass(long p) {
  if (p >= 300000) return 1;
  if (p >= 100000) return 2;
  if (p >= 30000) return 3;
  if (p >= 10000) return 4;
  if (p >= 3000) return 5;
  if (p >= 1000) return 6;
  if (p >= 300) return 7;
  return 8;
}

int elevationClass(double m) {
  if (m >= 4000) return 1;
  if (m >= 3500) return 2;
  if (m >= 3000) return 3;
  if (m >= 2500) return 4;
  if (m >= 2000) return 5;
  if (m >= 1500) return 6;
  if (m >= 1000) return 7;
  return 8;
}

std::string catalogueFile(PlaceKind k) {
  switch (k) {
    case PlaceKind::City:
      return "cityCoord.txt";
    case PlaceKind::CityAll:
      return "cityCoord_all.txt";
    case PlaceKind::Peak:
      return "peakCoord.txt";
    case PlaceKind::Pass:
      return "passCoord.txt";
    case PlaceKind::Glacier:
      return "glacierCoord.txt";
    case PlaceKind::Lake:
      return "seeCoord.txt";
    case PlaceKind::Building:
      return "buildingCoord.txt";
  }
  return "";
}

PlaceSets classifyPlaces(const std::vector<GeoRow>& geonames, const std::vector<GeoRow>& towns,
                         const LakeAreaFn& lakeArea) {
  PlaceSets out;
  auto add = [&](PlaceKind k, const GeoRow& r, int cls, double rank) {
    if (tileNumber(r.lat, r.lon) == 0) return;
    Place p;
    p.name = r.name;
    p.lat = r.lat;
    p.lon = r.lon;
    p.sizeClass = clampClass(cls);
    p.elevation = r.elevation;
    p.rank = rank;
    p.fcode = r.fcode;
    p.languageNames = searchableAlternates(r.name, r.altNames);
    out.byKind[k].push_back(std::move(p));
  };
  static const std::set<std::string> buildings = {"CSTL", "CH",   "CTRR", "HUT", "HUTS", "TOWR", "DAM",  "MSTY", "RUIN",
                                                  "OBS",  "OBPT", "MNMT", "PAL", "FT",   "CVNT", "TMPL", "SHRN", "MUS"};
  auto town = [&](const GeoRow& r, bool swissRow) {
    bool seat = r.fcode == "PPLC" || r.fcode == "PPLA" || r.fcode == "PPLA2";
    int cls = r.population > 0 ? populationClass(r.population) : (r.fcode == "PPL" || seat ? 7 : 8);
    if (seat && cls > 5) cls = 5;
    if (r.population >= 1000 || seat) add(PlaceKind::City, r, cls, static_cast<double>(r.population));
    add(PlaceKind::CityAll, r, cls, static_cast<double>(r.population));
    (void)swissRow;
  };
  for (const auto& r : geonames) {
    const std::string& c = r.fcode;
    if (r.fclass == "P") {
      town(r, true);
    } else if (r.fclass == "T" && (c == "PK" || c == "MT" || c == "PKS" || c == "HLL")) {
      double e = r.elevation > -1e8 ? r.elevation : r.dem;
      int cls = (e > -1e8 ? elevationClass(e) : 7) - notabilityBonus(r.altCount) + (c == "HLL" ? 1 : 0);
      add(PlaceKind::Peak, r, cls, e + 100.0 * r.altCount);
    } else if (r.fclass == "T" && c == "PASS") {
      double e = r.elevation > -1e8 ? r.elevation : r.dem;
      int cls = (e > -1e8 ? elevationClass(e) + 1 : 7) - notabilityBonus(r.altCount);
      add(PlaceKind::Pass, r, cls, 100.0 * r.altCount + e / 10.0);
    } else if (r.fclass == "H" && c == "GLCR") {
      int cls = 6 - notabilityBonus(r.altCount) - (r.altCount >= 20 ? 2 : 0);
      add(PlaceKind::Glacier, r, cls, r.altCount);
    } else if (r.fclass == "H" && (c == "LK" || c == "LKS" || c == "RSV")) {
      double area = lakeArea ? lakeArea(r.lat, r.lon) : 0.0;
      int cls;
      if (area >= 100)
        cls = 1;
      else if (area >= 30)
        cls = 2;
      else if (area >= 10)
        cls = 3;
      else if (area >= 3)
        cls = 4;
      else if (area > 0)
        cls = 5;
      else
        cls = 7 - notabilityBonus(r.altCount);
      GeoRow lake = r;
      if (lake.elevation < -1e8) lake.elevation = r.dem;  // the lake surface in the SRTM column
      add(PlaceKind::Lake, lake, cls, area * 1000.0 + r.altCount);
    } else if (r.fclass == "S" && buildings.count(c)) {
      int base = (c == "CSTL" || c == "MSTY" || c == "DAM") ? 4 : (c == "HUT" || c == "OBPT") ? 5 : 6;
      add(PlaceKind::Building, r, base - notabilityBonus(r.altCount), r.altCount);
    }
  }
  for (const auto& r : towns) {
    if (r.country == "CH" || r.fclass != "P") continue;
    town(r, false);
  }
  for (auto& [k, v] : out.byKind) {
    std::stable_sort(v.begin(), v.end(), [](const Place& a, const Place& b) {
      if (a.sizeClass != b.sizeClass) return a.sizeClass < b.sizeClass;
      if (a.rank != b.rank) return a.rank > b.rank;
      if (a.name != b.name) return a.name < b.name;
      if (a.lat != b.lat) return a.lat < b.lat;
      return a.lon < b.lon;
    });
  }
  return out;
}

std::string catalogueText(const std::vector<Place>& places) {
  std::string s;
  for (const auto& p : places) {
    // The other entries' names first, then the place's names in other languages, each once.
    std::vector<std::string> alternates;
    std::set<std::string> seen = {foldName(p.name)};
    for (const auto* names : {&p.alternates, &p.languageNames})
      for (const auto& name : *names)
        if (seen.insert(foldName(name)).second) alternates.push_back(toMacRoman(name));
    s += placeLineWithExtras(toMacRoman(p.name), p.lat, p.lon, p.sizeClass, tileNumber(p.lat, p.lon), p.prominence,
                             alternates);
  }
  return s;
}

}  // namespace pd
