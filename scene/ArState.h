#pragma once
// The renderer's AR values that the AR controller sets between frames (matrices column-major,
// the viewport in target pixels) and the camera picture it hands over. Plain values: no GL here.
#include <glm/glm.hpp>
#include <memory>

#include "platform/CameraFrame.h"

namespace scene {

struct ArViewport {
  double x = 0, y = 0, width = 0, height = 0;
};

struct ArState {
  glm::mat4 arProjection{1.0f}, arCamera{1.0f}, arModel{0.0f};
  glm::mat4 arCorrection{1.0f}, arPauseCorrection{1.0f};
  ArViewport arViewport;
  float arScale = 1, arScaleFactor = 1;
  bool portrait = false;  // the interface's orientation (the desktop is landscape)
  // Frozen picture: the angles at the pause (their sums with the current angles are the change
  // since then), the yaw correction of the scene and whether the frozen quad was computed.
  bool arPauseMode = false, arPauseModeApplied = false;
  float arPauseRoll = 0, arPauseYaw = 0, arPausePitch = 0, arPauseYawCorrection = 0;
  // The picture planes (w0 × h0 luma, w1 × h1 chroma) held until the next picture replaces them.
  std::shared_ptr<const platform::CameraFrame> picture;
  // Counts new pictures, so that the renderer uploads each once.
  unsigned long pictureSerial = 0;
};

}  // namespace scene
