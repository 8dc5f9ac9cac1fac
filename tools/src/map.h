// The map picker's picture: the covered rectangle as shaded relief with lakes, borders
// and the main towns, half the resolution of the height grid (4730 x 3024).
#pragma once
#include <string>
#include <vector>

#include "image_io.h"
#include "landcover.h"
#include "vectors.h"

namespace pd {

struct MapTown {
  std::string name;  // UTF-8
  double lat, lon;
  long population;
};

constexpr int kMapW = kGridW / 2, kMapH = kGridH / 2;

// `landCover`: the measured classes at the map's pixels (row-major), empty: none.
Image reliefMap(const Field& height, const CoverFields& cover, const std::vector<std::uint8_t>& landCover,
                const std::vector<Feature>& borders, const std::vector<MapTown>& towns, int threads);

}  // namespace pd
