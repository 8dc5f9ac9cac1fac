#pragma once
// The air between the eye and the ground: light of the ground lost on the way (extinction) and
// light of the sky scattered into the line of sight (in-scattering), both growing with the air's
// density along the ray, which falls off with altitude (denser low down). The terrain shader
// applies it per vertex: ground colour × T + horizon colour × (1 − T), with T the transmittance
// exp(−Σ β × mean density × distance) of the two kinds of scattering. The sky takes the same
// horizon colour at its horizon, so far ridges fade into the sky behind them.
#include <array>

namespace render {

struct AirUniforms {
  // Extinction per metre at sea level, red, green, blue: molecules (blue scattered most) and haze
  // (grey); 0 everywhere when the air is off.
  std::array<float, 3> rayleigh{}, mie{};
  // Heights in metres over which each density falls by a factor e.
  float rayleighScaleHeight = 8000, mieScaleHeight = 1200;
  // The sky's colour at the horizon, which the air tends to with distance (linear 0 … 1).
  std::array<float, 3> horizon{};
  // 0 … 1: the share of the air drawn (the graphics preset's).
  float strength = 0;
};

struct SkyLight {
  float luminosity = 0.85f;  // the scene's light, 0.1 (night) … 0.85 (day)
  float sunsetIntensity = 0.1f;
  std::array<float, 3> sunsetColour{1, 1, 1};
  float turbidity = 2.5f;  // 1: pure air; higher: more haze
};

// The sky's colour at the horizon for the light of the hour: pale blue by day, warmed by the sunset
// tint, deep blue at night; more haze makes it whiter.
std::array<float, 3> horizonColour(const SkyLight& light);

// The air for the light of the hour at `strength` (0: none; 1: the whole air).
AirUniforms airUniforms(const SkyLight& light, float strength);

}  // namespace render
