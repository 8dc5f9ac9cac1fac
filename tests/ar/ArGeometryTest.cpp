#include <gtest/gtest.h>

#include <cmath>

#include "ar/ArGeometry.h"

using namespace ar;

namespace {
const float kDeg = static_cast<float>(M_PI / 180);
}

TEST(ArGeometry, AspectFillViewportTable) {
  struct Case {
    double viewW, viewH, w, h;
    double x, y, width, height, ratioW, ratioH;
  };
  // d = max(view / picture) per axis, worked out by hand.
  const Case cases[] = {
      {1600, 900, 1280, 720, 0, 0, 1600, 900, 1, 1},                         // same shape: d = 1.25
      {1000, 1000, 1280, 720, -388.8889, 0, 1777.7778, 1000, 1.7777778, 1},  // d = 1000/720
      {1280, 720, 640, 480, 0, -120, 1280, 960, 1, 1.3333333},               // d = 2
      {750, 1334, 1920, 1080, -810.7778, 0, 2371.5556, 1334, 3.1620741, 1},  // portrait phone, d = 1334/1080
      {640, 360, 1920, 1080, 0, 0, 640, 360, 1, 1},                          // smaller view: d = 1/3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.viewW << "x" << c.viewH << " / " << c.w << "x" << c.h);
    const ViewportFit fit = aspectFillViewport(c.viewW, c.viewH, c.w, c.h);
    EXPECT_NEAR(fit.viewport.x, c.x, 1e-3);
    EXPECT_NEAR(fit.viewport.y, c.y, 1e-3);
    EXPECT_NEAR(fit.viewport.width, c.width, 1e-3);
    EXPECT_NEAR(fit.viewport.height, c.height, 1e-3);
    EXPECT_NEAR(fit.viewRatioW, c.ratioW, 1e-6);
    EXPECT_NEAR(fit.viewRatioH, c.ratioH, 1e-6);
  }
}

