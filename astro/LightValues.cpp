#include "astro/LightValues.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"

namespace astro {

namespace {}

void skyPosition(float elevation, float azimuth, float radius, float& x, float& y, float& z) {
  float b = 180.0f - azimuth;
  if (b < 0) b += 360.0f;
  const double e = elevation * math::kRadiansPerDegree, br = b * math::kRadiansPerDegree;
  x = static_cast<float>(std::sin(br) * std::cos(e) * radius);
  y = static_cast<float>(std::sin(e) * radius);
  z = static_cast<float>(std::cos(br) * std::cos(e) * radius);
}

LightValues computeLightValues(float elevation, float azimuth, int hour, float radius) {
  LightValues v;
  v.sunSetColorX = 1.5f;
  if (hour <= 12) {
    v.sunSetColorY = 1.2f;
    v.sunSetColorZ = 0.78f;
  } else {
    v.sunSetColorY = 0.79f;
    v.sunSetColorZ = 0.52f;
  }
  skyPosition(elevation, azimuth, radius, v.lightX, v.lightY, v.lightZ);

  const float s = (elevation + 90.0f) / 180.0f;
  v.sunVerticalAngle = s;
  v.luminosity = std::clamp((s - 0.5f) * 10.0f + 0.4f, 0.1f, 0.85f);
  v.skyLuminosity = v.luminosity + 0.1f;
  v.lightSpecular = std::max(1.0f, v.luminosity * v.luminosity);
  v.sunsetIntensity = s >= 0.48f ? std::max(1.0f - 300.0f * std::pow(s - 0.48f, 1.7f), 0.1f) : 0.1f;
  v.star_alpha = 2.0f * std::clamp((0.6f - s) * 5.0f, 0.0f, 1.0f);
  return v;
}

}  // namespace astro
