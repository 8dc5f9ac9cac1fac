#include "ar/ArGeometry.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace ar {

ViewportFit aspectFillViewport(double viewWidth, double viewHeight, double w, double h) {
  ViewportFit fit;
  if (w <= 0 || h <= 0 || viewWidth <= 0 || viewHeight <= 0) return fit;
  const double d = std::max(viewWidth / w, viewHeight / h);
  fit.viewport = {(viewWidth - w * d) / 2, (viewHeight - h * d) / 2, w * d, h * d};
  fit.viewRatioW = w * d / viewWidth;
  fit.viewRatioH = h * d / viewHeight;
  return fit;
}

glm::mat4 correctionMatrix(const DisplayTransform& t) {
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(static_cast<float>(t.a * t.tx), static_cast<float>(t.b), 0, 0);
  m[1] = glm::vec4(static_cast<float>(t.c), static_cast<float>(t.d * t.ty), 0, 0);
  return m;
}

glm::mat4 pauseCorrectionMatrix(const DisplayTransform& t) {
  glm::mat4 m(1.0f);
  m[0][0] = static_cast<float>(t.tx);
  m[1][1] = static_cast<float>(t.ty);
  return m;
}

float planeScale(const glm::vec3& extent, float visibilityDistance, float scaleFactor) {
  return std::min(extent.x, extent.z) / (2 * visibilityDistance) * scaleFactor;
}

glm::mat4 planePreviewMatrix(const ArAnchor& plane, float visibilityDistance) {
  const glm::vec3 s = plane.extent / (2 * visibilityDistance);
  return glm::scale(glm::translate(plane.transform, plane.center), s);
}

float pinchZoom(float zoom, float gestureScale, float maxZoom) {
  const float step = 0.12f * (gestureScale - 1) * (gestureScale < 1 ? 2.0f : 1.0f);
  return std::clamp(zoom + step, 1.0f, maxZoom);
}

glm::mat4 zoomedProjection(const glm::mat4& projection, float zoom) {
  glm::mat4 m = projection;
  m[0][0] *= zoom;
  m[1][1] *= zoom;
  return m;
}

glm::mat4 cameraProjection(float fovx, glm::vec2 picture, glm::vec2 viewport, float zNear, float zFar) {
  // Focal length in picture pixels, then in viewport pixels after the aspect fill.
  const float focal = picture.x / 2 / std::tan(fovx / 2);
  const float d = std::max(viewport.x / picture.x, viewport.y / picture.y);
  const float right = viewport.x / 2 / (focal * d) * zNear, top = viewport.y / 2 / (focal * d) * zNear;
  return glm::frustum(-right, right, -top, top, zNear, zFar);
}

glm::mat4 cameraTransformFromAngles(float elevation, float azimuth, float pictureRotation) {
  glm::mat4 view(1.0f);
  view = glm::rotate(view, -pictureRotation, glm::vec3(0, 0, 1));
  view = glm::rotate(view, -elevation, glm::vec3(1, 0, 0));
  view = glm::rotate(view, azimuth, glm::vec3(0, 1, 0));
  return glm::inverse(view);
}

}  // namespace ar
