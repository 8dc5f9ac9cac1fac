#pragma once
#include "terrain/HeightMap.h"

namespace terrain {

// Line-of-sight and terrain measurements over a height field: visibility of places, stars and the
// sun, elevation profiles, distances, ascent, descent, slope and walking speed, clearance.
// Result buffers of two or three floats are owned by this object (or by the height field for
// latitude and longitude) and stay valid until the next call of the same kind.
class TerrainQueries {
 public:
  explicit TerrainQueries(HeightMap& heightMap) : map_(heightMap) {}

  float computeVisibilityWithTargetLat(float latitude, float longitude, float addedMyAltitude,
                                       float addedTargetAltitude);
  void computeElevationArray(float dx, float dy, int count, float* elevationArray);
  float returnDistance(float dx, float dy, float mx, float my, float incA, float incB);
  const float* returnLatLong(float dx, float dy, float incA, float incB);
  const float* returnDenivPosNegSlope(float dx, float dy, float mx, float my, float incA, float incB);
  float returnWalkingSpeed(float dx, float dy, float mx, float my, float incA, float incB);
  float computeStarVisibility(float dx, float dy, float incA, float incB);
  float computeSunVisibility(float dx, float dy, float incA, float incB, float latitude, float longitude);
  float returnXYZAltitude(float ex, float ez, float h, float mx, float my);
  float returnPlaneAltitude(float ex, float ez, float h, float mx, float my);
  const float* returnPlaneLatLon(float ex, float ez, float mx, float my);

  HeightMap& heightMap() { return map_; }

 private:
  HeightMap& map_;
  float denivPosNegSlope_[3] = {0, 0, 0};
};

}  // namespace terrain
