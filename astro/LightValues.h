#pragma once

namespace astro {

// Scene light derived from the sun alone: tint, sun position on the sky sphere and the
// brightness values handed to the renderer.
struct LightValues {
  float sunVerticalAngle = 0;  // (elevation + 90°)/180°: 0 nadir, 0.5 horizon, 1 zenith
  float luminosity = 0, skyLuminosity = 0, lightSpecular = 0, sunsetIntensity = 0, star_alpha = 0;
  float sunSetColorX = 0, sunSetColorY = 0, sunSetColorZ = 0;
  float lightX = 0, lightY = 0, lightZ = 0;  // metres, x east, y up, z south, from the observer
};

// Scene position of a sky object at (elevation, azimuth) degrees on a sphere of radius r:
// x = sin b·cos e·r, y = sin e·r, z = cos b·cos e·r with b = 180° − azimuth.
void skyPosition(float elevation, float azimuth, float radius, float& x, float& y, float& z);

// Light values for a sun at (elevation, azimuth) degrees, the view's civil hour and the sky
// sphere radius (visibility distance − 3000 m).
LightValues computeLightValues(float elevation, float azimuth, int hour, float radius);

}  // namespace astro
