#pragma once
// The map picker in Dear ImGui: the country map ("swiss_map.png") fitted into the window with its
// border, zoomed with the wheel, panned by dragging; a click (a press released where it began)
// picks that point, and "validate" picks the centre of the visible area shown above it.
#include <optional>
#include <string>
#include <utility>

#include "pickers/MapPicker.h"

namespace app {

class MapScreen {
 public:
  // Loads the map (halved until it fits a 2048-pixel texture); `loaded()` tells whether it could.
  MapScreen(int width, int height);
  ~MapScreen();
  bool loaded() const { return texture_ != 0; }

  void draw(int width, int height);
  // The position picked this frame (click or validate), once.
  std::optional<std::pair<double, double>> takePick();
  bool finished() const { return finished_; }
  void close() { finished_ = true; }
  std::string centreLabel() const;
  float zoom() const { return geometry_.mapScale; }

  static constexpr float kMaxZoom = 8;

 private:
  void clampOffset();

  unsigned texture_ = 0;
  pickers::MapGeometry geometry_;
  float offsetX_ = 0, offsetY_ = 0;  // content offset
  bool finished_ = false, dragging_ = false;
  float pressX_ = 0, pressY_ = 0;
  std::optional<std::pair<double, double>> pick_;
};

}  // namespace app
