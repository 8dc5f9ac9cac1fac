#pragma once
#include "terrain/HeightMap.h"

namespace terrain {

// The relief test toward the sun used by the day-light analysis: the same march as
// TerrainQueries::computeSunVisibility (start 5 m above the ground of the point, one pixel per step
// along the unit axis, shadow as soon as the line passes less than 5 m above the ground, lit when
// it leaves the field or meets ground without data), which ends early — with the same answer — once
// a rising line is above the highest ground of the whole field. High suns then cost a few dozen
// steps instead of a march to the edge of the field.
class SunRayTest {
 public:
  // Scans the field for its highest ground; the field must not change while the test is used.
  explicit SunRayTest(const HeightMap& map);

  // (stepX, stepY, rise per step on x-major, rise per step on y-major, latitude, longitude) → 1 lit, 0 shadow.
  float operator()(float dx, float dy, float incA, float incB, float latitude, float longitude) const;

  float highestGround() const { return highest_; }

 private:
  const HeightMap* map_;
  float highest_ = 0;  // metres
};

}  // namespace terrain
