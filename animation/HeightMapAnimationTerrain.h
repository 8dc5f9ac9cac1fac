#pragma once
// The animations' terrain questions answered by a loaded height field.
#include "animation/AnimationCamera.h"
#include "terrain/TerrainQueries.h"

namespace animation {

class HeightMapAnimationTerrain : public AnimationTerrain {
 public:
  HeightMapAnimationTerrain(terrain::HeightMap& map, float distXPixel, float distYPixel)
      : map_(map), queries_(map), distXPixel_(distXPixel), distYPixel_(distYPixel) {}

  float rayDistance(float yaw, float roll) override;
  std::array<float, 2> rayLatLong(float yaw, float roll) override;
  float elevation(float latitude, float longitude) override { return map_.returnElevation(latitude, longitude); }
  std::array<float, 2> offsetMetres(float latitude, float longitude) override;

 private:
  terrain::HeightMap& map_;
  terrain::TerrainQueries queries_;
  float distXPixel_, distYPixel_;
};

}  // namespace animation
