#pragma once
// The map picker in Dear ImGui: the country map ("swiss_map.png") fitted into the window with its
// border, zoomed with the wheel, panned by dragging; a click (a press released where it began)
// picks that point, and "validate" picks the centre of the visible area shown above it. Opened
// inside a panorama it also shows place markers, each with its name; a click on a place's marker
// chooses it instead of picking the point.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pickers/MapPicker.h"
#include "pickers/PanoramaNavigation.h"
#include "render/PictureTexture.h"

namespace app {

class MapScreen {
 public:
  // Loads the map (halved until it fits a 2048-pixel texture); `loaded()` tells whether it could.
  MapScreen(int width, int height);
  ~MapScreen();
  bool loaded() const { return static_cast<bool>(texture_); }

  void draw(int width, int height);
  // The position picked this frame (click or validate), once.
  std::optional<std::pair<double, double>> takePick();
  bool finished() const { return finished_; }
  void close() { finished_ = true; }
  std::string centreLabel() const;
  float zoom() const { return geometry_.mapScale; }

  void setMarkers(std::vector<pickers::MapMarker> markers) { markers_ = std::move(markers); }
  const std::vector<pickers::MapMarker>& markers() const { return markers_; }
  // Where a marker is drawn, view points from the window's top-left.
  std::pair<float, float> markerPoint(const pickers::MapMarker& marker) const;
  // The catalogue index of the place marker clicked this frame, once.
  std::optional<int> takeMarker();
  static constexpr float kMarkerRadius = 9;  // points; a click this near a place marker chooses it

  static constexpr float kMaxZoom = 8;

 private:
  void clampOffset();
  // The parts of draw: the map picture, the markers, the buttons and the mouse.
  void drawMapImage();
  void drawMarkers();
  void drawControls();
  void handleMouse();
  void handleKeys();
  // Zoom by wheel notches about the window point (x, y), which stays where it is.
  void zoomAbout(float x, float y, float notches);
  // A click at window point (x, y): the nearest place marker within reach, else the map's point.
  void clickAt(float x, float y);

  render::PictureTexture texture_;
  pickers::MapGeometry geometry_;
  float offsetX_ = 0, offsetY_ = 0;  // content offset
  bool finished_ = false, dragging_ = false;
  float pressX_ = 0, pressY_ = 0;
  std::optional<std::pair<double, double>> pick_;
  std::vector<pickers::MapMarker> markers_;
  std::optional<int> chosenMarker_;
};

}  // namespace app
