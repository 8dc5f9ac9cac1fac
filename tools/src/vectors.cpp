#include "vectors.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "grid.h"

namespace pd {

std::vector<Feature> readTopoJson(const std::string& text, const std::string& object) {
  auto j = nlohmann::json::parse(text);
  double sx = 1, sy = 1, tx = 0, ty = 0;
  bool quantised = j.contains("transform");
  if (quantised) {
    sx = j["transform"]["scale"][0];
    sy = j["transform"]["scale"][1];
    tx = j["transform"]["translate"][0];
    ty = j["transform"]["translate"][1];
  }
  std::vector<std::vector<LonLat>> arcs;
  for (const auto& a : j["arcs"]) {
    std::vector<LonLat> pts;
    double x = 0, y = 0;
    for (const auto& p : a) {
      double px = p[0].get<double>(), py = p[1].get<double>();
      if (quantised) {
        x += px;
        y += py;
        pts.push_back({x * sx + tx, y * sy + ty});
      } else {
        pts.push_back({px, py});
      }
    }
    arcs.push_back(std::move(pts));
  }
  auto ring = [&](const nlohmann::json& idx) {
    Ring r;
    for (const auto& iv : idx) {
      int i = iv.get<int>();
      bool rev = i < 0;
      const auto& a = arcs.at(static_cast<size_t>(rev ? ~i : i));  // throws on an arc that is not there
      std::vector<LonLat> pts(a.begin(), a.end());
      if (rev) std::reverse(pts.begin(), pts.end());
      // consecutive arcs share their joining point
      size_t start = r.empty() ? 0 : 1;
      r.insert(r.end(), pts.begin() + static_cast<long>(std::min(start, pts.size())), pts.end());
    }
    return r;
  };
  std::vector<Feature> out;
  if (!j["objects"].contains(object)) return out;
  for (const auto& g : j["objects"][object]["geometries"]) {
    Feature f;
    if (g.contains("id")) f.id = g["id"].is_string() ? g["id"].get<std::string>() : g["id"].dump();
    if (g.contains("properties") && g["properties"].is_object() && g["properties"].contains("name"))
      f.name = g["properties"]["name"].get<std::string>();
    std::string type = g.value("type", "");
    if (type == "Polygon") {
      std::vector<Ring> poly;
      for (const auto& r : g["arcs"]) poly.push_back(ring(r));
      f.polygons.push_back(std::move(poly));
    } else if (type == "MultiPolygon") {
      for (const auto& p : g["arcs"]) {
        std::vector<Ring> poly;
        for (const auto& r : p) poly.push_back(ring(r));
        f.polygons.push_back(std::move(poly));
      }
    } else {
      continue;
    }
    out.push_back(std::move(f));
  }
  return out;
}

namespace {
template <class Fn>
void scanFill(const Feature& f, int w, int h, double x0, double y0, double step, Fn&& fn);
}

void rasterise(const Feature& f, std::vector<std::uint8_t>& mask, int w, int h, double x0, double y0, double step,
               std::uint8_t value) {
  scanFill(f, w, h, x0, y0, step, [&](int x, int y) { mask[static_cast<size_t>(y) * w + x] = value; });
}

std::vector<size_t> rasteriseCells(const Feature& f, int w, int h) {
  std::vector<size_t> cells;
  scanFill(f, w, h, 0, 0, 1, [&](int x, int y) { cells.push_back(static_cast<size_t>(y) * w + x); });
  return cells;
}

namespace {
template <class Fn>
void scanFill(const Feature& f, int w, int h, double x0, double y0, double step, Fn&& fn) {
  struct Edge {
    double x1, y1, x2, y2;
  };
  std::vector<Edge> edges;
  double ymin = 1e300, ymax = -1e300;
  for (const auto& poly : f.polygons)
    for (const auto& r : poly)
      for (size_t i = 0; i + 1 < r.size() + 1 && r.size() > 1; ++i) {
        const LonLat& a = r[i];
        const LonLat& b = r[(i + 1) % r.size()];
        double ax = (gridX(a.lon) - x0) / step, ay = (gridY(a.lat) - y0) / step;
        double bx = (gridX(b.lon) - x0) / step, by = (gridY(b.lat) - y0) / step;
        if (ay == by) continue;
        edges.push_back({ax, ay, bx, by});
        ymin = std::min({ymin, ay, by});
        ymax = std::max({ymax, ay, by});
      }
  if (edges.empty()) return;
  int ya = std::max(0, static_cast<int>(std::ceil(ymin)));
  int yb = std::min(h - 1, static_cast<int>(std::floor(ymax)));
  std::vector<double> xs;
  for (int y = ya; y <= yb; ++y) {
    xs.clear();
    for (const auto& e : edges) {
      double lo = std::min(e.y1, e.y2), hi = std::max(e.y1, e.y2);
      if (y < lo || y >= hi) continue;
      xs.push_back(e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      int xa = std::max(0, static_cast<int>(std::ceil(xs[i])));
      int xb = std::min(w - 1, static_cast<int>(std::floor(xs[i + 1])));
      for (int x = xa; x <= xb; ++x) fn(x, y);
    }
  }
}
}  // namespace

bool pointInFeature(const Feature& f, double lon, double lat) {
  bool in = false;
  for (const auto& poly : f.polygons)
    for (const auto& r : poly)
      for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        if (((r[i].lat > lat) != (r[j].lat > lat)) &&
            lon < (r[j].lon - r[i].lon) * (lat - r[i].lat) / (r[j].lat - r[i].lat) + r[i].lon)
          in = !in;
      }
  return in;
}

double areaKm2(const Feature& f) {
  double total = 0;
  for (const auto& poly : f.polygons)
    for (size_t k = 0; k < poly.size(); ++k) {
      const auto& r = poly[k];
      if (r.size() < 3) continue;
      double lat0 = r[0].lat * std::numbers::pi / 180.0;
      double a = 0;
      for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        double xi = r[i].lon * 111.32 * std::cos(lat0), yi = r[i].lat * 110.574;
        double xj = r[j].lon * 111.32 * std::cos(lat0), yj = r[j].lat * 110.574;
        a += (xj + xi) * (yj - yi);
      }
      a = std::fabs(a) / 2.0;
      total += k == 0 ? a : -a;
    }
  return total;
}

}  // namespace pd
