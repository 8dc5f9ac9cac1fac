#include "render/AerialPerspective.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// Molecular scattering of air at sea level for red, green and blue light (per metre).
constexpr std::array<float, 3> kRayleighSeaLevel{5.8e-6f, 13.5e-6f, 33.1e-6f};
// Haze at sea level per unit of turbidity above pure air (per metre).
constexpr float kMiePerTurbidity = 3.0e-5f;

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

std::array<float, 3> horizonColour(const SkyLight& l) {
  const float lum = std::clamp(l.luminosity, 0.0f, 1.0f);
  // Haze whitens the horizon: a turbidity of 1 keeps the blue of pure air.
  const float white = std::clamp((l.turbidity - 1) / 6, 0.0f, 1.0f);
  const std::array<float, 3> clear{0.70f, 0.80f, 0.95f}, hazy{0.86f, 0.88f, 0.90f}, night{0.06f, 0.075f, 0.15f};
  // Day from a luminosity of 0.1 (night) up to 0.7 (the sun some 6° up).
  const float dayK = smoothstep(0.1f, 0.7f, lum);
  const float bright = 0.3f + 0.75f * lum;
  // The sunset tint: none by day (the intensity's floor of 0.1), all of it at the sunset itself.
  const float glow = std::clamp((l.sunsetIntensity - 0.1f) / 0.9f, 0.0f, 1.0f) * 0.8f;
  std::array<float, 3> c{};
  for (int i = 0; i < 3; ++i) {
    const float day = (clear[i] + (hazy[i] - clear[i]) * white) * bright;
    float v = night[i] + (day - night[i]) * dayK;
    v += (l.sunsetColour[i] * (0.12f + 0.5f * v) - v) * glow;
    c[i] = std::clamp(v, 0.0f, 1.0f);
  }
  return c;
}

AirUniforms airUniforms(const SkyLight& light, float strength) {
  AirUniforms a;
  a.strength = std::clamp(strength, 0.0f, 1.0f);
  const float mie = kMiePerTurbidity * std::max(light.turbidity - 1, 0.0f);
  for (int i = 0; i < 3; ++i) {
    a.rayleigh[i] = kRayleighSeaLevel[i] * a.strength;
    a.mie[i] = mie * a.strength;
  }
  a.horizon = horizonColour(light);
  return a;
}

}  // namespace render
