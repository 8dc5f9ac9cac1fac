// The catalogue step after the height field: entries at one point merged into one place (all
// kinds), then each peak's topographic prominence measured on the finished height field, the
// heights the viewer reads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "places.h"
#include "raster.h"

namespace pd {

// Returns the report lines (merges per kind, prominence figures and the time they took). An empty
// height field leaves the prominence unknown. `measured` flags the samples of measured heights
// (`prominenceOfSummits`; empty: all of them).
std::string mergeAndMeasurePlaces(PlaceSets& sets, const Field& heights, const std::vector<std::uint8_t>& measured);

}  // namespace pd
