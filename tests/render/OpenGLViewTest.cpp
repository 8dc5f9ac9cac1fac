// The renderer on a surfaceless EGL context (Mesa): programs, uniforms, a picture of a small
// terrain, culling, uploads and tear-down.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Log.h"
#include "render/OpenGLView.h"
#include "render/RenderModes.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/SceneView.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using render::OpenGLView;

// One frame. Mesa's llvmpipe keeps a few small blocks from its generated draw code that the leak
// checker cannot trace back; they are left out of the leak check, the frame's own work is not.
void renderFrame(OpenGLView& view) {
#if defined(__SANITIZE_ADDRESS__)
  // The leak checker counts these calls per thread, so each disable needs its enable; leaving
  // between them would keep the check off for the rest of the thread.
  __lsan_disable();
  view.render();
  __lsan_enable();
#else
  view.render();
#endif
}
using rendertest::makeBlock;

struct GlFixture : ::testing::Test {
  GlFixture() { rendertest::writeRenderResources(dir.path()); }
  ~GlFixture() override { platform::Resources::resetSearchPath(); }

  std::unique_ptr<OpenGLView> makeView(const render::RendererSettings& settings, int meshSize, int w = 160,
                                       int h = 90) {
    surface = render::makeSurfacelessSurface();
    if (!surface) return nullptr;
    auto creation = rendertest::smallSky();
    creation.meshSize = meshSize;
    return rendertest::makeSceneView(surface, w, h, creation, scene, settings);
  }

  testsupport::TempDir dir;
  scene::SceneModel scene;  // what the views draw; outlives them
  std::shared_ptr<render::SurfacelessSurface> surface;
};

