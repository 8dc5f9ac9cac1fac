#include <gtest/gtest.h>

#include <cmath>

#include "ar/ARViewController.h"
#include "ar/ArGeometry.h"
#include "ar/DesktopArProvider.h"
#include "platform/Image.h"
#include "tests/support/TileFixture.h"

using namespace ar;
using testsupport::TempDir;

namespace {

const float kDeg = static_cast<float>(M_PI / 180);

std::unique_ptr<platform::CameraSource> stillCamera(const TempDir& dir, int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>((i / 4 % w) * 255 / w);  // a ramp
  const auto path = dir.path() / "camera.png";
  EXPECT_TRUE(platform::writePng(path, rgba.data(), w, h, 4));
  auto opened = platform::openStillImageCamera(path);
  EXPECT_TRUE(opened) << opened.error;
  return std::move(opened.source);
}

struct Recorder : ArProviderDelegate {
  std::vector<ArFrame> frames;
  std::vector<ArAnchor> added;
  void sessionDidUpdateFrame(const ArFrame& f) override { frames.push_back(f); }
  void sessionDidAddAnchors(const std::vector<ArAnchor>& a) override { added.insert(added.end(), a.begin(), a.end()); }
  void sessionDidUpdateAnchors(const std::vector<ArAnchor>&) override {}
};

struct Placed : ARViewControllerDelegate {
  int placed = 0;
  void arViewControllerObjectPlaced() override { ++placed; }
  void arViewControllerDidFinish() override {}
};

}  // namespace

