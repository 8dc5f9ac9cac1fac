// The ImGui drawing of the labels on a surfaceless EGL context: each label's text is drawn turned
// along its fan direction, starting at its place, and nothing is drawn on the other side.
#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>

#include "info/PointInformation.h"
#include "labels/LabelDrawing.h"
#include "labels/LabelOverlay.h"
#include "render/OpenGLView.h"
#include "tests/places/PlacesFixture.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/SceneView.h"

namespace {

constexpr int kWidth = 400, kHeight = 225;

TEST(LabelDrawing, TextIsDrawnTurnedAlongEachLabelFromItsPlace) {
  testsupport::TempDir dir;
  rendertest::writeRenderResources(dir.path());
  auto surface = render::makeSurfacelessSurface();
  ASSERT_TRUE(surface);
  auto creation = rendertest::smallSky();
  scene::SceneModel scene;
  auto view = rendertest::makeSceneView(surface, kWidth, kHeight, creation, scene, rendertest::plainSettings());
  render::OpenGLView& glView = *view;
  glView.render();  // an unlit sky: dark

  placestest::LoadedPanorama panorama(46.5f, 7.5f, [](double, double) { return 500.0; });
  terrain::TerrainQueries queries(*panorama.map);
  info::PointInformation point(queries, 37.7323f, 37.7323f);
  labels::LabelOverlay overlay(*panorama.selection, point, labels::LabelMetrics::forDevice(false, false));
  overlay.setScreenSize(kWidth, kHeight);

  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
  std::string error;
  ImFont* font = labels::loadLabelFont(overlay.metrics().targetLabelFontSize, error);
  ASSERT_NE(font, nullptr) << error;
  ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 300 es"));
  ImGui_ImplOpenGL3_NewFrame();
  labels::useFontForLayout(overlay, font);

  auto& s = *panorama.selection;
  const float xs[] = {110, 200, 290};
  for (int i = 0; i < 3; ++i) {
    s.target_name[i] = "Mmmm";
    s.target_x[i] = xs[i];
    s.target_y[i] = 190;
    s.target_visibility[i] = 1;
    s.target_size[i] = 2;
  }
  s.visible_target_number = 3;
  overlay.draw(labels::ViewState{});

  ImGui::NewFrame();
  labels::drawLabelOverlay(ImGui::GetForegroundDrawList(), font, overlay);
  ImGui::Render();
  glBindFramebuffer(GL_FRAMEBUFFER, glView.finalFramebuffer());
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  while (glGetError() != GL_NO_ERROR) {
  }
  const auto pixels = glView.readFinalPixels();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
  ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight * 4);

  // White text pixels in a band along a direction from the place, beyond its point's dot.
  const auto brightInBand = [&](const labels::LabelWidget& w, float direction) {
    const float dx = direction * std::cos(w.angle), dy = direction * std::sin(w.angle);
    const float length = w.textWidth * std::fabs(w.scale);
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const float rx = x - w.x, ry = y - w.y;
        const float along = rx * dx + ry * dy, across = -rx * dy + ry * dx;
        if (along < 10 || along > length || std::fabs(across) > 0.4f * w.labelHeight * std::fabs(w.scale)) continue;
        const uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 4];
        if (p[0] > 180 && p[1] > 180 && p[2] > 180) ++count;
      }
    return count;
  };
  for (int i = 0; i < 3; ++i) {
    const auto& w = overlay.widgets()[i];
    ASSERT_GT(w.alpha, 0);
    EXPECT_GT(brightInBand(w, 1), 40) << "label " << i << " at " << w.angle;
    EXPECT_EQ(brightInBand(w, -1), 0) << "label " << i;
  }
  platform::Resources::resetSearchPath();
}

}  // namespace
