#pragma once
// The far field: the whole tile grid beyond the loaded block, at a coarse step, so that the view
// reaches the edge of the covered area. Its heights every kFarFieldStep pixels (for the lines of
// sight and the mesh) and its colours at an eighth of the colour tiles' size. Made once from the
// tiles (all 1232 height tiles and the colour tiles of the season) and kept in the caches folder
// for the data set, from where the next panorama reads it in a few milliseconds.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "terrain/FarFieldHeights.h"

namespace terrain {

class HeightMap;

// Pixels of the grid between two far-field height samples (150 m), and between two of its mesh
// vertices (300 m; the data outside the few measured tiles are 1 km cells).
inline constexpr int kFarFieldStep = 4;
inline constexpr int kFarFieldMeshStep = 8;
// Colour texels of the far field per tile side: the colour tiles decoded at an eighth.
inline constexpr int kFarFieldTexelsPerTile = 81;

struct FarFieldData {
  FarFieldHeights heights;  // the whole grid, kFarFieldStep apart
  // RGB rows from the north-west, kFarFieldTexelsPerTile texels per tile side; texel (u, v)
  // covers the grid's pixel (u × 9460 / width, v × 6048 / height).
  std::vector<uint8_t> colour;
  int colourWidth = 0, colourHeight = 0;
  size_t bytes() const { return heights.bytes() + colour.size(); }
};

// The far field for the data set of `stamp` ("" when it has no stamp: not kept) and the season,
// read from `cacheFolder` or made from the tiles (two threads) and written there. The loaded
// block's heights come from `block` instead of its tiles. Null when the tiles cannot be read.
std::shared_ptr<const FarFieldData> loadFarField(const HeightMap& block, bool summer, const std::string& stamp,
                                                 const std::filesystem::path& cacheFolder);
// The same made from the tiles, without the cache.
std::shared_ptr<FarFieldData> makeFarField(const HeightMap& block, bool summer);

}  // namespace terrain
