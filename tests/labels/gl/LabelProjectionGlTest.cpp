// The label overlay against the renderer on a surfaceless EGL context: the overlay's camera
// matrices are the ones the frame draws with, and a label's anchor lands on its place in the
// rendered picture.
#include <gtest/gtest.h>

#include <cmath>

#include "info/PointInformation.h"
#include "labels/LabelOverlay.h"
#include "render/OpenGLView.h"
#include "scene/CameraMatrices.h"
#include "tests/places/PlacesFixture.h"
#include "tests/render/RenderFixture.h"
#include "tests/render/SceneView.h"

namespace {

constexpr int kWidth = 400, kHeight = 225;

struct GlLabels : ::testing::Test {
  GlLabels() { rendertest::writeRenderResources(dir.path()); }
  ~GlLabels() override { platform::Resources::resetSearchPath(); }

  std::unique_ptr<render::OpenGLView> makeView(int meshSize) {
    surface = render::makeSurfacelessSurface();
    if (!surface) return nullptr;
    auto creation = rendertest::smallSky();
    creation.meshSize = meshSize;
    return rendertest::makeSceneView(surface, kWidth, kHeight, creation, scene, rendertest::plainSettings());
  }

  testsupport::TempDir dir;
  scene::SceneModel scene;  // what the views draw; outlives them
  std::shared_ptr<render::SurfacelessSurface> surface;
};

TEST_F(GlLabels, OverlayMatricesAreTheFramesMatrices) {
  auto view = makeView(0);
  ASSERT_TRUE(view);
  struct Case {
    float yaw, roll, pitch, fovx, fovy, x, y, z;
  } cases[] = {{0, 0, 0, 1.2f, 0.7f, 0, 0, 0},
               {2.5f, -0.3f, 0.1f, 0.9f, 0.5f, 120, 15, -300},
               {6.1f, 0.8f, -0.4f, 0.3f, 0.17f, -40, 0, 2000}};
  for (const auto& c : cases) {
    auto& s = scene.state();
    s.yaw = c.yaw;
    s.roll = c.roll;
    s.pitch = c.pitch;
    s.fovx = c.fovx;
    s.fovy = c.fovy;
    s.x = c.x;
    s.y = c.y;
    s.z = c.z;
    view->render();
    const auto m = scene::computeCameraMatrices(scene.state());
    for (int i = 0; i < 16; ++i) {
      EXPECT_NEAR(m.projection[i], view->projection()[i], 1e-6 + 1e-6 * std::fabs(view->projection()[i])) << i;
      EXPECT_NEAR(m.originModelView[i], view->originModelView()[i], 1e-5) << i;
      EXPECT_NEAR(m.modelView[i], view->modelView()[i], 1e-3) << i;
    }
  }
}

TEST_F(GlLabels, LabelAnchorLandsOnThePlaceInThePicture) {
  auto view = makeView(1);
  ASSERT_TRUE(view);
  // Ground 100 m below the eye, a 120 m wide pillar rising 1500 m above it, 6 km north and
  // 1.5 km east of the observer.
  const float px = 1500, pz = -6000;
  view->createLandscapeTexture(0, rendertest::greenImage(64, 64), 64, 64, 1);
  auto block = rendertest::makeBlock(px, pz, 600, 61, [&](float x, float z) {
    return std::fabs(x - px) < 60 && std::fabs(z - pz) < 60 ? 2500.0f : 900.0f;
  });
  scene.includeMeshHeights(block.vertices, int(block.vertices.size() / 7));
  view->initVertexArray(0, block.vertices, int(block.vertices.size() / 7), block.indices, int(block.indices.size()),
                        block.bounds);
  auto& s = scene.state();
  s.altitude = 1000;
  s.fovx = 1.2f;
  s.fovy = 2 * std::atan(std::tan(0.6f) * kHeight / kWidth);
  s.yaw = 0.1f;
  s.roll = 0.05f;
  view->render();
  const auto pixels = view->readFinalPixels();
  ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight * 4);

  // The label of the pillar's point 700 m above the eye.
  placestest::LoadedPanorama panorama(46.5f, 7.5f, [](double, double) { return 500.0; });
  terrain::TerrainQueries queries(*panorama.map);
  info::PointInformation point(queries, 37.7323f, 37.7323f);
  labels::LabelOverlay overlay(*panorama.selection, point, labels::LabelMetrics::forDevice(false, false));
  overlay.setScreenSize(kWidth, kHeight);
  overlay.setCamera(s);
  auto& sel = *panorama.selection;
  const float horizontal = std::hypot(px, pz);
  sel.target_name[0] = "Pillar";
  sel.target_angle[0] = std::atan2(px, -pz);
  sel.target_vert_angle[0] = std::atan2(700.0f, horizontal) + static_cast<float>(M_PI / 2);
  sel.target_dist[0] = horizontal;
  overlay.getTargetScreenCoordinates(0);
  const float lx = sel.target_x[0], ly = sel.target_y[0];
  ASSERT_GT(lx, 0);
  ASSERT_LT(lx, kWidth);
  ASSERT_GT(ly, 0);
  ASSERT_LT(ly, kHeight);

  // The pillar in the picture: the lit green pixels of the label's row (the unlit sky is dark).
  const auto green = [&](int x, int y) {
    const uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 4];
    return p[1] > 40 && p[1] > p[0] + 10 && p[1] > p[2];
  };
  const int row = static_cast<int>(std::lround(ly));
  int first = -1, last = -1;
  for (int x = 0; x < kWidth; ++x) {
    if (green(x, row)) {
      if (first < 0) first = x;
      last = x;
    }
  }
  ASSERT_GE(first, 0) << "no pillar in row " << row;
  EXPECT_LT(last - first, 20) << "the row should cross only the pillar";
  EXPECT_NEAR(lx, (first + last + 1) / 2.0f, 0.01f * kWidth);
  // Its top: the first green row of the pillar's column lies above the label by the angle of
  // the 800 m between the label's point and the top.
  const int column = (first + last) / 2;
  int top = -1;
  for (int y = 0; y < kHeight && top < 0; ++y)
    if (green(column, y)) top = y;
  sel.target_vert_angle[0] = std::atan2(1500.0f, horizontal - 50) + static_cast<float>(M_PI / 2);
  sel.target_dist[0] = horizontal - 50;
  overlay.getTargetScreenCoordinates(0);
  EXPECT_NEAR(sel.target_y[0], top, 0.01f * kHeight);
}

}  // namespace
