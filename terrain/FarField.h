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
#include "terrain/HeightMap.h"

namespace terrain {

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
// block's heights come from `block` instead of its tiles. Null when no tile beyond the block can
// be read.
std::shared_ptr<const FarFieldData> loadFarField(const HeightMap& block, bool summer, const std::string& stamp,
                                                 const std::filesystem::path& cacheFolder);
// The same made from the tiles, without the cache.
std::shared_ptr<FarFieldData> makeFarField(const HeightMap& block, bool summer);
// The far field of the shipped data set (kept in the program's caches folder) given to the height
// field for its lines of sight; returned for a renderer's mesh and texture. Null when it cannot be
// made.
std::shared_ptr<const FarFieldData> attachFarField(HeightMap& block, bool summer);

}  // namespace terrain

namespace terrain {

// One block of the far field's mesh: vertices as the loaded block's (kVertexFloats floats: the
// position seen from the start position, the far colour texture's coordinates, the normal), a
// triangle list over its grid and its bounds record.
struct FarFieldBlock {
  std::vector<float> vertices;
  std::vector<uint32_t> indices;
  MeshBounds bounds;
};
// Mesh cells along a far block's side (about 29 km), and the texture index of its bounds records:
// the far field's own colour texture.
inline constexpr int kFarFieldTextureIndex = 1000;
inline constexpr int kFarFieldBlockCells = 96;

// The far field's mesh every kFarFieldMeshStep pixels, in blocks of kFarFieldBlockCells cells,
// without the blocks that lie wholly within the loaded block's mesh (the loaded block is drawn over
// the far field where both are).
std::vector<FarFieldBlock> buildFarFieldMesh(const FarFieldData& far, const HeightMap& block);

}  // namespace terrain
