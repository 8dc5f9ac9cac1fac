// Place catalogues from GeoNames rows: kinds, size classes and the catalogue files.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pd {

struct GeoRow {
  std::string name, altNames, fclass, fcode, country;
  double lat = 0, lon = 0;
  long population = 0;
  double elevation = -1e9;  // surveyed, -1e9 when unknown
  double dem = -1e9;        // SRTM value in the dump, -1e9 when unknown
  int altCount = 0;         // number of alternate names: a measure of how well known it is
};

constexpr size_t kGeoNamesColumns = 19;

// A latitude-longitude box (degrees).
struct GeoBox {
  double south = -90, north = 90, west = -180, east = 180;
  bool holds(double lat, double lon) const { return lat >= south && lat <= north && lon >= west && lon <= east; }
};

// Parses the 19-column GeoNames text (empty lines and rows without a name are passed over),
// keeping the rows inside `box`. Throws std::runtime_error naming the first line that is not a
// sound row (another number of columns, a coordinate out of range, a height that is no number),
// or when there is no row at all.
std::vector<GeoRow> parseGeoNames(const std::string& text, const GeoBox& box = {});

enum class PlaceKind { City = 0, CityAll = 1, Peak = 2, Pass = 6, Glacier = 7, Lake = 8, Building = 10 };

struct Place {
  std::string name;  // UTF-8
  double lat = 0, lon = 0;
  int sizeClass = 5;
  double elevation = -1e9;  // surveyed elevation when known (peaks, passes, lakes)
  double rank = 0;          // secondary ordering key, larger first
  std::string fcode;
  double prominence = -1;               // peaks: metres (place_lines.hpp, field 6); < 0 not known
  std::vector<std::string> alternates;  // UTF-8: the names of other entries at this point (field 7)
  // UTF-8: the place's own other names and spellings in GeoNames (field 7, after `alternates`).
  std::vector<std::string> languageNames;
};

using LakeAreaFn = std::function<double(double lat, double lon)>;  // km2 of the outline holding the point, 0 if none

struct PlaceSets {
  std::map<PlaceKind, std::vector<Place>> byKind;
};

// Classifies the rows of the GeoNames country dumps and the border-area town rows (rows of
// countries without a dump, from the worldwide towns list) into the kinds; keeps only places
// inside the tile grid.
PlaceSets classifyPlaces(const std::vector<GeoRow>& geonames, const std::vector<GeoRow>& towns,
                         const LakeAreaFn& lakeArea);

int populationClass(long population);
int elevationClass(double metres);

std::string catalogueFile(PlaceKind k);
// The file text: one place line per place in the given order.
std::string catalogueText(const std::vector<Place>& places);

}  // namespace pd
