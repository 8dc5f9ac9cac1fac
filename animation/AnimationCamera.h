#pragma once
// What the camera animations drive: the camera of the panorama's scene, and the terrain questions
// they ask. Pure interfaces; the panorama adapts its scene model and height field to them, tests
// record.
#include <array>

namespace animation {

class AnimationCamera {
 public:
  virtual ~AnimationCamera() = default;
  // Camera position in scene metres (x east, y up above the observer altitude, z south).
  virtual void setX(float x) = 0;
  virtual void setY(float y) = 0;
  virtual void setZ(float z) = 0;
  // Azimuth clockwise from north; elevation above the horizontal (radians).
  virtual void setYaw(float yaw) = 0;
  virtual void setRoll(float roll) = 0;
  virtual void setZoom(float zoom) = 0;
  virtual void setFovx(float fovx) = 0;
  virtual void setFovy(float fovy) = 0;
  // Observer altitude the mesh is lowered by (metres).
  virtual void setAltitude(float altitude) = 0;
  virtual void setZFar(float zFar) = 0;
  // Every block drawn, without culling.
  virtual void setDrawFullLandscape(bool full) = 0;
  virtual void setVignetteIntensity(float intensity) = 0;
};

class AnimationTerrain {
 public:
  virtual ~AnimationTerrain() = default;
  // Metres to the first terrain hit of the ray in the direction (yaw clockwise from north, roll
  // from straight down), −1 when the ray meets no terrain.
  virtual float rayDistance(float yaw, float roll) = 0;
  // Latitude and longitude where that ray meets the terrain.
  virtual std::array<float, 2> rayLatLong(float yaw, float roll) = 0;
  // Ground height at a position (metres).
  virtual float elevation(float latitude, float longitude) = 0;
  // Offset of a position from the observer: metres east and north.
  virtual std::array<float, 2> offsetMetres(float latitude, float longitude) = 0;
};

}  // namespace animation
