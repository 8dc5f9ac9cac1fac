#pragma once
// The detail view's line graph (elevation profile, year sun) drawn with Cairo into an RGBA image:
// y labels on the left margin, x labels rotated in the bottom margin, the curve in white and the
// mean in the tint colour. UI-free; the window uploads the image as a texture, the command line
// writes it as a PNG file.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Image.h"

namespace info {

// Sizes of the two device classes (the desktop draws as a tablet).
struct GraphMetrics {
  float fontSize = 13, lineWidth = 2, margin = 60;
  static GraphMetrics tablet() { return {13, 2, 60}; }
  static GraphMetrics phone() { return {11, 1, 50}; }
};

// The tint colour of the interface (the mean), red, green, blue, alpha 0 … 1.
inline constexpr std::array<double, 4> kColorTint = {1.0, 0.62, 0.1, 1.0};

struct LineGraph {
  int width = 600, height = 400;  // pixels
  GraphMetrics metrics = GraphMetrics::tablet();
  int stepX = 1;  // a label every stepX values; −1 every value, 0 only the first
  std::string unitX;
  std::vector<std::string> legendsX;  // x label texts (first three characters shown); empty: numbers
  std::vector<float> valuesX;
  std::string unitY;
  std::string formatY = " %.0f %s";  // printf format of a y label: (value, unit)
  std::vector<float> valuesY;
  bool drawMean = false;
  std::array<double, 4> background = {0.11, 0.11, 0.13, 1.0};
  std::string fontFamily = "DejaVu Sans";
};

// Where the graph puts things, for the drawing and for tests.
struct GraphScale {
  float minimum = 99999, maximum = -99999, mean = 0;
  float k = 0;   // pixels per unit of y; 0 when the maximum is not above 0 (everything on the zero line)
  float dx = 0;  // pixels per value along x
  float margin = 60;
  int height = 0;
  float y(float value) const { return static_cast<float>(height) - margin - value * k; }
  float x(int i) const { return margin + static_cast<float>(i) * dx; }
};
GraphScale graphScale(const LineGraph& graph);

// Draws the graph into an RGBA image (straight alpha) of graph.width × graph.height.
platform::Image drawMoreInfoGraph(const LineGraph& graph);

// Writes the image as a PNG file; the error text when it cannot be written.
std::optional<std::string> writeGraphPng(const platform::Image& image, const std::filesystem::path& path);

}  // namespace info
