#include "map.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "parallel.h"

namespace pd {

Image reliefMap(const Field& h, const CoverFields& cover, const std::vector<std::uint8_t>& landCover,
                const std::vector<Feature>& borders, const std::vector<MapTown>& towns, int threads) {
  const int W = kMapW, H = kMapH;
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
  unsigned char* data = cairo_image_surface_get_data(surf);
  int stride = cairo_image_surface_get_stride(surf);
  cairo_surface_flush(surf);
  parallelRows(H, threads, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < W; ++x) {
        double gx = 2 * x + 0.5, gy = 2 * y + 0.5;
        std::uint8_t rgb[3], unused[3];
        groundColours(h, cover, gx, gy, rgb, unused,
                      landCover.empty() ? std::uint8_t{0} : landCover[static_cast<size_t>(y) * W + x]);
        // stronger relief than on the ground textures, for reading the map
        double s = cover.shade.bilinear(gx, gy);
        double k = cover.water.bilinear(gx, gy) > 0.5 ? 1.0 : 0.55 + 0.75 * s;
        auto* p = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride) + x;
        auto ch = [&](int c) { return static_cast<std::uint32_t>(std::clamp(rgb[c] * k, 0.0, 255.0)); };
        *p = (ch(0) << 16) | (ch(1) << 8) | ch(2);
      }
  });
  cairo_surface_mark_dirty(surf);
  cairo_t* cr = cairo_create(surf);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  auto toMap = [](const LonLat& p, double& x, double& y) {
    x = gridX(p.lon) / 2.0;
    y = gridY(p.lat) / 2.0;
  };
  // Borders: a light casing under a dashed dark line.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& f : borders)
      for (const auto& poly : f.polygons)
        for (const auto& ring : poly) {
          if (ring.size() < 2) continue;
          double x, y;
          toMap(ring[0], x, y);
          cairo_move_to(cr, x, y);
          for (size_t i = 1; i < ring.size(); ++i) {
            toMap(ring[i], x, y);
            cairo_line_to(cr, x, y);
          }
        }
    if (pass == 0) {
      cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
      cairo_set_line_width(cr, 9);
      cairo_set_dash(cr, nullptr, 0, 0);
    } else {
      cairo_set_source_rgba(cr, 0.55, 0.1, 0.3, 0.9);
      cairo_set_line_width(cr, 4);
      double dash[2] = {18, 8};
      cairo_set_dash(cr, dash, 2, 0);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  cairo_set_dash(cr, nullptr, 0, 0);
  // Towns, largest first; a label is left out where it would cover an earlier one.
  std::vector<MapTown> list = towns;
  std::stable_sort(list.begin(), list.end(),
                   [](const MapTown& a, const MapTown& b) { return a.population > b.population; });
  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> taken;
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  for (const auto& t : list) {
    if (t.population < 15000) break;
    double x, y;
    toMap({t.lon, t.lat}, x, y);
    if (x < 0 || y < 0 || x >= W || y >= H) continue;
    double size = t.population >= 100000 ? 44 : t.population >= 40000 ? 36 : 30;
    double dot = t.population >= 100000 ? 11 : 8;
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, t.name.c_str(), &ext);
    double tx = x + dot + 6, ty = y + ext.height / 2 - 2;
    if (tx + ext.width > W - 4) tx = x - dot - 6 - ext.width;
    Box b{tx - 4, ty - ext.height - 4, tx + ext.width + 4, ty + 8};
    bool clash = false;
    for (const auto& o : taken)
      if (!(b.x1 < o.x0 || b.x0 > o.x1 || b.y1 < o.y0 || b.y0 > o.y1)) clash = true;
    if (clash && t.population < 100000) continue;
    taken.push_back(b);
    cairo_arc(cr, x, y, dot, 0, 2 * std::numbers::pi);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.15, 0.1, 0.1);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    cairo_move_to(cr, tx, ty);
    cairo_text_path(cr, t.name.c_str());
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 7);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0.1, 0.08, 0.08);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surf);
  Image out(W, H, 3);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      std::uint32_t v = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
      std::uint8_t* p = out.at(x, y);
      p[0] = static_cast<std::uint8_t>(v >> 16);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      p[2] = static_cast<std::uint8_t>(v);
    }
  cairo_surface_destroy(surf);
  return out;
}

}  // namespace pd
