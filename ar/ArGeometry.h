#pragma once
// The AR controller's geometry as plain functions: the aspect-fill viewport of the camera picture,
// the correction matrices from the display transform, the miniature's scale, the pinch zoom, the
// desktop camera's projection and the camera pose from the panorama's angles.
#include <glm/glm.hpp>

#include "ar/ArProvider.h"
#include "scene/ArState.h"

namespace ar {

struct ViewportFit {
  scene::ArViewport viewport;
  double viewRatioW = 1, viewRatioH = 1;  // viewport size / view size
};
// A picture of `w` × `h` scaled by d = max(view width / w, view height / h) and centred.
ViewportFit aspectFillViewport(double viewWidth, double viewHeight, double w, double h);

// Columns (a tx, b, 0, 0), (c, d ty, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1).
glm::mat4 correctionMatrix(const DisplayTransform& t);
// Diagonal (tx, ty, 1, 1).
glm::mat4 pauseCorrectionMatrix(const DisplayTransform& t);

// Metres of table per metre of landscape: the disc of diameter 2 V on the shorter side of the surface.
float planeScale(const glm::vec3& extent, float visibilityDistance, float scaleFactor);
// The surface preview: anchor · translation by the centre · diagonal (extent / 2V, 1).
glm::mat4 planePreviewMatrix(const ArAnchor& plane, float visibilityDistance);

// A pinch step: zoom + 0.12 (s − 1), a shrinking step (s < 1) counting double, within [1, maxZoom].
float pinchZoom(float zoom, float gestureScale, float maxZoom);

// The projection with its first two diagonal elements multiplied by `zoom`.
glm::mat4 zoomedProjection(const glm::mat4& projection, float zoom);

// A pinhole camera of horizontal field of view `fovx` (radians) whose `pictureWidth` × `pictureHeight`
// picture is shown aspect-filled in `viewport` (square pixels, centred).
glm::mat4 cameraProjection(float fovx, glm::vec2 picture, glm::vec2 viewport, float zNear, float zFar);

// Camera to world for the panorama's angles (elevation above the horizontal, azimuth clockwise
// from north, picture rotation; radians): the inverse of the renderer's view rotation.
glm::mat4 cameraTransformFromAngles(float elevation, float azimuth, float pictureRotation);

}  // namespace ar
