// Frame time of the GL renderer at 1280 × 720 on the machine's OpenGL ES 3 (llvmpipe here), with
// 49 tile-sized mesh blocks of the real vertex density, in the real mode with light; the same
// frame without culling shows what the frustum test saves, and without levels of detail what
// they save.
#include <benchmark/benchmark.h>

#include <cmath>

#include "render/OpenGLView.h"
#include "render/RenderModes.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/SceneView.h"

namespace {

struct Scene {
  testsupport::TempDir dir;
  std::shared_ptr<render::SurfacelessSurface> surface;
  scene::SceneModel scene;  // what the view draws; outlives it
  std::unique_ptr<render::OpenGLView> view;
  std::unique_ptr<render::RenderModes> modes;

  Scene(bool light, int width, int height, bool lod) {
    rendertest::writeRenderResources(dir.path());
    surface = render::makeSurfacelessSurface();
    if (!surface) return;
    auto s = rendertest::plainSettings();
    s.useLight = light;
    s.useGrain = light;
    s.useFieldBlur = light;
    s.blurValue = light ? 4 : 0;
    s.texSize = 1024;
    s.texCount = 9;
    s.zFar = 33000;
    s.lod = lod;
    auto creation = rendertest::smallSky();
    creation.meshSize = 49;
    view = rendertest::makeSceneView(surface, width, height, creation, scene, s);
    for (int k = 0; k < 9; ++k) view->createLandscapeTexture(k, rendertest::greenImage(1024, 1024), 1024, 1024, 49);
    // Rolling hills under the 7 × 7 blocks around the observer.
    auto terrainHeight = [](float x, float z) {
      return 1500 + 900 * std::sin(x / 2300) * std::cos(z / 1900) + 400 * std::sin((x + z) / 700);
    };
    rendertest::uploadBlockGrid(*view, scene, terrainHeight);
    modes = std::make_unique<render::RenderModes>(scene.state());
    modes->light.lightX = -12000;
    modes->light.lightY = 15000;
    modes->light.lightZ = 12000;
    modes->setGlRenderValues();
    auto& st = scene.state();
    st.altitude = terrainHeight(0, 0) + 5;
    st.fovx = 1.1f;
    st.fovy = 0.65f;
    st.yaw = 3.93f;  // south-west
    st.roll = 0;
  }
};

void frame(benchmark::State& state, bool light, bool culling, int width = 1280, int height = 720, bool lod = true) {
  Scene scene(light, width, height, lod);
  if (!scene.view) {
    state.SkipWithError("no OpenGL ES 3 context");
    return;
  }
  scene.scene.state().drawFullLandscape = !culling;
  uint8_t pixel[4];
  for (auto _ : state) {
    scene.view->render();
    // Waits for the frame to be finished.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  }
  state.counters["blocks"] = static_cast<double>(scene.view->drawnBlocks().size());
  state.counters["triangles"] = static_cast<double>(scene.view->trianglesDrawn());
}

void BM_Frame1280x720_49Tiles_RealLight_Culling(benchmark::State& state) { frame(state, true, true); }
void BM_Frame1280x720_49Tiles_RealLight_NoCulling(benchmark::State& state) { frame(state, true, false); }
// Every block whole at full detail (levels of detail off).
void BM_Frame1280x720_49Tiles_RealLight_Culling_LodOff(benchmark::State& state) {
  frame(state, true, true, 1280, 720, false);
}
void BM_Frame1280x720_49Tiles_NoEffects_Culling(benchmark::State& state) { frame(state, false, true); }
// The same frame on a quarter-size target: what the vertex work alone costs.
void BM_Frame320x180_49Tiles_RealLight_Culling(benchmark::State& state) { frame(state, true, true, 320, 180); }

// llvmpipe draws on its own threads: wall time is the measure (frames per second = 1000 / ms).
BENCHMARK(BM_Frame1280x720_49Tiles_RealLight_Culling)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_Frame1280x720_49Tiles_RealLight_NoCulling)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_Frame1280x720_49Tiles_RealLight_Culling_LodOff)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK(BM_Frame1280x720_49Tiles_NoEffects_Culling)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_Frame320x180_49Tiles_RealLight_Culling)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
