#pragma once
// The tables the camera animations play back: the descent from above onto the observer and the
// flight from the observer to a point. Pure functions of their inputs.
#include <array>
#include <vector>

#include "animation/AnimationCamera.h"

namespace animation {

inline constexpr int kFlightSteps = 200;
// The flight stops this far (metres, horizontally) from the point, and the 360° view orbits at it.
inline constexpr float kOrbitDistance = 3500;
// How far the descent's look-at ray is lowered while it meets no terrain (0.1°).
inline constexpr float kDescentRayLowering = 0.0017453292f;

struct DescentTables {
  std::vector<float> altitude;                                // camera altitude per step (entry 0 = the observer's)
  std::vector<float> roll;                                    // view angle from straight down per step
  float distance = 0;                                         // horizontal metres to the look-at point
  float lookRoll = 0;                                         // the ray's angle once it met the terrain
  float lookLatitude = 0, lookLongitude = 0, lookHeight = 0;  // lookHeight: the ground there
};

// Descent tables for `stepCount` steps from `newAltitude` up to `startSatelliteAltitude` above it,
// looking from the observer along (yaw, roll), the ray lowered by 0.1° until it meets terrain.
DescentTables computeDescentTables(AnimationTerrain& terrain, float yaw, float roll, float newAltitude,
                                   float startSatelliteAltitude, int stepCount);

struct FlightInput {
  float dx = 0, dy = 0;                // point's offset from the observer, metres east and north
  float glOriginX = 0, glOriginY = 0;  // observer's scene offset (x east, y south)
  float pointHeight = 0;               // terrain height at the point
  float observerAltitude = 0;
  float yaw = 0, roll = 0;  // the view direction (roll from straight down)
  float zoomScale = 1;
  bool starMode = false, myPositionMode = false, moveToNewPosition = false;
};

struct FlightTables {
  // East, north, height, view elevation and zoom per step.
  std::array<float, kFlightSteps> x{}, y{}, z{}, roll{}, zoom{};
  int stopIndex = 0;
  float cameraDistance = 0;
};

FlightTables computeFlightTables(const FlightInput& in);

}  // namespace animation
