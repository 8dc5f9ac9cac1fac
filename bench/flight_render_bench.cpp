// A frame of the flight game at 1280 × 720 on the machine's OpenGL ES 3 (llvmpipe here): the
// panorama's own frame (49 tile-sized blocks, real mode with light) from a plane view's camera,
// then the same frame with the jet drawn behind-view, and with the cockpit quad over it; and the
// jet's shadow: the terrain program able to sample it with no pass drawn, then the pass drawn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "plane_model.h"
#include "render/OpenGLView.h"
#include "render/PlanePass.h"
#include "render/RenderModes.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/SceneView.h"

namespace {

float terrainHeight(float x, float z) {
  return 1500 + 900 * std::sin(x / 2300) * std::cos(z / 1900) + 400 * std::sin((x + z) / 700);
}

struct FlightScene {
  testsupport::TempDir dir;
  std::shared_ptr<render::SurfacelessSurface> surface;
  scene::SceneModel scene;  // what the view draws; outlives it
  std::unique_ptr<render::OpenGLView> view;
  std::unique_ptr<render::RenderModes> modes;
  std::unique_ptr<render::PlanePass> pass;
  render::PlanePass::PlaneFrame plane;

  explicit FlightScene(bool shadows = false) {
    rendertest::writeRenderResources(dir.path());
    std::vector<uint8_t> grey(64 * 64 * 4, 160);
    platform::writePng(dir.path() / "F-18.png", grey.data(), 64, 64, 4);
    platform::writePng(dir.path() / "cockpit.png", grey.data(), 64, 64, 4);
    surface = render::makeSurfacelessSurface();
    if (!surface) return;
    auto s = rendertest::plainSettings();
    s.useGrain = s.useFieldBlur = true;
    s.blurValue = 4;
    s.texSize = 1024;
    s.texCount = 9;
    s.zFar = 33000;
    s.planeGameMode = true;
    s.useShadows = shadows ? 1 : 0;
    auto creation = rendertest::smallSky();
    creation.meshSize = 49;
    view = rendertest::makeSceneView(surface, 1280, 720, creation, scene, s);
    for (int k = 0; k < 9; ++k) view->createLandscapeTexture(k, rendertest::greenImage(1024, 1024), 1024, 1024, 49);
    rendertest::uploadBlockGrid(*view, scene, terrainHeight);
    modes = std::make_unique<render::RenderModes>(scene.state());
    modes->light.lightX = -12000;
    modes->light.lightY = 15000;
    modes->light.lightZ = 12000;
    modes->setGlRenderValues();
    auto& st = scene.state();
    st.altitude = terrainHeight(0, 0) + 225;  // the plane's frame, 200 m over the observer
    st.fovx = 1.1f;
    st.fovy = 0.65f;

    // The jet 40 m ahead of a behind-view camera, flying south-west.
    std::vector<float> positions, normals, uv;
    const auto jet = fa::buildJet();
    for (const auto& t : jet)
      for (int c = 0; c < 3; ++c) {
        positions.insert(positions.end(), {t.p[c].x, t.p[c].y, t.p[c].z});
        uv.insert(uv.end(), {t.uv[c][0], t.uv[c][1]});
        normals.insert(normals.end(), {0, 0, 1});
      }
    surface->makeCurrent();
    pass = std::make_unique<render::PlanePass>(positions, normals, uv, static_cast<int>(jet.size() * 3));
    plane.R = glm::rotate(glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1, 0, 0)),
                          glm::radians(360.0f - 225.0f), glm::vec3(0, 0, 1));
    const glm::vec3 heading = glm::vec3(plane.R[1]);
    const glm::vec3 where(0, 0, 0);
    plane.T = glm::translate(glm::mat4(1.0f), where);
    const glm::vec3 eye = where - heading * 40.0f + glm::vec3(0, 2, 0), target = where + heading * 10.0f;
    view->setPlaneCamera(render::OpenGLView::LookAt{{eye.x, eye.y, eye.z}, {target.x, target.y, target.z}, {0, 1, 0}});
  }
};

enum class Extra { kNone, kPlane, kCockpit, kPlaneShadowsOff, kPlaneShadow };

void flightFrame(benchmark::State& state, Extra extra) {
  FlightScene scene(extra == Extra::kPlaneShadowsOff || extra == Extra::kPlaneShadow);
  if (!scene.view) {
    state.SkipWithError("no OpenGL ES 3 context");
    return;
  }
  if (extra == Extra::kPlane || extra == Extra::kPlaneShadowsOff || extra == Extra::kPlaneShadow)
    scene.view->setScenePass([&] { scene.pass->drawPlane(*scene.view, scene.plane); });
  if (extra == Extra::kCockpit)
    scene.view->setOverlayPass([&] { scene.pass->drawCockpit(*scene.view, scene.plane, 15); });
  if (extra == Extra::kPlaneShadow) {
    scene.view->setShadowFocus(glm::vec3(scene.plane.T[3]), scene.pass->radius());
    scene.view->setShadowCaster([&] { scene.pass->drawShadow(*scene.view, scene.plane); });
  }
  uint8_t pixel[4];
  scene.view->render();  // the driver compiles its draw code on the first frame
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  for (auto _ : state) {
    scene.view->render();
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);  // waits for the frame
  }
  if (extra == Extra::kPlaneShadow && !scene.view->shadowMapDrawn()) state.SkipWithError("no shadow map drawn");
}

void BM_FlightFrame1280x720_PanoramaOnly(benchmark::State& state) { flightFrame(state, Extra::kNone); }
void BM_FlightFrame1280x720_BehindViewWithJet(benchmark::State& state) { flightFrame(state, Extra::kPlane); }
void BM_FlightFrame1280x720_CockpitOverlay(benchmark::State& state) { flightFrame(state, Extra::kCockpit); }
void BM_FlightFrame1280x720_JetShadowsOnNoPass(benchmark::State& state) { flightFrame(state, Extra::kPlaneShadowsOff); }
void BM_FlightFrame1280x720_JetWithShadowPass(benchmark::State& state) { flightFrame(state, Extra::kPlaneShadow); }

// The shadow pass alone (the 512 × 512 depth target cleared and the jet drawn from the sun),
// waited for: what the pass adds to a frame besides the terrain's look-up.
void BM_ShadowPassAlone(benchmark::State& state) {
  FlightScene scene(true);
  if (!scene.view) {
    state.SkipWithError("no OpenGL ES 3 context");
    return;
  }
  scene.view->setShadowFocus(glm::vec3(scene.plane.T[3]), scene.pass->radius());
  scene.view->setShadowCaster([&] { scene.pass->drawShadow(*scene.view, scene.plane); });
  scene.view->computeShadowMap();
  glFinish();
  for (auto _ : state) {
    scene.view->computeShadowMap();
    glFinish();
  }
  if (!scene.view->shadowMapDrawn()) state.SkipWithError("no shadow map drawn");
}

BENCHMARK(BM_ShadowPassAlone)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_FlightFrame1280x720_PanoramaOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_FlightFrame1280x720_BehindViewWithJet)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_FlightFrame1280x720_CockpitOverlay)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_FlightFrame1280x720_JetShadowsOnNoPass)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_FlightFrame1280x720_JetWithShadowPass)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
