// AR mode's camera picture at 1280 × 720: a new picture's two planes uploaded and drawn into the
// AR target (each iteration waited for), and the RGB to luma/chroma conversion a webcam picture
// goes through first.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/CameraSource.h"
#include "render/OpenGLView.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/SceneView.h"

namespace {

std::vector<uint8_t> rgbPicture(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * 7 + i / 3001) & 0xFF);
  return rgb;
}

// state.range(0): 1 uploads a new picture each frame (a live camera), 0 draws the last one again
// (a frozen picture), which isolates the draw.
void BM_ArCameraPass(benchmark::State& state) {
  const int w = 1280, h = 720;
  testsupport::TempDir dir;
  rendertest::writeRenderResources(dir.path());
  auto surface = render::makeSurfacelessSurface();
  if (!surface) {
    state.SkipWithError("no OpenGL ES 3 context");
    return;
  }
  auto settings = rendertest::plainSettings();
  settings.canUseAR = true;
  scene::SceneModel scene;
  auto made = rendertest::makeSceneView(surface, w, h, rendertest::smallSky(), scene, settings);
  render::OpenGLView& view = *made;
  auto rgb = rgbPicture(w, h);
  auto picture = std::make_shared<platform::CameraFrame>(platform::cameraFrameFromRgb(rgb.data(), w, h, 3));
  auto& s = scene.state();
  s.ARMode = true;
  s.arReady = true;
  auto& ar = view.arState();
  ar.picture = picture;
  ar.arViewport = {0, 0, w, h};
  view.setArMatrices(glm::perspective(0.6f, 16.0f / 9, 0.1f, 30000.0f), glm::mat4(1.0f), glm::mat4(1.0f));
  for (auto _ : state) {
    if (state.range(0)) ++ar.pictureSerial;
    view.buildARFrame();
    glFinish();
  }
  platform::Resources::resetSearchPath();
}
BENCHMARK(BM_ArCameraPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArPictureConversion(benchmark::State& state) {
  const int w = 1280, h = 720;
  auto rgb = rgbPicture(w, h);
  for (auto _ : state) benchmark::DoNotOptimize(platform::cameraFrameFromRgb(rgb.data(), w, h, 3));
}
BENCHMARK(BM_ArPictureConversion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
