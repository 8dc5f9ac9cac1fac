// The flight game's plane, orb and cockpit passes on a surfaceless EGL context.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "render/OpenGLView.h"
#include "render/PlanePass.h"
#include "render/RenderModes.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/SceneView.h"

namespace {

constexpr int kW = 160, kH = 90;

struct PlanePassTest : ::testing::Test {
  PlanePassTest() {
    rendertest::writeRenderResources(dir.path());
    // A plain red paint for the plane; a cockpit picture opaque black in its lower half.
    std::vector<uint8_t> red(16 * 16 * 4), cockpit(16 * 16 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 230, red[i + 3] = 255;
    for (size_t i = cockpit.size() / 2; i < cockpit.size(); i += 4) cockpit[i + 3] = 255;
    platform::writePng(dir.path() / "F-18.png", red.data(), 16, 16, 4);
    platform::writePng(dir.path() / "cockpit.png", cockpit.data(), 16, 16, 4);
  }
  ~PlanePassTest() override { platform::Resources::resetSearchPath(); }

  std::unique_ptr<render::OpenGLView> makePlaneView(int blocks = 0) {
    surface = render::makeSurfacelessSurface();
    if (!surface) return nullptr;
    auto settings = rendertest::plainSettings();
    settings.planeGameMode = true;
    settings.useShadows = 1;  // as the flight game forces it
    auto creation = rendertest::smallSky();
    creation.meshSize = blocks;
    auto view = rendertest::makeSceneView(surface, kW, kH, creation, scene, settings);
    render::RenderModes modes(scene.state());
    modes.setGlRenderValues();
    auto& s = scene.state();
    s.fovx = 1.2f;
    s.fovy = 0.7f;
    // The camera of a plane view: at the origin looking north.
    view->setPlaneCamera(render::OpenGLView::LookAt{{0, 0, 0}, {0, 0, -1}, {0, 1, 0}});
    return view;
  }

  std::vector<uint8_t> frame(render::OpenGLView& view) {
    view.render();
    return view.readFinalPixels();
  }
  static const uint8_t* at(const std::vector<uint8_t>& px, int x, int y) {
    return &px[(static_cast<size_t>(y) * kW + x) * 4];
  }
  static bool reddish(const uint8_t* p) { return p[0] > p[1] + 60 && p[0] > p[2] + 60; }

  testsupport::TempDir dir;
  scene::SceneModel scene;  // what the views draw; outlives them
  std::shared_ptr<render::SurfacelessSurface> surface;
};

TEST_F(PlanePassTest, ThePlaneIsDrawnWhereItsMatricesPutIt) {
  auto view = makePlaneView();
  ASSERT_TRUE(view);
  // A wall-like triangle across the nose, the plane 60 m ahead with its nose north (model +Y to −z).
  const std::vector<float> positions = {-20, 0, -20, 20, 0, -20, 0, 0, 20};
  const std::vector<float> normals = {0, -1, 0, 0, -1, 0, 0, -1, 0};
  const std::vector<float> uv = {0, 0, 1, 0, 0.5f, 1};
  render::PlanePass pass(positions, normals, uv, 3);
  render::PlanePass::PlaneFrame f;
  f.R = glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1, 0, 0));
  f.T = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -60));

  const auto without = frame(*view);
  EXPECT_FALSE(reddish(at(without, kW / 2, kH / 2)));
  view->setScenePass([&] { pass.drawPlane(*view, f); });
  const auto with = frame(*view);
  EXPECT_TRUE(reddish(at(with, kW / 2, kH / 2)));
  EXPECT_FALSE(reddish(at(with, 2, 2)));  // the sky round it stays

  // Moved 200 m to the east (right of the view), the middle is clear again.
  f.T = glm::translate(glm::mat4(1.0f), glm::vec3(200, 0, -60));
  const auto moved = frame(*view);
  EXPECT_FALSE(reddish(at(moved, kW / 2, kH / 2)));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PlanePassTest, TheOrbShowsAsARedSpriteAndTheCockpitCoversTheLowerView) {
  auto view = makePlaneView();
  ASSERT_TRUE(view);
  const std::vector<float> none;
  render::PlanePass pass(none, none, none, 0);
  view->setScenePass([&] { pass.drawOrb(*view, {0, 0, -500}, 40, 100, 3000); });
  const auto orb = frame(*view);
  EXPECT_TRUE(reddish(at(orb, kW / 2, kH / 2)));
  // Near the visibility distance the sprite has shrunk away.
  view->setScenePass([&] { pass.drawOrb(*view, {0, 0, -500}, 40, 2999, 3000); });
  EXPECT_FALSE(reddish(at(frame(*view), kW / 2, kH / 2)));

  // The cockpit quad 18 m along the nose (R turns the nose north), 5 m beyond the camera's 13 m.
  view->setScenePass(nullptr);
  render::PlanePass::PlaneFrame f;
  f.R = glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1, 0, 0));
  f.T = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 13));
  view->setOverlayPass([&] { pass.drawCockpit(*view, f, 20); });
  const auto cockpit = frame(*view);
  const uint8_t* low = at(cockpit, kW / 2, kH - 5);
  const uint8_t* high = at(cockpit, kW / 2, 5);
  EXPECT_LT(low[0] + low[1] + low[2], 30);      // the black panel
  EXPECT_GT(high[0] + high[1] + high[2], 150);  // the sky through the canopy
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Flat green ground at height 0 seen from 300 m straight above; a 40 m square wing flies level
// 100 m up, its shadow cast by the sun (the wing itself is not drawn, so the ground under it shows).
// The shadow is a depth test from the sun: a caster beyond the ground shades nothing.
TEST_F(PlanePassTest, TheWingShadowsTheGroundUnderItOnlyWhileTheShadowPassRuns) {
  auto view = makePlaneView(1);
  ASSERT_TRUE(view);
  view->createLandscapeTexture(0, rendertest::greenImage(64, 64), 64, 64, 1);
  auto ground = rendertest::makeBlock(0, 0, 2000, 5, [](float, float) { return 0.0f; });
  scene.includeMeshHeights(ground.vertices, 25);
  view->initVertexArray(0, ground.vertices, 25, ground.indices, static_cast<int>(ground.indices.size()), ground.bounds);
  view->setPlaneCamera(render::OpenGLView::LookAt{{0, 300, 0}, {0, 0, 0}, {0, 0, -1}});
  const std::vector<float> wing = {-20, -20, 0, 20, -20, 0, 20, 20, 0, -20, -20, 0, 20, 20, 0, -20, 20, 0};
  const std::vector<float> up(18, 0), uv(12, 0);
  render::PlanePass pass(wing, up, uv, 6);
  EXPECT_NEAR(pass.radius(), 20 * std::sqrt(2.0f), 1e-3f);
  render::PlanePass::PlaneFrame f;
  f.R = glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1, 0, 0));  // top up

  struct Case {
    const char* name;
    bool caster;
    float sunY;    // the sun's direction (0, sunY, 0.01)
    float height;  // the wing's height above the ground
    bool drawn;    // a shadow map was drawn
    bool darker;   // the ground under the wing is darker than beside it
  };
  const Case cases[] = {
      {"sun overhead", true, 1, 100, true, true},
      {"shadow pass off", false, 1, 100, false, false},
      {"sun below the horizon", true, -1, 100, false, false},
      {"wing beneath the ground: farther from the sun", true, 1, -100, true, false},
  };
  for (const Case& c : cases) {
    render::RenderModes modes(scene.state());
    modes.light.lightX = 0;
    modes.light.lightY = 20000 * c.sunY;
    modes.light.lightZ = 200;
    modes.setGlRenderValues();
    f.T = glm::translate(glm::mat4(1.0f), glm::vec3(0, c.height, 0));
    if (c.caster) {
      view->setShadowFocus(glm::vec3(0, c.height, 0), pass.radius());
      view->setShadowCaster([&] { pass.drawShadow(*view, f); });
    } else {
      view->setShadowCaster(nullptr);
    }
    const auto px = frame(*view);
    EXPECT_EQ(view->shadowMapDrawn(), c.drawn) << c.name;
    const uint8_t* under = at(px, kW / 2, kH / 2);
    const uint8_t* beside = at(px, kW / 2 + 40, kH / 2);
    const int u = under[0] + under[1] + under[2], b = beside[0] + beside[1] + beside[2];
    ASSERT_GT(b, 20) << c.name << ": the ground is lit";
    if (c.darker)
      EXPECT_LT(u, b * 0.85) << c.name;
    else
      EXPECT_NEAR(u, b, b * 0.05) << c.name;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