TEST(DesktopArProvider, FramesAndTheSurfaceComeOnTheRunLoopsClock) {
  TempDir dir;
  platform::RunLoop loop;
  loop.setManualClock(true);
  float azimuth = 90 * kDeg;  // looking east when the search ends
  DesktopArProvider tracker(
      stillCamera(dir, 64, 36), [&] { return cameraTransformFromAngles(0, azimuth, 0); }, {}, loop);
  Recorder recorder;
  tracker.setDelegate(&recorder);
  ASSERT_TRUE(tracker.run(ArConfiguration::WorldTracking));
  loop.runFor(1.0);
  EXPECT_NEAR(static_cast<double>(recorder.frames.size()), 30, 1);
  EXPECT_TRUE(recorder.added.empty());
  ASSERT_TRUE(recorder.frames.back().capturedImage);
  EXPECT_EQ(recorder.frames.back().capturedImage->width, 64);
  EXPECT_GT(recorder.frames.back().rawFeaturePoints, -1);
  loop.runFor(0.49);
  EXPECT_TRUE(recorder.added.empty());
  loop.runFor(0.02);
  ASSERT_EQ(recorder.added.size(), 1u);
  const ArAnchor& surface = recorder.added[0];
  EXPECT_TRUE(surface.isPlane);
  // 0.8 m east, 0.4 m below, 1.2 m across the view and 0.8 m deep.
  const glm::vec3 centre(surface.transform[3]);
  EXPECT_NEAR(centre.x, 0.8f, 1e-5);
  EXPECT_NEAR(centre.y, -0.4f, 1e-5);
  EXPECT_NEAR(centre.z, 0, 1e-5);
  EXPECT_NEAR(surface.extent.x, 1.2f, 1e-6);
  EXPECT_NEAR(surface.extent.z, 0.8f, 1e-6);
  const glm::vec3 across(surface.transform * glm::vec4(1, 0, 0, 0));
  EXPECT_NEAR(std::fabs(across.z), 1, 1e-5);  // its width runs north–south, across the view
  // Later frames carry it; pausing stops them.
  loop.runFor(0.1);
  EXPECT_EQ(recorder.frames.back().anchors.size(), 1u);
  tracker.pause();
  const size_t count = recorder.frames.size();
  loop.runFor(1.0);
  EXPECT_EQ(recorder.frames.size(), count);
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(DesktopArProvider, HitTestMeetsTheSurfaceOnlyWithinItsExtent) {
  TempDir dir;
  platform::RunLoop loop;
  loop.setManualClock(true);
  float elevation = 0;
  DesktopArProvider tracker(
      stillCamera(dir, 64, 36), [&] { return cameraTransformFromAngles(elevation, 0, 0); }, {}, loop);
  ASSERT_TRUE(tracker.run(ArConfiguration::WorldTracking));
  loop.runFor(2.0);
  ASSERT_EQ(tracker.anchors().size(), 1u);
  // The surface spans 0.4 to 1.2 m ahead, 0.4 m down: from 45° to 18.4° below the horizon.
  struct Case {
    float elevationDegrees;
    bool hits;
    float distance;  // metres ahead where it hits
  };
  const Case cases[] = {{-26.565f, true, 0.8f}, {-40, true, 0.4767f}, {-20, true, 1.099f}, {-15, false, 0},
                        {-50, false, 0},        {0, false, 0},        {30, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elevationDegrees);
    elevation = c.elevationDegrees * kDeg;
    tracker.deliverFrame();
    const auto hit = tracker.hitTest({0.5f, 0.5f});
    ASSERT_EQ(hit.has_value(), c.hits);
    if (!hit) continue;
    EXPECT_NEAR(hit->worldTransform[3].z, -c.distance, 1e-3);
    EXPECT_NEAR(hit->worldTransform[3].y, -0.4f, 1e-5);
  }
  // Off the centre, looking 20° down: the ray 30° to the left meets the surface's plane 0.675 m to
  // the left, past its 0.6 m half width; one 6.6° to the left meets it.
  elevation = -20 * kDeg;
  tracker.deliverFrame();
  EXPECT_TRUE(tracker.hitTest({0.4f, 0.5f}));
  EXPECT_FALSE(tracker.hitTest({0.0f, 0.5f}));
}

TEST(DesktopArProvider, WithoutACameraNothingRuns) {
  platform::RunLoop loop;
  loop.setManualClock(true);
  DesktopArProvider tracker(nullptr, nullptr, {}, loop);
  EXPECT_FALSE(tracker.supports(ArConfiguration::Orientation));
  EXPECT_FALSE(tracker.run(ArConfiguration::WorldTracking));
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(DesktopArProvider, TableModeEndToEndPutsTheLandscapeCentreWhereTheCameraLooks) {
  TempDir dir;
  platform::RunLoop loop;
  loop.setManualClock(true);
  float elevation = 0;
  DesktopArProvider tracker(
      stillCamera(dir, 1280, 720), [&] { return cameraTransformFromAngles(elevation, 0, 0); }, {}, loop);
  scene::FrameState state;
  state.zNear = 1;
  state.zFar = 40000;
  scene::ArState arState;
  ARViewController controller({state, arState}, tracker, true, kPlaneModeVisibilityDistance, {1280, 720});
  Placed placed;
  controller.setDelegate(&placed);
  controller.viewDidLoad();
  ASSERT_TRUE(controller.viewDidAppear());
  loop.runFor(0.5);
  EXPECT_TRUE(state.arReady);
  EXPECT_FALSE(controller.placeObject());  // nothing found yet
  loop.runFor(1.5);
  ASSERT_TRUE(controller.planeCreated());
  elevation = -std::atan(0.4f / 0.8f);  // looking at the table's centre
  loop.runFor(0.1);
  ASSERT_TRUE(controller.placeObject());
  EXPECT_EQ(placed.placed, 1);
  loop.runFor(0.1);
  // The landscape's centre (at sea level: the table carries altitude 0) shows at the screen centre;
  // a point 5 km east shows to the right by the table's half width (0.4 m at 0.894 m).
  const auto centre = controller.projectToScreen({0, 0, 0});
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->x, 640, 0.5);
  EXPECT_NEAR(centre->y, 360, 0.5);
  const auto east = controller.projectToScreen({5000, 0, 0});
  ASSERT_TRUE(east);
  const float focal = 640 / std::tan(30 * kDeg);
  EXPECT_NEAR(east->x, 640 + focal * 0.4f / std::sqrt(0.8f * 0.8f + 0.4f * 0.4f), 0.5);
  EXPECT_NEAR(east->y, 360, 0.5);
  controller.stopAndClose();
  EXPECT_FLOAT_EQ(state.zFar, 40000);
  EXPECT_FALSE(tracker.running());
}
