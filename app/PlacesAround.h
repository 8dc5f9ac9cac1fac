#pragma once
#include "app/PanoramaSetup.h"
#include "places/NeighborSelection.h"

namespace app {

// The place selection of a command's position on its loaded terrain: the view at the position,
// date and visibility distance of the shared Manager, the sky hooks (horizontal coordinates and
// planets for that time). `fileError` is set when a catalogue cannot be opened.
class PlacesAround {
 public:
  explicit PlacesAround(TerrainAround& terrain);
  PlacesAround(const PlacesAround&) = delete;
  PlacesAround& operator=(const PlacesAround&) = delete;

  bool fileError = false;
  places::TargetModeContext context;  // the Manager's game mode and label count
  places::NeighborSelection selection;
};

}  // namespace app
