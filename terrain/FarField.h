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
#include "terrain/MeshLevels.h"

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
std::shared_ptr<FarFieldData> loadFarField(const HeightMap& block, bool summer, const std::string& stamp,
                                           const std::filesystem::path& cacheFolder);
// The same made from the tiles, without the cache.
std::shared_ptr<FarFieldData> makeFarField(const HeightMap& block, bool summer);
// The far field of the shipped data set (kept in the program's caches folder) given to the height
// field for its lines of sight. False when it cannot be made.
bool attachFarField(HeightMap& block, bool summer);

// One block of the far field's mesh: vertices as the loaded block's (kVertexFloats floats: the
// position seen from the start position, the far colour texture's coordinates, the normal), its
// levels of detail over its grid (level 0 of every chunk is the whole mesh) and its bounds record.
struct FarFieldBlock {
  std::vector<float> vertices;
  MeshLevels levels;
  MeshBounds bounds;
};

// What a panorama needs of the far field, made away from the loading's thread: the heights for the
// height field's lines of sight, and for a renderer the mesh blocks and the colour texture (RGB
// rows, `colourWidth` × `colourHeight`). Nothing is kept twice: the data read are moved here.
struct PreparedFarField {
  std::shared_ptr<const FarFieldHeights> heights;  // null: no far field
  std::vector<FarFieldBlock> blocks;
  std::vector<uint8_t> colour;
  int colourWidth = 0, colourHeight = 0;
};
// The far field of `stamp`'s data set (see loadFarField) and, `withMesh`, its mesh seen from the
// start position of `block`. It only reads `block`, which must have its start position placed
// (HeightMap::startPlacement) and keep it meanwhile: it may run on a thread of its own.
PreparedFarField prepareFarField(const HeightMap& block, bool summer, const std::string& stamp,
                                 const std::filesystem::path& cacheFolder, bool withMesh);
// The stamp and caches folder of the shipped data set, for prepareFarField.
std::string farFieldStamp();
std::filesystem::path farFieldCacheFolder();

}  // namespace terrain

namespace terrain {
// Mesh cells along a far block's side (about 29 km), and the texture index of its bounds records:
// the far field's own colour texture.
inline constexpr int kFarFieldTextureIndex = 1000;
inline constexpr int kFarFieldBlockCells = 96;

// The far field's mesh every kFarFieldMeshStep pixels over the heights `far`, in blocks of
// kFarFieldBlockCells cells with their levels of detail, without the blocks that lie wholly within
// the loaded block's mesh (the loaded block is drawn over the far field where both are).
std::vector<FarFieldBlock> buildFarFieldMesh(const FarFieldHeights& far, const HeightMap& block);

}  // namespace terrain
