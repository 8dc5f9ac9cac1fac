#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "platform/CivilTime.h"
#include "terrain/HeightMap.h"

namespace terrain {

// The share of a day (0 … 1) during which the sun reaches a ground point, relief included. One
// sampler is used by one thread only; the day-light shading makes one per worker.
class DayLightSampler {
 public:
  virtual ~DayLightSampler() = default;
  virtual float dayShare(float latitude, float longitude) = 0;
};

using DayLightSamplerFactory = std::function<std::unique_ptr<DayLightSampler>()>;

// Mean of a day curve (1 where the sun is seen at a sample, 0 where not).
template <typename Curve>
float meanOfDayCurve(const Curve& curve) {
  double sum = 0;
  size_t count = 0;
  for (float value : curve) {
    sum += value;
    ++count;
  }
  return count ? static_cast<float>(sum / static_cast<double>(count)) : 0.0f;
}

// Day share through a sun calculator bound to the height field (astro::Illumination): the mean of
// its 144 ten-minute samples of the day curve with relief, on the civil day holding `day`.
// Templated so that the terrain library does not depend on the astronomy library, which depends
// on it.
template <typename Illumination>
class IlluminationDayLight : public DayLightSampler {
 public:
  IlluminationDayLight(HeightMap& heightMap, platform::Instant day) : illumination_(heightMap), day_(day) {}
  float dayShare(float latitude, float longitude) override {
    if constexpr (requires { illumination_.findSunIlluminationAllDayOnLatitude(day_, latitude, longitude); })
      return meanOfDayCurve(illumination_.findSunIlluminationAllDayOnLatitude(day_, latitude, longitude));
    else
      return meanOfDayCurve(illumination_.findSunIlluminationAllDay(day_, latitude, longitude));
  }

 private:
  Illumination illumination_;
  platform::Instant day_;
};

// A factory making one Illumination per worker on the given height field, for the civil day
// holding `day`.
template <typename Illumination>
DayLightSamplerFactory dayLightFromIllumination(HeightMap& heightMap, platform::Instant day) {
  return [&heightMap, day]() -> std::unique_ptr<DayLightSampler> {
    return std::make_unique<IlluminationDayLight<Illumination>>(heightMap, day);
  };
}

}  // namespace terrain