TEST(ArGeometry, CorrectionMatricesFromTheDisplayTransform) {
  const DisplayTransform t{2, 0.5, -0.25, 3, 0.1, -0.2};
  const glm::mat4 c = correctionMatrix(t);
  const float expected[4][4] = {{0.2f, 0.5f, 0, 0}, {-0.25f, -0.6f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const glm::mat4 p = pauseCorrectionMatrix(t);
  const float expectedPause[4][4] = {{0.1f, 0, 0, 0}, {0, -0.2f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      EXPECT_NEAR(c[col][row], expected[col][row], 1e-6) << col << "," << row;
      EXPECT_NEAR(p[col][row], expectedPause[col][row], 1e-6) << col << "," << row;
    }
}

TEST(ArGeometry, PlaneScaleFitsTheLandscapeDiscOnTheShorterSide) {
  struct Case {
    glm::vec3 extent;
    float v, factor, scale;
  };
  const Case cases[] = {
      {{1.2f, 0, 0.8f}, 5000, 1, 0.00008f},  // a 1.2 m × 0.8 m table: 0.8 / 10000
      {{1.2f, 0, 0.8f}, 5000, 20, 0.0016f},  // zoom 20
      {{0.5f, 0, 2.0f}, 5000, 1, 0.00005f},  // the shorter side across
      {{2.0f, 0, 2.0f}, 10000, 3, 0.0003f},
  };
  for (const Case& c : cases) EXPECT_NEAR(planeScale(c.extent, c.v, c.factor), c.scale, 1e-9);
}

TEST(ArGeometry, PlanePreviewStretchesTheLandscapeDiscOverTheSurface) {
  ArAnchor plane;
  plane.isPlane = true;
  plane.transform = glm::mat4(1.0f);
  plane.transform[3] = glm::vec4(0, -0.4f, -0.8f, 1);
  plane.center = {0.1f, 0, 0};
  plane.extent = {1.2f, 0, 0.8f};
  const glm::mat4 m = planePreviewMatrix(plane, 5000);
  // The disc's east and south edges land on the surface's edges.
  const glm::vec4 east = m * glm::vec4(5000, 0, 0, 1), south = m * glm::vec4(0, 0, 5000, 1);
  EXPECT_NEAR(east.x, 0.7f, 1e-6);
  EXPECT_NEAR(east.y, -0.4f, 1e-6);
  EXPECT_NEAR(east.z, -0.8f, 1e-6);
  EXPECT_NEAR(south.x, 0.1f, 1e-6);
  EXPECT_NEAR(south.z, -0.4f, 1e-6);
  // Heights are flattened onto the surface (extent y is 0).
  EXPECT_NEAR((m * glm::vec4(0, 4000, 0, 1)).y, -0.4f, 1e-6);
}

TEST(ArGeometry, PinchZoomShrinksTwiceAsFastAndStaysInRange) {
  struct Case {
    float zoom, gesture, max, expected;
  };
  const Case cases[] = {
      {2, 0.9f, 3, 1.976f},    // shrinking: −0.024
      {2, 1.1f, 3, 2.012f},    // growing: +0.012
      {1, 0.9f, 3, 1},         // never below 1
      {2.995f, 1.1f, 3, 3},    // overlay stops at 3
      {19.99f, 1.5f, 20, 20},  // table mode stops at 20
      {5, 1.5f, 20, 5.06f},   {1.5f, 0.5f, 20, 1.38f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(pinchZoom(c.zoom, c.gesture, c.max), c.expected, 1e-5) << c.zoom << " × " << c.gesture;
}

TEST(ArGeometry, ZoomedProjectionScalesOnlyTheFirstTwoDiagonalElements) {
  glm::mat4 p(0.0f);
  for (int i = 0; i < 16; ++i) p[i / 4][i % 4] = static_cast<float>(i + 1);
  const glm::mat4 z = zoomedProjection(p, 2.5f);
  for (int i = 0; i < 16; ++i) {
    const float expected = (i == 0 || i == 5) ? (i + 1) * 2.5f : static_cast<float>(i + 1);
    EXPECT_FLOAT_EQ(z[i / 4][i % 4], expected) << i;
  }
}

TEST(ArGeometry, CameraProjectionFromTheFieldOfView) {
  struct Case {
    float fovx;
    glm::vec2 picture, viewport;
    float p00, p11;
  };
  // 1 / tan(30°) = 1.7320508; with a 16:9 picture the vertical scale is 16/9 of it.
  const Case cases[] = {
      {60 * kDeg, {1280, 720}, {1280, 720}, 1.7320508f, 3.0792015f},
      {60 * kDeg, {1280, 720}, {1777.7778f, 1000}, 1.7320508f, 3.0792015f},
      // A square view crops the sides: both scales become the vertical one.
      {60 * kDeg, {1280, 720}, {1000, 1000}, 3.0792015f, 3.0792015f},
      {90 * kDeg, {640, 480}, {640, 480}, 1, 1.3333333f},
  };
  for (const Case& c : cases) {
    const glm::mat4 p = cameraProjection(c.fovx, c.picture, c.viewport, 0.1f, 1000);
    EXPECT_NEAR(p[0][0], c.p00, 1e-4);
    EXPECT_NEAR(p[1][1], c.p11, 1e-4);
    EXPECT_NEAR(p[2][3], -1, 1e-6);
    // Near and far planes map to depth −1 and 1.
    for (float z : {0.1f, 1000.0f}) {
      const glm::vec4 clip = p * glm::vec4(0, 0, -z, 1);
      EXPECT_NEAR(clip.z / clip.w, z < 1 ? -1 : 1, 1e-4);
    }
  }
}

TEST(ArGeometry, CameraTransformLooksWhereThePanoramaLooks) {
  // The view direction of elevation θ and azimuth φ: (cos θ sin φ, sin θ, −cos θ cos φ).
  struct Case {
    float elevation, azimuth;
    glm::vec3 forward;
  };
  const Case cases[] = {
      {0, 0, {0, 0, -1}},
      {0, 90 * kDeg, {1, 0, 0}},
      {0, 180 * kDeg, {0, 0, 1}},
      {30 * kDeg, 0, {0, 0.5f, -0.8660254f}},
      {-45 * kDeg, 270 * kDeg, {-0.7071068f, -0.7071068f, 0}},
  };
  for (const Case& c : cases) {
    const glm::mat4 t = cameraTransformFromAngles(c.elevation, c.azimuth, 0);
    const glm::vec3 forward(t * glm::vec4(0, 0, -1, 0)), up(t * glm::vec4(0, 1, 0, 0));
    EXPECT_NEAR(forward.x, c.forward.x, 1e-5);
    EXPECT_NEAR(forward.y, c.forward.y, 1e-5);
    EXPECT_NEAR(forward.z, c.forward.z, 1e-5);
    EXPECT_NEAR(up.y, std::cos(c.elevation), 1e-5);  // no picture rotation: the camera's x stays level
  }
}
