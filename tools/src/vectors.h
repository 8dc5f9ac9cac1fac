// Polygons and lines from TopoJSON files (longitude/latitude), and their rasterisation
// onto the height grid.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pd {

struct LonLat {
  double lon, lat;
};
using Ring = std::vector<LonLat>;
struct Feature {
  std::string id, name;
  std::vector<std::vector<Ring>> polygons;  // each polygon: outer ring then holes
};

// Reads one object ("lakes", "countries", ...) of a TopoJSON text (none when the text has no
// such object). Throws on bad JSON and on geometry that refers to arcs the text lacks.
std::vector<Feature> readTopoJson(const std::string& text, const std::string& object);

// Even-odd fill of a feature's polygons into a mask of w x h samples whose sample (x, y)
// lies at grid position (x0 + x * step, y0 + y * step) of the height grid.
void rasterise(const Feature& f, std::vector<std::uint8_t>& mask, int w, int h, double x0, double y0, double step,
               std::uint8_t value = 1);
// The indices (y * w + x) of the grid samples inside the feature.
std::vector<size_t> rasteriseCells(const Feature& f, int w, int h);
bool pointInFeature(const Feature& f, double lon, double lat);
double areaKm2(const Feature& f);

}  // namespace pd
