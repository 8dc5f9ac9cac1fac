// The camera picture pass on a surfaceless EGL context: the planes' upload and conversion, the
// picture's orientation, the frozen picture, and the picture behind the terrain in the final frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/CameraSource.h"
#include "render/OpenGLView.h"
#include "render/RenderModes.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/SceneView.h"

namespace {

using render::OpenGLView;

constexpr int kW = 160, kH = 90;

// Quadrants: top left red, top right blue, bottom left green, bottom right white.
std::shared_ptr<platform::CameraFrame> quadrantPicture(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      const bool left = x < w / 2, top = y < h / 2;
      const uint8_t c[3] = {static_cast<uint8_t>(top ? (left ? 220 : 30) : (left ? 40 : 240)),
                            static_cast<uint8_t>(top ? (left ? 30 : 40) : (left ? 200 : 240)),
                            static_cast<uint8_t>(top ? (left ? 40 : 220) : (left ? 50 : 240))};
      p[0] = c[0], p[1] = c[1], p[2] = c[2];
    }
  return std::make_shared<platform::CameraFrame>(platform::cameraFrameFromRgb(rgb.data(), w, h, 3));
}

struct ArFixture : ::testing::Test {
  ArFixture() { rendertest::writeRenderResources(dir.path()); }
  ~ArFixture() override { platform::Resources::resetSearchPath(); }

  std::unique_ptr<OpenGLView> makeView(int meshSize) {
    surface = render::makeSurfacelessSurface();
    if (!surface) return nullptr;
    auto settings = rendertest::plainSettings();
    settings.canUseAR = true;
    auto creation = rendertest::smallSky();
    creation.meshSize = meshSize;
    return rendertest::makeSceneView(surface, kW, kH, creation, scene, settings);
  }
  // Overlay AR with the picture filling the view and a projection of the view's field of view.
  void enterOverlay(OpenGLView& view, std::shared_ptr<const platform::CameraFrame> picture) {
    auto& s = scene.state();
    s.ARMode = true;
    s.arWithPlaneMode = false;
    s.arPlaneDetection = false;
    s.arReady = true;
    s.vignetteIntensity = 0;
    auto& ar = view.arState();
    ar.picture = std::move(picture);
    ++ar.pictureSerial;
    ar.arViewport = {0, 0, kW, kH};
    view.setArMatrices(glm::perspective(s.fovy, static_cast<float>(kW) / kH, 0.1f, 30000.0f), glm::mat4(1.0f),
                       glm::mat4(1.0f));
  }

  testsupport::TempDir dir;
  scene::SceneModel scene;  // what the views draw; outlives them
  std::shared_ptr<render::SurfacelessSurface> surface;
};

struct Rgb {
  int r, g, b;
};

void expectColour(const std::vector<uint8_t>& px, int x, int y, Rgb c, int tolerance, const char* what) {
  const uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
  EXPECT_LE(std::abs(p[0] - c.r), tolerance) << what << " red " << int(p[0]);
  EXPECT_LE(std::abs(p[1] - c.g), tolerance) << what << " green " << int(p[1]);
  EXPECT_LE(std::abs(p[2] - c.b), tolerance) << what << " blue " << int(p[2]);
}

}  // namespace

TEST_F(ArFixture, CameraPassShowsThePictureUprightInItsColours) {
  auto view = makeView(0);
  ASSERT_TRUE(view);
  scene.state().fovx = 1.2f;
  scene.state().fovy = 2 * std::atan(std::tan(0.6f) * kH / kW);
  enterOverlay(*view, quadrantPicture(kW, kH));
  view->render();
  const auto ar = view->readARPixels();
  ASSERT_EQ(ar.size(), size_t(kW) * kH * 4);
  // Rows from the top: the picture's top half is at the top. Chroma is shared by 2 × 2 blocks,
  // so colours are compared away from the quadrant edges.
  const struct {
    int x, y;
    Rgb c;
    const char* what;
  } points[] = {{20, 10, {220, 30, 40}, "top left"},
                {140, 10, {30, 40, 220}, "top right"},
                {20, 80, {40, 200, 50}, "bottom left"},
                {140, 80, {240, 240, 240}, "bottom right"}};
  for (const auto& p : points) expectColour(ar, p.x, p.y, p.c, 6, p.what);
  // Without terrain the whole final frame is "sky": the picture shows through everywhere.
  const auto final = view->readFinalPixels();
  for (const auto& p : points) expectColour(final, p.x, p.y, p.c, 8, p.what);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // No picture: the AR target is only cleared.
  scene.state().arReady = false;
  view->render();
  expectColour(view->readARPixels(), 20, 10, {0, 0, 0}, 0, "cleared");
}

