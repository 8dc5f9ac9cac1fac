// The catalogue step after the height field: entries at one point merged into one place (all
// kinds), then each peak's topographic prominence measured on the finished height field, the
// heights the viewer reads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "grid.h"
#include "places.h"
#include "raster.h"

namespace pd {

// Returns the report lines (merges per kind, prominence figures and the time they took). An empty
// height field leaves the prominence unknown. `measured` flags the samples of measured heights
// (`prominenceOfSummits`; empty: all of them).
//
// With a `window` smaller than the field (a build of a few tiles), only the peaks whose sample lies
// inside it are measured, on the field cropped to the window and `kProminenceMargin` samples
// around it: the crop's edge is then the edge of known ground, so a peak gets the prominence it
// would get on the cropped field, a lower bound of its prominence on the whole field, as at the
// grid's edge. The other peaks' prominence stays unknown.
std::string mergeAndMeasurePlaces(PlaceSets& sets, const Field& heights, const std::vector<std::uint8_t>& measured,
                                  PixelBox window = PixelBox{});
constexpr int kProminenceMargin = 3 * kTileW;  // about 24 km of ground around the window

}  // namespace pd
