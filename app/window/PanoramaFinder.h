#pragma once
// The search screen and the map opened over a panorama to find a place in it (Dear ImGui): the
// search lists the panorama's neighbours or, with the "all" switch, the whole place file; a chosen
// result puts the panorama in search mode. The map shows the observer and the labelled places; a
// click turns the view towards that point, a click on a place's marker searches it.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/window/MapScreen.h"
#include "app/window/PanoramaSession.h"
#include "pickers/PlaceSearch.h"

namespace app {

class PanoramaFinder {
 public:
  explicit PanoramaFinder(PanoramaSession& session) : session_(session) {}
  ~PanoramaFinder();

  // The search button or key: leaves search mode, or opens the search screen (`quiz`: it runs).
  void searchPressed(bool quiz);
  // The map button or key.
  void mapPressed(bool quiz, int width, int height);
  // A screen of the finder covers the panorama (the panorama takes no input meanwhile).
  bool open() const { return search_ != nullptr || map_ != nullptr; }
  // Escape: the open screen closes.
  void escape();
  void draw(int width, int height);
  // The finder's part of the window's state: the open screen, the results, the map's markers.
  nlohmann::ordered_json state() const;

 private:
  void drawSearch(int width, int height);
  void closeSearch() { search_.reset(); }

  PanoramaSession& session_;
  std::unique_ptr<pickers::PlaceSearch> search_;
  std::unique_ptr<MapScreen> map_;
  char text_[128] = {};
  std::string searched_;
  bool focus_ = false, firstFrame_ = false;
};

}  // namespace app