TEST_F(ArFixture, FrozenPictureStaysFixedInSpaceWhileTheViewTurns) {
  auto view = makeView(0);
  ASSERT_TRUE(view);
  auto& s = scene.state();
  s.fovx = 1.2f;
  s.fovy = 2 * std::atan(std::tan(0.6f) * kH / kW);
  enterOverlay(*view, quadrantPicture(kW, kH));
  view->render();
  const auto live = view->readARPixels();
  // Paused where it is: the frozen quad covers the same pixels.
  auto& ar = view->arState();
  ar.arPauseMode = true;
  ar.arPauseModeApplied = false;
  ar.arPauseRoll = -s.roll;
  ar.arPauseYaw = -s.yaw;
  ar.arPausePitch = -s.pitch;
  view->render();
  EXPECT_TRUE(ar.arPauseModeApplied);
  const auto frozen = view->readARPixels();
  int differing = 0;
  for (size_t i = 0; i < live.size(); i += 4)
    if (std::abs(live[i] - frozen[i]) > 12 || std::abs(live[i + 2] - frozen[i + 2]) > 12) ++differing;
  EXPECT_LT(differing, kW * kH / 100);
  // Turning changes the frozen picture's place: the red–blue boundary (column 80) moves.
  auto boundary = [&](const std::vector<uint8_t>& px) {
    for (int x = 1; x < kW; ++x) {
      const uint8_t* p = &px[(10 * kW + x) * 4];
      if (p[2] > p[0]) return x;
    }
    return -1;
  };
  EXPECT_NEAR(boundary(frozen), 80, 2);
  s.yaw += 0.1f;
  view->render();
  const int moved = boundary(view->readARPixels());
  EXPECT_GT(std::abs(moved - 80), 5) << moved;
  EXPECT_NE(ar.arPauseYawCorrection, 0.0f);
}

TEST_F(ArFixture, OverlayDrawsTheTerrainOverThePictureInsteadOfTheSky) {
  auto view = makeView(1);
  ASSERT_TRUE(view);
  view->createLandscapeTexture(0, rendertest::greenImage(64, 64), 64, 64, 1);
  auto hills = [](float x, float z) { return 400 + 300 * std::sin(x / 1500) * std::cos(z / 1700); };
  auto block = rendertest::makeBlock(0, -6000, 12000, 41, hills);
  scene.includeMeshHeights(block.vertices, int(block.vertices.size() / 7));
  view->initVertexArray(0, block.vertices, int(block.vertices.size() / 7), block.indices, int(block.indices.size()),
                        block.bounds);
  render::RenderModes modes(scene.state());
  modes.light.lightX = 0;
  modes.light.lightY = 15000;
  modes.light.lightZ = 20000;
  modes.setGlRenderValues();
  auto& s = scene.state();
  s.altitude = 405;
  s.fovx = 1.2f;
  s.fovy = 2 * std::atan(std::tan(0.6f) * kH / kW);
  // A picture of one colour (magenta) so that what shows of it is plain.
  std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 40, rgb[i + 2] = 190;
  enterOverlay(*view, std::make_shared<platform::CameraFrame>(platform::cameraFrameFromRgb(rgb.data(), kW, kH, 3)));
  view->render();
  const auto px = view->readFinalPixels();
  for (int x : {20, 80, 140}) {
    expectColour(px, x, 3, {200, 40, 190}, 10, "picture above the terrain");
    const uint8_t* bottom = &px[(size_t(86) * kW + x) * 4];
    EXPECT_TRUE(bottom[1] > bottom[0] && bottom[1] > bottom[2]) << "terrain at the bottom, column " << x;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
