#include "places/LoadingFacts.h"

#include "places/PlaceKinds.h"

namespace places {

LoadingFacts computeLoadingFacts(NeighborSelection& selection, const TargetModeContext& context) {
  LoadingFacts facts;
  selection.changeTargetMode(kCity, context);
  selection.findNeighborsArrays(true, true, false);
  if (selection.arrayLength > 0)
    facts.nearestCity = std::pair{selection.neighbor_distanceArray[0], selection.neighbor_nameArray[0]};

  selection.changeTargetMode(kUser, context);
  selection.findNeighborsArrays(false, false, false);
  facts.userPlaces = selection.currentNeighborsNumber;

  selection.changeTargetMode(kPeak, context);
  selection.findNeighborsArrays(false, true, false);
  facts.upperNearestPeak = selection.findUpperTargetNeighboor();
  return facts;
}

}  // namespace places
