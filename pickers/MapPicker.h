#pragma once
// The map picker's geometry: the country map image shown in a zoomable, scrollable view, filling
// the view's height or its width; the other axis carries a border on both sides. A point of the
// view's content maps linearly onto the pickers' area.
#include <string>
#include <utility>

namespace pickers {

struct MapGeometry {
  float viewWidth = 0, viewHeight = 0;  // the view, points
  float mapScale = 1;                   // zoom: content = view size × mapScale
  bool matchHeight = true;              // the image fills the height: the border is horizontal
  float borderOffset = 0;               // the width of one border at zoom 1, points

  // The image (imageWidth × imageHeight pixels) fitted whole into the view.
  static MapGeometry fit(float viewWidth, float viewHeight, int imageWidth, int imageHeight);

  // Latitude and longitude of a point of the content (content offset + point in the view).
  std::pair<double, double> positionAt(float contentX, float contentY) const;
  // The content point of a position (the inverse of positionAt).
  std::pair<float, float> contentPointOf(double latitude, double longitude) const;
};

// "%.3f° - %.3f°" of the centre of the visible area (latitude, longitude).
std::string centreText(double latitude, double longitude);

}  // namespace pickers
