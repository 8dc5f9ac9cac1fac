#include "info/LineGraph.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Localization.h"
#include "platform/Math.h"
#include "platform/Paths.h"

namespace info {

namespace {

constexpr double kLabelBoxHeight = 20;  // y label boxes, their top 10 above the value's height
constexpr double kLightGrey = 0.75;

void setColour(cairo_t* cr, const std::array<double, 4>& c) { cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3]); }

// Text left-aligned in a box whose top-left is (x, top), centred vertically in its height.
void textInBox(cairo_t* cr, const std::string& text, double x, double top, double height) {
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  const double baseline = top + (height + font.ascent - font.descent) / 2;
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, text.c_str());
}

std::string yLabel(const LineGraph& g, float value) {
  return platform::format(g.formatY.c_str(), static_cast<double>(value), g.unitY.c_str());
}

// First three characters (UTF-8 code points) of a text.
std::string firstThree(const std::string& text) {
  size_t end = 0;
  for (int count = 0; end < text.size() && count < 3; ++count) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

// The mean line across the plot, dashed, on a pixel row.
void drawMeanLine(cairo_t* cr, const LineGraph& g, const GraphScale& s) {
  const double m = s.margin;
  const int n = static_cast<int>(g.valuesY.size());
  cairo_set_line_width(cr, g.metrics.lineWidth / 2);
  const double dash[] = {4, 4};
  cairo_set_dash(cr, dash, 2, 0);
  const double row = std::floor(s.y(s.mean)) + 0.5;  // on a pixel row, crisp
  cairo_move_to(cr, m, row);
  cairo_line_to(cr, m + n * s.dx, row);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// Y labels: the zero line, the first value, the maximum, the minimum, the last value, the mean
// (with its line).
void drawYLabels(cairo_t* cr, const LineGraph& g, const GraphScale& s) {
  const auto yLabelAt = [&](float value, const std::string& text) {
    textInBox(cr, text, 0, std::floor(s.y(value) - 10), kLabelBoxHeight);
  };
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  yLabelAt(0, platform::format(" 0 %s", g.unitY.c_str()));
  if (g.valuesY.empty()) return;
  for (float v : {g.valuesY.front(), s.maximum, s.minimum, g.valuesY.back()}) yLabelAt(v, yLabel(g, v));
  if (g.drawMean) {
    setColour(cr, kColorTint);
    yLabelAt(s.mean, yLabel(g, s.mean));
    drawMeanLine(cr, g, s);
  }
}

// The curve: one segment from each value to the next.
void drawCurve(cairo_t* cr, const LineGraph& g, const GraphScale& s) {
  const int n = static_cast<int>(g.valuesY.size());
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_set_line_width(cr, g.metrics.lineWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i + 1 < n; ++i) {
    cairo_move_to(cr, s.x(i), s.y(g.valuesY[static_cast<size_t>(i)]));
    cairo_line_to(cr, s.x(i + 1), s.y(g.valuesY[static_cast<size_t>(i + 1)]));
  }
  cairo_stroke(cr);
}

// The x label of value i: its legend's first three characters, else its number and unit.
std::string xLabel(const LineGraph& g, int i) {
  if (!g.legendsX.empty())
    return "  " + firstThree(i < static_cast<int>(g.legendsX.size()) ? g.legendsX[static_cast<size_t>(i)] : "");
  return platform::format(
      "  %.0f %s", static_cast<double>(i < static_cast<int>(g.valuesX.size()) ? g.valuesX[static_cast<size_t>(i)] : 0),
      g.unitX.c_str());
}

// X labels, rotated a quarter turn to read upward in the bottom margin.
void drawXLabels(cairo_t* cr, const LineGraph& g, const GraphScale& s) {
  const double m = s.margin;
  const int n = static_cast<int>(g.valuesY.size());
  cairo_set_source_rgba(cr, kLightGrey, kLightGrey, kLightGrey, 1);
  cairo_set_font_size(cr, g.metrics.fontSize - 2);
  for (int i = 0; i < n; ++i) {
    const bool labelled = i == 0 || i == n - 1 || g.stepX == -1 || (g.stepX > 0 && i % g.stepX == 0);
    if (!labelled) continue;
    const std::string text = xLabel(g, i);
    cairo_save(cr);
    cairo_translate(cr, s.x(i) - 10, g.height - m);
    cairo_rotate(cr, -math::kPi / 2);
    // The box spans the margin below the axis (local x from −m to 0) and 5·dx across.
    cairo_rectangle(cr, -m, 0, m, 5 * s.dx);
    cairo_clip(cr);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_move_to(cr, -m, font.ascent);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
  }
}

// The surface's premultiplied ARGB pixels as straight-alpha RGBA.
platform::Image straightRgba(cairo_surface_t* surface, int width, int height) {
  cairo_surface_flush(surface);
  platform::Image image;
  image.width = width;
  image.height = height;
  image.bytesPerPixel = 4;
  image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    uint8_t* out = image.pixels.data() + static_cast<size_t>(y) * image.bytesPerRow();
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      const auto straight = [a](uint32_t c) {
        return static_cast<uint8_t>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
      };
      out[4 * x + 0] = straight((p >> 16) & 0xFF);
      out[4 * x + 1] = straight((p >> 8) & 0xFF);
      out[4 * x + 2] = straight(p & 0xFF);
      out[4 * x + 3] = static_cast<uint8_t>(a);
    }
  }
  return image;
}

}  // namespace

GraphScale graphScale(const LineGraph& g) {
  GraphScale s;
  s.margin = g.metrics.margin;
  s.height = g.height;
  const auto n = g.valuesY.size();
  if (n >= 1) {
    s.minimum = *std::min_element(g.valuesY.begin(), g.valuesY.end());
    s.maximum = *std::max_element(g.valuesY.begin(), g.valuesY.end());
    double sum = 0;
    for (float v : g.valuesY) sum += static_cast<double>(v);
    s.mean = static_cast<float>(sum / static_cast<double>(n));
    s.dx = (static_cast<float>(g.width) - s.margin - 10) / static_cast<float>(n);
  }
  // A curve that never rises above 0 (sea, a year without sun) stays on the zero line.
  if (s.maximum > 0) s.k = (static_cast<float>(g.height) - s.margin - 10) / s.maximum;
  return s;
}

platform::Image drawMoreInfoGraph(const LineGraph& g) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, g.width, g.height);
  cairo_t* cr = cairo_create(surface);
  setColour(cr, g.background);
  cairo_paint(cr);

  const GraphScale s = graphScale(g);
  cairo_select_font_face(cr, g.fontFamily.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, g.metrics.fontSize);
  drawYLabels(cr, g, s);
  drawCurve(cr, g, s);
  drawXLabels(cr, g, s);

  platform::Image image = straightRgba(surface, g.width, g.height);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return image;
}

std::optional<std::string> writeGraphPng(const platform::Image& image, const std::filesystem::path& path) {
  if (auto error = platform::outputFileError(path)) return "cannot write " + path.string() + ": " + *error;
  if (!platform::writePng(path, image.pixels.data(), image.width, image.height, image.bytesPerPixel))
    return "cannot write " + path.string();
  return std::nullopt;
}

}  // namespace info
