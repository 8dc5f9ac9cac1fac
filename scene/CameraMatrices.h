#pragma once
// The camera matrices of a frame, computed from the renderer's frame state without GL: the
// renderer draws with these, and the label overlay projects places with them.
#include "scene/FrameState.h"

namespace scene {

struct CameraMatrices {
  float projection[16];       // column-major perspective frustum of fovx × fovy
  float originModelView[16];  // rotation of the view, about the observer (no horizontal move)
  float modelView[16];        // rotation and camera position
};

CameraMatrices computeCameraMatrices(const FrameState& state);

}  // namespace scene
