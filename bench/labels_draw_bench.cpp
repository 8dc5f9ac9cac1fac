// Drawing ten labels, the centre cursor and the action label with Dear ImGui over a finished
// 1280 × 720 frame on the machine's OpenGL ES 3 (llvmpipe here): the draw lists with the turned
// text, and their rendering. Compare with BM_Frame1280x720_49Tiles_RealLight_Culling.
#include <backends/imgui_impl_opengl3.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "info/PointInformation.h"
#include "labels/LabelDrawing.h"
#include "labels/LabelOverlay.h"
#include "platform/Log.h"
#include "render/OpenGLView.h"
#include "tests/places/PlacesFixture.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/SceneView.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

void BM_LabelOverlayDraw1280x720_10Labels(benchmark::State& state) {
  platform::setLogEnabled(false);
  placestest::LoadedPanorama panorama(46.5f, 7.5f, [](double, double) { return 500.0; });
  terrain::TerrainQueries queries(*panorama.map);
  info::PointInformation point(queries, 37.7323f, 37.7323f);
  places::TargetModeContext context;
  context.targetNumber = 3;  // ten labels
  panorama.selection->changeTargetMode(places::kPeak, context);
  labels::LabelOverlay overlay(*panorama.selection, point, labels::LabelMetrics::forDevice(false, false));
  overlay.setScreenSize(kWidth, kHeight);

  testsupport::TempDir dir;
  rendertest::writeRenderResources(dir.path());
  auto surface = render::makeSurfacelessSurface();
  if (!surface) {
    state.SkipWithError("no OpenGL ES 3 context");
    return;
  }
  auto creation = rendertest::smallSky();
  scene::SceneModel scene;
  auto view = rendertest::makeSceneView(surface, kWidth, kHeight, creation, scene, rendertest::plainSettings());
  render::OpenGLView& glView = *view;
  glView.render();

  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
  std::string error;
  ImFont* font = labels::loadLabelFont(overlay.metrics().targetLabelFontSize, error);
  if (!font || !ImGui_ImplOpenGL3_Init("#version 300 es")) {
    state.SkipWithError(error.c_str());
    ImGui::DestroyContext();
    return;
  }
  ImGui_ImplOpenGL3_NewFrame();
  labels::useFontForLayout(overlay, font);

  auto& s = *panorama.selection;
  for (int i = 0; i < 10; ++i) {
    s.target_name[i] = "Piz Label " + std::to_string(i);
    s.target_x[i] = 340.0f + 60.0f * static_cast<float>(i);
    s.target_y[i] = 420.0f - 8.0f * static_cast<float>(i % 3);
    s.target_visibility[i] = 1;
    s.target_size[i] = 3;
  }
  s.visible_target_number = 10;
  overlay.draw(labels::ViewState{});
  overlay.showActionInformationLabel("peak", 0, labels::ViewState{});
  overlay.tick(1, labels::ViewState{});

  uint8_t pixel[4];
  for (auto _ : state) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    labels::drawLabelOverlay(ImGui::GetForegroundDrawList(), font, overlay);
    ImGui::Render();
    glBindFramebuffer(GL_FRAMEBUFFER, glView.finalFramebuffer());
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    while (glGetError() != GL_NO_ERROR) {
    }
    // Waits for the drawing to be finished.
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  }
  state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
}
// llvmpipe draws on its own threads: wall time is the measure.
BENCHMARK(BM_LabelOverlayDraw1280x720_10Labels)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
