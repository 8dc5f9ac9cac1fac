#include "scene/CameraMatrices.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace scene {

namespace {
void store(float* out, const glm::mat4& m) { std::memcpy(out, glm::value_ptr(m), 16 * sizeof(float)); }
}  // namespace

CameraMatrices computeCameraMatrices(const FrameState& s) {
  CameraMatrices out;
  const float top = std::tan(s.fovy / 2) * s.zNear;
  const float right = std::tan(s.fovx / 2) * s.zNear;
  store(out.projection, glm::frustum(-right, right, -top, top, s.zNear, s.zFar));
  glm::mat4 rotation(1.0f);
  rotation = glm::rotate(rotation, -s.pitch, glm::vec3(0, 0, 1));
  rotation = glm::rotate(rotation, -s.roll, glm::vec3(1, 0, 0));
  rotation = glm::rotate(rotation, s.yaw, glm::vec3(0, 1, 0));
  store(out.originModelView, glm::translate(rotation, glm::vec3(0, s.y, 0)));
  store(out.modelView, glm::translate(rotation, glm::vec3(-s.x, -s.y, -s.z)));
  return out;
}

}  // namespace scene
