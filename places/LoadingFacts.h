#pragma once
#include <optional>
#include <string>
#include <utility>

#include "places/NeighborSelection.h"

namespace places {

// The place facts of the loading screen, computed with three rebuilds of the selection:
// cities (sorted, no visibility) for the nearest city, user places (unsorted) for their number
// in the loaded tiles, peaks (sorted, no visibility) for the highest peak within the visibility
// distance. The selection is left on the peak kind.
struct LoadingFacts {
  std::optional<std::pair<float, std::string>> nearestCity;  // metres, name; none without a city
  int userPlaces = 0;
  std::string upperNearestPeak;  // "" when no peak qualifies
};
LoadingFacts computeLoadingFacts(NeighborSelection& selection, const TargetModeContext& context);

}  // namespace places
