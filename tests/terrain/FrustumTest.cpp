#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "terrain/Frustum.h"

using terrain::Frustum;

namespace {

const glm::mat4 kIdentity(1.0f);

// A camera at the origin looking north (−z), 90° wide, near 1 m, far 1000 m.
Frustum northCamera(const glm::mat4& modelView = kIdentity) {
  glm::mat4 projection = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 1000.0f);
  Frustum f;
  f.buildFrustumWithModelView(glm::value_ptr(modelView), glm::value_ptr(projection));
  return f;
}

}  // namespace

TEST(Frustum, ClipIsTheProjectionTimesTheModelView) {
  glm::mat4 mv = glm::lookAt(glm::vec3(10, 20, 30), glm::vec3(-5, 0, 2), glm::vec3(0, 1, 0));
  glm::mat4 p = glm::perspective(glm::radians(60.0f), 1.6f, 2.0f, 5000.0f);
  Frustum f;
  f.buildFrustumWithModelView(glm::value_ptr(mv), glm::value_ptr(p));
  glm::mat4 product = p * mv;
  const float* expected = glm::value_ptr(product);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(f.clip[i], expected[i], 1e-4f * (1 + std::fabs(expected[i]))) << i;
  for (const auto& plane : f.frustum)
    EXPECT_NEAR(std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]), 1.0f, 1e-5f);
}

TEST(Frustum, SpheresInsideAndOutsideTheView) {
  Frustum f = northCamera();
  struct Case {
    const char* what;
    float x, y, z, r;
    bool inside;
  };
  const Case cases[] = {
      {"ahead", 0, 0, -100, 1, true},
      {"behind the camera", 0, 0, 100, 10, false},
      {"behind but large enough to reach the view", 0, 0, 5, 10, true},
      {"far to the right", 500, 0, -100, 10, false},
      {"far to the left", -500, 0, -100, 10, false},
      {"above", 0, 500, -100, 10, false},
      {"beyond the far plane", 0, 0, -1200, 100, false},
      {"straddling the far plane", 0, 0, -1050, 100, true},
      {"straddling the right edge", 105, 0, -100, 10, true},
  };
  for (const auto& c : cases) EXPECT_EQ(f.isSphereInFrustum(c.x, c.y, c.z, c.r), c.inside) << c.what;
}

TEST(Frustum, ModelViewMovesTheView) {
  // Turned to look south: what was ahead is now behind.
  Frustum f = northCamera(glm::rotate(kIdentity, glm::radians(180.0f), glm::vec3(0, 1, 0)));
  EXPECT_FALSE(f.isSphereInFrustum(0, 0, -100, 1));
  EXPECT_TRUE(f.isSphereInFrustum(0, 0, 100, 1));
}

TEST(Frustum, SphereTouchingAPlaneFromOutsideIsRejected) {
  // With identity matrices the clip box is −1 … 1 on every axis; plane 0 is x ≤ 1.
  Frustum f;
  f.buildFrustumWithModelView(glm::value_ptr(kIdentity), glm::value_ptr(kIdentity));
  EXPECT_FLOAT_EQ(f.frustum[0][0], -1.0f);
  EXPECT_FLOAT_EQ(f.frustum[0][3], 1.0f);
  // Distance to plane 0 is 1 − x: at x = 1 + r the sphere touches it from outside.
  const float r = 0.5f;
  const float touching = 1.0f + r;
  EXPECT_FALSE(f.isSphereInFrustum(touching, 0, 0, r));
  EXPECT_TRUE(f.isSphereInFrustum(touching - 0.01f, 0, 0, r));
}

TEST(Frustum, DegenerateMatrixRejectsNothing) {
  const float zero[16] = {0};
  Frustum f;
  f.buildFrustumWithModelView(zero, zero);
  EXPECT_TRUE(f.isSphereInFrustum(1e6f, -1e6f, 3, 0));
}
