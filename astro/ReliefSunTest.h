#pragma once

namespace terrain {
class HeightMap;
}

namespace astro {

// The relief test toward the sun over a height field: the march of the terrain queries' sun test
// (start 5 m above the ground of the point, shadow as soon as the line passes less than 5 m above
// the terrain, lit when it leaves the field or meets ground outside 0 … 5000 m), which in addition
// stops as lit once a rising line is more than 5 m above the highest ground of the field: from
// there it cannot come within 5 m of the terrain any more (the earth's curvature only lowers the
// ground further). Same answers, far fewer steps.
class ReliefSunTest {
 public:
  explicit ReliefSunTest(const terrain::HeightMap& heightMap);
  float operator()(float dx, float dy, float incA, float incB, float latitude, float longitude) const;
  float highestGround() const { return highest_; }

 private:
  const terrain::HeightMap* map_;
  float highest_ = 0;  // metres
  float fall_ = 0;     // the ground's fall below the horizon, metres per square metre of distance
  float mx_ = 0, my_ = 0;
};

}  // namespace astro
