#include "pickers/MapPicker.h"

#include <cstdio>

#include "terrain/TileGrid.h"

namespace pickers {

namespace {
constexpr double kLatitudeSpan = terrain::kMaxLatitude - terrain::kMinLatitude;
constexpr double kLongitudeSpan = terrain::kMaxLongitude - terrain::kMinLongitude;
}  // namespace

MapGeometry MapGeometry::fit(float viewWidth, float viewHeight, int imageWidth, int imageHeight) {
  MapGeometry g;
  g.viewWidth = viewWidth;
  g.viewHeight = viewHeight;
  const float imageAspect = static_cast<float>(imageWidth) / static_cast<float>(imageHeight);
  g.matchHeight = viewWidth / viewHeight >= imageAspect;
  g.borderOffset =
      g.matchHeight ? (viewWidth - viewHeight * imageAspect) / 2 : (viewHeight - viewWidth / imageAspect) / 2;
  return g;
}

std::pair<double, double> MapGeometry::positionAt(float contentX, float contentY) const {
  double u = (contentX / mapScale) / viewWidth;
  double v = (contentY / mapScale) / viewHeight;
  if (matchHeight)
    u = 0.5 - (0.5 - u) * 0.5 / (0.5 - borderOffset / viewWidth);
  else
    v = 0.5 - (0.5 - v) * 0.5 / (0.5 - borderOffset / viewHeight);
  return {terrain::kMinLatitude + (1 - v) * kLatitudeSpan, terrain::kMinLongitude + u * kLongitudeSpan};
}

std::pair<float, float> MapGeometry::contentPointOf(double latitude, double longitude) const {
  double u = (longitude - terrain::kMinLongitude) / kLongitudeSpan;
  double v = 1 - (latitude - terrain::kMinLatitude) / kLatitudeSpan;
  if (matchHeight)
    u = 0.5 - (0.5 - u) * (0.5 - borderOffset / viewWidth) / 0.5;
  else
    v = 0.5 - (0.5 - v) * (0.5 - borderOffset / viewHeight) / 0.5;
  return {static_cast<float>(u * viewWidth * mapScale), static_cast<float>(v * viewHeight * mapScale)};
}

std::string centreText(double latitude, double longitude) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f\u00b0 - %.3f\u00b0", latitude, longitude);
  return text;
}

}  // namespace pickers