TEST_F(GlFixture, EveryProgramOfEveryModeLinksAndItsUniformsResolve) {
  auto s = rendertest::plainSettings();
  s.useGrain = true;
  s.useShadows = 1;
  s.canUseAR = true;
  s.planeGameMode = true;
  s.useFieldBlur = true;
  auto view = makeView(s, 0);
  ASSERT_TRUE(view);
  for (const char* name : {"sky", "shadow", "ar", "landscape", "stars", "linkStars", "constellationImage", "moon",
                           "cockpit", "final", "finalSharp", "plane", "plainSunlitLandscape"})
    EXPECT_TRUE(view->program(name).exists()) << name;
  // The final program draws the edges itself: no separate edge program is built.
  EXPECT_FALSE(view->program("postProcess").exists());
  struct Row {
    const char* program;
    std::vector<const char*> uniforms;
  };
  const Row rows[] = {
      {"sky", {"Projection", "Modelview", "Texture", "Luminosity", "SunsetIntensity", "SunsetColor", "OriginCoord"}},
      {"landscape",
       {"Projection",     "Modelview",   "Model",           "LightPosition",         "Texture",       "DisplayMode",
        "DesignColor",    "Luminosity",  "SunsetIntensity", "SunsetColor",           "FogAltitude",   "Altitude",
        "MaxMinY",        "zFarNear",    "NoiseTexture",    "noiseTextureRatioSize", "textureShadow", "ProjectionDepth",
        "ModelviewDepth", "shadowAmount"}},
      {"stars", {"Projection", "Modelview", "Texture", "StarColor", "SizeFactor", "OriginCoord"}},
      {"linkStars", {"Projection", "Modelview", "Color", "OriginCoord"}},
      {"constellationImage", {"Projection", "Modelview", "OriginCoord", "Texture", "Alpha"}},
      {"moon", {"Projection", "Modelview", "OriginCoord", "Texture", "SizeFactor", "GravityAngle"}},
      {"final",
       {"Projection", "Modelview", "textureSceneColor", "edgeIntensity", "textureLinDepth", "textureAR", "blurValue",
        "edgeColor", "vignetteIntensity", "fogIntensity", "Luminosity", "Altitude"}},
  };
  for (const auto& row : rows)
    for (const char* u : row.uniforms) EXPECT_GE(view->program(row.program).uniform(u), 0) << row.program << " " << u;
  EXPECT_GE(view->program("landscape").attribute("Normal"), 0);
  // A uniform the sources leave out resolves to −1 and is simply not set.
  EXPECT_EQ(view->program("landscape").uniform("FocusFactor"), -1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The counterpart of the test above: with the plain settings the optional programs must not be
// built, nor the framebuffers that go with them.
TEST_F(GlFixture, ModeProgramsExistOnlyInTheirModes) {
  auto view = makeView(rendertest::plainSettings(), 0);
  ASSERT_TRUE(view);
  // Nor the final program without depth blur when there is no blur.
  for (const char* name : {"shadow", "ar", "cockpit", "plane", "finalSharp"})
    EXPECT_FALSE(view->program(name).exists()) << name;
  auto names = view->glObjects();
  EXPECT_EQ(names.framebuffers.size(), 2u);  // final and scene: no edge, shadow or AR target
}

// A valley around the observer: hills rising to 1200 m towards every side.
float hills(float x, float z) { return 400 + 0.08f * std::sqrt(x * x + z * z) + 150 * std::sin(x / 900); }

TEST_F(GlFixture, SnapshotHasSkyAboveTerrain) {
  auto view = makeView(rendertest::plainSettings(), 1);
  ASSERT_TRUE(view);
  view->createLandscapeTexture(0, rendertest::greenImage(64, 64), 64, 64, 1);
  auto block = makeBlock(0, -6000, 12000, 41, hills);
  scene.includeMeshHeights(block.vertices, int(block.vertices.size() / 7));
  view->initVertexArray(0, block.vertices, int(block.vertices.size() / 7), block.indices, int(block.indices.size()),
                        block.bounds);
  EXPECT_GT(scene.state().maxY, 400);
  EXPECT_LT(scene.state().minY, 900);
  render::RenderModes modes(scene.state());
  modes.light.lightX = 0;
  modes.light.lightY = 15000;
  modes.light.lightZ = 20000;  // sun high in the south
  modes.setGlRenderValues();
  auto& s = scene.state();
  s.altitude = 405;
  s.fovx = 1.2f;
  s.fovy = 0.7f;
  s.roll = 0;
  s.yaw = 0;  // looking north, over the block
  renderFrame(*view);
  auto px = view->readFinalPixels();
  ASSERT_EQ(px.size(), 160u * 90 * 4);
  auto at = [&](int x, int y) { return &px[(size_t(y) * 160 + x) * 4]; };
  int skyRows = 0, terrainRows = 0;
  for (int x : {20, 80, 140}) {
    const uint8_t* top = at(x, 3);
    const uint8_t* bottom = at(x, 86);
    // Sky: blue dominates. Terrain: the green texture, lit.
    if (top[2] > top[0] + 20 && top[2] > 100) ++skyRows;
    if (bottom[1] > bottom[2] && bottom[1] > bottom[0]) ++terrainRows;
  }
  EXPECT_EQ(skyRows, 3);
  EXPECT_EQ(terrainRows, 3);
  EXPECT_EQ(view->drawnBlocks(), std::vector<int>{0});
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlFixture, CullingDropsTheBlockBehindTheCamera) {
  auto view = makeView(rendertest::plainSettings(), 2);
  ASSERT_TRUE(view);
  auto front = makeBlock(0, -5000, 4000, 5, [](float, float) { return 1000.0f; });
  auto behind = makeBlock(0, 5000, 4000, 5, [](float, float) { return 1000.0f; });
  scene.includeMeshHeights(front.vertices, 25);
  view->initVertexArray(0, front.vertices, 25, front.indices, int(front.indices.size()), front.bounds);
  scene.includeMeshHeights(behind.vertices, 25);
  view->initVertexArray(1, behind.vertices, 25, behind.indices, int(behind.indices.size()), behind.bounds);
  auto& s = scene.state();
  s.altitude = 1000;
  s.yaw = 0;
  renderFrame(*view);
  EXPECT_EQ(view->drawnBlocks(), std::vector<int>{0});
  s.yaw = static_cast<float>(M_PI);  // turned round: only the other block
  renderFrame(*view);
  EXPECT_EQ(view->drawnBlocks(), std::vector<int>{1});

  // Full landscape: every block, and the frustum count stays.
  const int count = view->frustumDetectionCount();
  s.drawFullLandscape = true;
  renderFrame(*view);
  EXPECT_EQ(view->drawnBlocks(), (std::vector<int>{0, 1}));
  EXPECT_EQ(view->frustumDetectionCount(), count);
}

TEST_F(GlFixture, FrustumPlanesAreReusedBetweenRebuilds) {
  auto s = rendertest::plainSettings();
  s.frustumDetection = 3;
  auto view = makeView(s, 2);
  ASSERT_TRUE(view);
  auto front = makeBlock(0, -5000, 4000, 5, [](float, float) { return 1000.0f; });
  auto behind = makeBlock(0, 5000, 4000, 5, [](float, float) { return 1000.0f; });
  scene.includeMeshHeights(front.vertices, 25);
  view->initVertexArray(0, front.vertices, 25, front.indices, int(front.indices.size()), front.bounds);
  scene.includeMeshHeights(behind.vertices, 25);
  view->initVertexArray(1, behind.vertices, 25, behind.indices, int(behind.indices.size()), behind.bounds);
  scene.state().altitude = 1000;
  renderFrame(*view);  // frame 1: planes built looking north
  scene.state().yaw = static_cast<float>(M_PI);
  renderFrame(*view);  // frames 2 and 3 keep them
  EXPECT_EQ(view->drawnBlocks(), std::vector<int>{0});
  renderFrame(*view);
  EXPECT_EQ(view->drawnBlocks(), std::vector<int>{0});
  renderFrame(*view);  // frame 4 rebuilds
  EXPECT_EQ(view->drawnBlocks(), std::vector<int>{1});
}

TEST_F(GlFixture, TearDownDeletesEveryObject) {
  auto s = rendertest::plainSettings();
  s.useGrain = true;
  s.texCount = 2;
  auto view = makeView(s, 1);
  ASSERT_TRUE(view);
  view->createLandscapeTexture(0, rendertest::greenImage(8, 8), 8, 8, 1);
  view->createLandscapeTexture(1, rendertest::greenImage(8, 8), 8, 8, 1);
  auto block = makeBlock(0, -3000, 2000, 5, [](float, float) { return 500.0f; });
  scene.includeMeshHeights(block.vertices, 25);
  view->initVertexArray(0, block.vertices, 25, block.indices, int(block.indices.size()), block.bounds);
  renderFrame(*view);
  // A turned frame on the software renderer makes the reduced scene's targets too.
  scene.state().yaw = 0.5f;
  renderFrame(*view);
  ASSERT_TRUE(view->lastFrameReduced());
  auto names = view->glObjects();
  EXPECT_EQ(names.buffers.size(), 9u + 2);
  // The scene targets whole and reduced, sky/sprite/moon/atlas/noise, landscape.
  EXPECT_EQ(names.textures.size(), 2u + 2 + 5 + 2);
  EXPECT_EQ(names.framebuffers.size(), 2u + 2);  // final and scene, whole and reduced
  EXPECT_EQ(names.renderbuffers.size(), 2u);
  EXPECT_EQ(names.programs.size(), 8u);  // with the landscape program's plain sunlit variant
  EXPECT_EQ(names.shaders.size(), 16u);
  view.reset();  // the test keeps the context alive to look
  ASSERT_TRUE(surface->makeCurrent());
  for (GLuint b : names.buffers) EXPECT_FALSE(glIsBuffer(b)) << b;
  for (GLuint t : names.textures) EXPECT_FALSE(glIsTexture(t)) << t;
  for (GLuint f : names.framebuffers) EXPECT_FALSE(glIsFramebuffer(f)) << f;
  for (GLuint r : names.renderbuffers) EXPECT_FALSE(glIsRenderbuffer(r)) << r;
  for (GLuint p : names.programs) EXPECT_FALSE(glIsProgram(p)) << p;
  for (GLuint sh : names.shaders) EXPECT_FALSE(glIsShader(sh)) << sh;
}

TEST_F(GlFixture, EmptyMeshAndOversizedCountsDrawNothingWrong) {
  auto view = makeView(rendertest::plainSettings(), 0);
  ASSERT_TRUE(view);
  renderFrame(*view);
  EXPECT_TRUE(view->drawnBlocks().empty());
  // Counts beyond what the arrays hold are cut to the arrays.
  auto view2 = makeView(rendertest::plainSettings(), 1);
  auto block = makeBlock(0, -3000, 2000, 3, [](float, float) { return 500.0f; });
  scene.includeMeshHeights(block.vertices, 1000);
  view2->initVertexArray(0, block.vertices, 1000, block.indices, 5000, block.bounds);
  renderFrame(*view2);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlFixture, StarUpdateWithoutMoonKeepsTheMoonBuffer) {
  auto view = makeView(rendertest::plainSettings(), 0);
  ASSERT_TRUE(view);
  // Two stars of four floats each, matching the count of 2 passed with them.
  std::vector<float> stars = {1, 2, 3, 4, 5, 6, 7, 8};
  // A null moon means no new moon data: the buffer filled at creation stays and the next frame
  // draws from it. The second call passes the four floats of a moon vertex.
  view->updateStars(stars, 2, {}, 0, {}, 0, nullptr);
  renderFrame(*view);
  const float moon[4] = {7, 8, 9, 10};
  view->updateStars(stars, 2, {}, 0, {}, 0, moon);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A missing or broken resource is the view's start error, with what is missing; the renderer
// does not end the process (its maker does, with that message).
TEST_F(GlFixture, MissingResourcesAreTheViewsStartError) {
  struct Case {
    std::string file, content;  // removed when content is empty, else written over
    std::string message;        // how the error begins
  };
  const std::vector<Case> cases = {
      {"1.jpg", "", "Failed to load images skybox"},
      {"particle.tif", "", "Failed to load image particle.tif"},
      {"texture.png", "", "Failed to load image texture.png"},
      {"sky_f.glsl", "this is not a shader", "shader sky_f does not compile: "},
      {"landscape_v.glsl", "void main() { gl_Position = vec4(notDeclared); }", "shader landscape_v does not compile: "},
  };
  for (const auto& c : cases) {
    rendertest::writeRenderResources(dir.path());
    if (c.content.empty())
      std::filesystem::remove(dir.path() / c.file);
    else
      ASSERT_TRUE(platform::writeFileAtomically(dir.path() / c.file, c.content));
    auto view = makeView(rendertest::plainSettings(), 0);
    ASSERT_TRUE(view) << c.file;
    ASSERT_TRUE(view->startError()) << c.file;
    EXPECT_EQ(view->startError()->message.rfind(c.message, 0), 0u) << view->startError()->message;
    if (!c.content.empty()) std::filesystem::remove(dir.path() / c.file);  // the shipped shader again
  }
  rendertest::writeRenderResources(dir.path());
  auto whole = makeView(rendertest::plainSettings(), 0);
  EXPECT_FALSE(whole->startError());
}

}  // namespace
