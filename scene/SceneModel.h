#pragma once
// The panorama's picture as its parts describe it between two frames: the camera (the view
// control and the camera animations set it), the sky and the light (the time of day), the render
// mode and the screen passes (the render modes), the AR and flight-game overlays. The renderer
// never writes it: at each frame it takes one immutable copy (`frame()`) and draws that.
#include <vector>

#include "scene/FrameState.h"

namespace scene {

class SceneModel {
 public:
  // ---- the camera ---------------------------------------------------------------------------
  // Angles in radians: yaw clockwise from north, roll the elevation of the view above the
  // horizontal, pitch the rotation of the picture.
  void setYaw(float yaw) { state_.yaw = yaw; }
  void setRoll(float roll) { state_.roll = roll; }
  void setPitch(float pitch) { state_.pitch = pitch; }
  void setZoom(float zoom) { state_.zoom = zoom; }
  void setFovx(float fovx) { state_.fovx = fovx; }
  void setFovy(float fovy) { state_.fovy = fovy; }
  // Camera position in scene metres (x east, y up above the observer altitude, z south).
  void setX(float x) { state_.x = x; }
  void setY(float y) { state_.y = y; }
  void setZ(float z) { state_.z = z; }
  // The observer altitude the mesh is lowered by (metres) and the far distance of the view.
  void setAltitude(float altitude) { state_.altitude = altitude; }
  void setZFar(float zFar) { state_.zFar = zFar; }
  // Every block drawn, without culling (the camera flights' views from above).
  void setDrawFullLandscape(bool full) { state_.drawFullLandscape = full; }
  void setVignetteIntensity(float intensity) { state_.vignetteIntensity = intensity; }

  // ---- the mesh ------------------------------------------------------------------------------
  // A block of the terrain mesh is loaded (vertices of `terrain::kVertexFloats` floats, y the
  // second): the height range of the mesh (`minY`, `maxY`, metres) grows to take it in.
  void includeMeshHeights(const std::vector<float>& vertices, int vertexCount);

  // ---- everything else: light, sky, modes, passes, AR and the flight game ---------------------
  // The writers of those values (the render modes, the time of day, AR, the flight game) change
  // them in place.
  FrameState& state() { return state_; }
  const FrameState& state() const { return state_; }

  // What the next frame draws.
  FrameState frame() const { return state_; }

 private:
  FrameState state_;
};

}  // namespace scene
