#pragma once
#include <cstdint>
#include <vector>

#include "terrain/HeightMap.h"

namespace terrain {

// Floats per mesh vertex: x, y, z (metres in the frame of the observer's start point: x east, y up,
// z south; where the point is seen, the earth's curvature and refraction included), u, v (colour
// texture coordinates, which follow the height pixels' columns and rows evenly) and the two normal
// components.
inline constexpr int kVertexFloats = 7;

// Turns the height field into one triangle mesh per tile-sized block, one vertex per height pixel.
// Neighbouring blocks share their meeting row and column so the surface has no gaps. Blocks are
// built one at a time, in block order: getVertexArray(b) then getIndexArray(b).
class MeshBuilder {
 public:
  explicit MeshBuilder(HeightMap& heightMap);

  // Stores the metres per pixel and sizes every block's vertex capacity; reports "Generate 3D
  // points" to the height field's delegate.
  void getVertexSizeWithPixelMeterX(float xPixelMeter, float yPixelMeter);

  // Vertex array of block b (owned by the caller). Its length is the block's capacity; entries the
  // block does not use repeat its last written vertex, so scans over the whole array only see
  // real terrain. Leaves the block's indices for getIndexArray and completes its bounds record.
  std::vector<float> getVertexArray(int block);
  // The indices collected by the last getVertexArray (32-bit, triangle list, local to the block).
  std::vector<uint32_t> getIndexArray(int block);

  int currentVertexMeshSize() const { return currentVertexMeshSize_; }
  int currentIndexMeshSize() const { return currentIndexMeshSize_; }
  // Vertices actually written for the last block (≤ currentVertexMeshSize).
  int writtenVertexCount() const { return writtenVertexCount_; }

  float xPixelMeter() const { return xPixelMeter_; }
  float yPixelMeter() const { return yPixelMeter_; }
  int meshSize() const { return meshSize_; }
  int nbrePixel() const { return nbrePixel_; }

  // Offset (in colour pixels) of the origin of texture `textureIndex` for this field's split.
  // J is along columns (u), K along rows (v).
  static void textureOffsets(int textureIndex, int texCount, int side, unsigned width0, unsigned height0, float& j,
                             float& k);

 private:
  HeightMap& map_;
  int meshSize_;
  float xPixelMeter_ = 0, yPixelMeter_ = 0;
  int nbrePixel_ = 0;
  std::vector<uint32_t> indexVector_;
  int currentVertexMeshSize_ = 0;
  int currentIndexMeshSize_ = 0;
  int writtenVertexCount_ = 0;
};

}  // namespace terrain
