#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "ar/ARViewController.h"

using namespace ar;

namespace {

// A tracker that answers with set values and records what it was asked.
class FakeTracker : public ArProvider {
 public:
  bool supported = true, isRunning = false;
  std::optional<ArConfiguration> ranWith;
  int pauses = 0;
  glm::mat4 projection{1.0f};
  std::vector<glm::vec2> projectionViewports;
  DisplayTransform display;
  std::optional<HitResult> hit;
  std::vector<glm::mat4> addedAnchors;

  bool supports(ArConfiguration) const override { return supported; }
  bool run(ArConfiguration c) override {
    ranWith = c;
    isRunning = true;
    return true;
  }
  void pause() override {
    ++pauses;
    isRunning = false;
  }
  bool running() const override { return isRunning; }
  glm::mat4 projectionMatrix(int, glm::vec2 viewport, float, float) const override {
    const_cast<FakeTracker*>(this)->projectionViewports.push_back(viewport);
    return projection;
  }
  DisplayTransform displayTransform(int, glm::vec2) const override { return display; }
  std::optional<HitResult> hitTest(glm::vec2) const override { return hit; }
  void addAnchor(const glm::mat4& transform) override {
    addedAnchors.push_back(transform);
    ArAnchor a;
    a.identifier = 100 + addedAnchors.size();
    a.transform = transform;
    if (delegate_) delegate_->sessionDidAddAnchors({a});
  }
  ArProviderDelegate* delegate() const { return delegate_; }
};

struct Delegate : ARViewControllerDelegate {
  int placed = 0, finished = 0;
  void arViewControllerObjectPlaced() override { ++placed; }
  void arViewControllerDidFinish() override { ++finished; }
};

std::shared_ptr<platform::CameraFrame> picture(int w, int h) {
  auto f = std::make_shared<platform::CameraFrame>();
  f->width = w, f->height = h, f->chromaWidth = w / 2, f->chromaHeight = h / 2;
  f->luma.assign(static_cast<size_t>(w) * h, 100);
  f->chroma.assign(static_cast<size_t>(w / 2) * (h / 2) * 2, 128);
  return f;
}

ArAnchor table(uint64_t id, glm::vec3 origin, glm::vec3 extent) {
  ArAnchor a;
  a.identifier = id;
  a.isPlane = true;
  a.transform = glm::translate(glm::mat4(1.0f), origin);
  a.extent = extent;
  return a;
}

struct Fixture {
  scene::FrameState state;
  scene::ArState ar;
  FakeTracker tracker;
  Delegate delegate;
  std::unique_ptr<ARViewController> controller;

  explicit Fixture(bool planMode, glm::vec2 view = {1000, 1000}) {
    state.zNear = 1;
    state.zFar = 60000;
    controller = std::make_unique<ARViewController>(ArRendererTarget{state, ar}, tracker, planMode,
                                                    planMode ? kPlaneModeVisibilityDistance : 30000.0f, view);
    controller->setDelegate(&delegate);
    controller->viewDidLoad();
  }
  void frame(std::shared_ptr<const platform::CameraFrame> image, glm::mat4 camera = glm::mat4(1.0f),
             std::vector<ArAnchor> anchors = {}, int features = 0) {
    ArFrame f;
    f.capturedImage = std::move(image);
    f.cameraTransform = camera;
    f.anchors = std::move(anchors);
    f.rawFeaturePoints = features;
    controller->sessionDidUpdateFrame(f);
  }
};

}  // namespace

TEST(ARViewController, EnteringAndLeavingRestoresTheRenderersPlanes) {
  struct Case {
    bool planMode;
    float near, far;
    ArConfiguration configuration;
  };
  const Case cases[] = {{true, 0.0001f, 10, ArConfiguration::WorldTracking},
                        {false, 0.1f, 60000, ArConfiguration::Orientation}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planMode ? "table" : "overlay");
    Fixture f(c.planMode);
    EXPECT_FLOAT_EQ(f.state.zNear, c.near);
    EXPECT_FLOAT_EQ(f.state.zFar, c.far);
    EXPECT_TRUE(f.state.ARMode && f.state.drawARGameLandscape && f.state.arPlaneDetection);
    EXPECT_FALSE(f.state.arReady);
    EXPECT_EQ(f.state.arWithPlaneMode, c.planMode);
    EXPECT_EQ(f.ar.arModel, glm::mat4(0.0f));
    EXPECT_TRUE(f.controller->planeDetection());
    EXPECT_FALSE(f.controller->objectPlaced() || f.controller->cameraProjectionDone());
    EXPECT_EQ(f.tracker.delegate(), f.controller.get());
    ASSERT_TRUE(f.controller->viewDidAppear());
    EXPECT_EQ(f.tracker.ranWith, c.configuration);

    f.controller->hide();
    EXPECT_FALSE(f.state.ARMode);
    EXPECT_FLOAT_EQ(f.state.zNear, 1);
    EXPECT_FLOAT_EQ(f.state.zFar, 60000);
    f.controller->show();
    EXPECT_TRUE(f.state.ARMode);
    EXPECT_FLOAT_EQ(f.state.zNear, c.near);

    f.frame(picture(64, 36));
    ASSERT_TRUE(f.ar.picture);
    f.controller->stopAndClose();
    EXPECT_FLOAT_EQ(f.state.zNear, 1);
    EXPECT_FLOAT_EQ(f.state.zFar, 60000);
    EXPECT_FALSE(f.state.ARMode || f.state.drawARGameLandscape || f.state.arPlaneDetection || f.state.arReady);
    EXPECT_FALSE(f.ar.picture);
    EXPECT_FALSE(f.tracker.isRunning);
    EXPECT_EQ(f.delegate.finished, 1);
    f.controller->stopAndClose();  // closing twice tells the delegate once
    EXPECT_EQ(f.delegate.finished, 1);
  }
}

TEST(ARViewController, UnsupportedTrackerDoesNotRun) {
  Fixture f(false);
  f.tracker.supported = false;
  EXPECT_FALSE(f.controller->viewDidAppear());
  EXPECT_FALSE(f.tracker.ranWith);
}

TEST(ARViewController, FrameGivesTheRendererPictureViewportProjectionAndCamera) {
  Fixture f(false, {1000, 1000});
  f.tracker.projection = glm::mat4(2.0f);
  f.tracker.display = {2, 0.5, -0.25, 3, 0.1, -0.2};
  const glm::mat4 camera = glm::translate(glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0, 1, 0)), {1, 2, 3});
  auto image = picture(1280, 720);
  f.frame(image, camera, {}, 57);
  EXPECT_TRUE(f.state.arReady);
  EXPECT_EQ(f.ar.picture, image);
  // 1280 × 720 aspect-filled in 1000 × 1000: d = 1000 / 720.
  EXPECT_NEAR(f.ar.arViewport.x, -388.8889, 1e-3);
  EXPECT_NEAR(f.ar.arViewport.width, 1777.7778, 1e-3);
  EXPECT_NEAR(f.controller->viewRatioW(), 1.7777778, 1e-6);
  ASSERT_EQ(f.tracker.projectionViewports.size(), 1u);
  EXPECT_NEAR(f.tracker.projectionViewports[0].x, 1777.7778f, 1e-2);
  EXPECT_EQ(f.ar.arProjection, glm::mat4(2.0f));
  EXPECT_NEAR(f.ar.arCorrection[0][0], 0.2f, 1e-6);
  EXPECT_NEAR(f.ar.arCorrection[1][1], -0.6f, 1e-6);
  EXPECT_NEAR(f.ar.arPauseCorrection[1][1], -0.2f, 1e-6);
  // The camera matrix takes the camera's position to the origin.
  const glm::vec4 origin = f.ar.arCamera * glm::vec4(glm::vec3(camera[3]), 1);
  EXPECT_NEAR(glm::length(glm::vec3(origin)), 0, 1e-5);
  EXPECT_EQ(f.controller->featurePointText(), "57");

  // The projection is taken once.
  f.tracker.projection = glm::mat4(5.0f);
  f.frame(picture(1280, 720), camera);
  EXPECT_EQ(f.tracker.projectionViewports.size(), 1u);
  EXPECT_EQ(f.ar.arProjection, glm::mat4(2.0f));
  // A frame without a picture: not ready, the rest untouched.
  f.frame(nullptr, glm::mat4(1.0f));
  EXPECT_FALSE(f.state.arReady);
  EXPECT_NEAR(glm::length(glm::vec3((f.ar.arCamera * glm::vec4(glm::vec3(camera[3]), 1)))), 0, 1e-5);
}

TEST(ARViewController, TableModeUsesTheFirstSurfaceAndPlacesTheMiniatureOnIt) {
  Fixture f(true);
  f.frame(picture(64, 36));
  const ArAnchor first = table(1, {0, -0.4f, -0.8f}, {1.2f, 0, 0.8f});
  f.controller->sessionDidAddAnchors({first});
  EXPECT_TRUE(f.controller->planeCreated());
  EXPECT_NEAR(f.controller->scale(), 0.00008f, 1e-10);
  EXPECT_NEAR(f.ar.arScale, 0.00008f, 1e-10);
  // Preview: the disc's east edge on the surface's edge.
  const glm::vec4 east = f.ar.arModel * glm::vec4(5000, 0, 0, 1);
  EXPECT_NEAR(east.x, 0.6f, 1e-6);
  EXPECT_NEAR(east.z, -0.8f, 1e-6);

  // A second surface is ignored; the first one's updates are taken.
  f.controller->sessionDidAddAnchors({table(2, {5, 0, 5}, {3, 0, 3})});
  f.frame(picture(64, 36), glm::mat4(1.0f), {table(2, {5, 0, 5}, {3, 0, 3})});
  EXPECT_EQ(f.controller->planeAnchor()->identifier, 1u);
  EXPECT_NEAR(f.controller->scale(), 0.00008f, 1e-10);
  f.frame(picture(64, 36), glm::mat4(1.0f), {table(1, {0, -0.4f, -0.8f}, {1.5f, 0, 1.0f})});
  EXPECT_NEAR(f.controller->scale(), 0.0001f, 1e-10);

  // The screen centre meets no surface: nothing happens.
  EXPECT_FALSE(f.controller->placeObject());
  EXPECT_EQ(f.delegate.placed, 0);
  EXPECT_TRUE(f.tracker.addedAnchors.empty());
  // It does: an anchor at the surface's origin, the miniature at the table's scale.
  f.tracker.hit = HitResult{glm::translate(glm::mat4(1.0f), {0.3f, -0.4f, -0.9f}), 1};
  ASSERT_TRUE(f.controller->placeObject());
  ASSERT_EQ(f.tracker.addedAnchors.size(), 1u);
  EXPECT_EQ(glm::vec3(f.tracker.addedAnchors[0][3]), glm::vec3(0, -0.4f, -0.8f));
  EXPECT_EQ(f.delegate.placed, 1);
  EXPECT_TRUE(f.controller->objectPlaced());
  EXPECT_FALSE(f.controller->planeDetection());
  EXPECT_TRUE(f.state.drawARGameLandscape);
  EXPECT_FALSE(f.state.arPlaneDetection);
  const glm::vec4 peak = f.ar.arModel * glm::vec4(5000, 2000, 0, 1);  // scale 1.0 / 10000
  EXPECT_NEAR(peak.x, 0.5f, 1e-5);
  EXPECT_NEAR(peak.y, -0.2f, 1e-5);
  EXPECT_NEAR(peak.z, -0.8f, 1e-5);
  EXPECT_FALSE(f.controller->placeObject());  // at most once

  // Zoom 20 takes effect on the next frame's anchor update; surface updates no longer count.
  f.controller->zoomScaleBy(20);
  EXPECT_FLOAT_EQ(f.ar.arScaleFactor, 20);
  EXPECT_NEAR(f.ar.arScale, 0.002f, 1e-8);
  ArAnchor object;
  object.identifier = 101;
  object.transform = f.tracker.addedAnchors[0];
  f.frame(picture(64, 36), glm::mat4(1.0f), {table(1, {0, -0.4f, -0.8f}, {3, 0, 3}), object});
  EXPECT_NEAR(f.controller->scale(), 0.002f, 1e-8);
  EXPECT_NEAR((f.ar.arModel * glm::vec4(5000, 0, 0, 1)).x, 10.0f, 1e-4);
}

TEST(ARViewController, OverlayPlacingAnchorsAtTheCameraAndHidesTheFeatureCount) {
  Fixture f(false);
  const glm::mat4 camera = glm::rotate(glm::mat4(1.0f), 1.0f, glm::vec3(0, 1, 0));
  f.frame(picture(64, 36), camera, {}, 12);
  EXPECT_EQ(f.controller->featurePointText(), "12");
  ASSERT_TRUE(f.controller->placeObject());
  ASSERT_EQ(f.tracker.addedAnchors.size(), 1u);
  EXPECT_EQ(f.tracker.addedAnchors[0], camera);
  EXPECT_FLOAT_EQ(f.ar.arScale, 1);
  EXPECT_FALSE(f.state.drawARGameLandscape || f.state.arPlaneDetection);
  EXPECT_EQ(f.delegate.placed, 1);
  f.frame(picture(64, 36), camera, {}, 40);
  EXPECT_EQ(f.controller->featurePointText(), "");
}

TEST(ARViewController, OverlayZoomScalesTheCameraProjection) {
  Fixture f(false);
  f.tracker.projection = glm::mat4(1.0f);
  f.tracker.projection[0][0] = 1.5f;
  f.tracker.projection[1][1] = 2.5f;
  f.tracker.projection[2][3] = -1;
  f.frame(picture(64, 36));
  f.controller->zoomBy(3);
  EXPECT_FLOAT_EQ(f.ar.arProjection[0][0], 4.5f);
  EXPECT_FLOAT_EQ(f.ar.arProjection[1][1], 7.5f);
  EXPECT_FLOAT_EQ(f.ar.arProjection[2][3], -1);
  f.controller->zoomBy(1);
  EXPECT_FLOAT_EQ(f.ar.arProjection[0][0], 1.5f);
}

TEST(ARViewController, PauseFreezesAtTheFirstPausesAngles) {
  Fixture f(false);
  f.controller->viewDidAppear();
  f.controller->pauseWithAngles(static_cast<float>(M_PI / 2) + 0.1f, 2.0f, 0.05f);
  EXPECT_TRUE(f.ar.arPauseMode);
  EXPECT_FALSE(f.tracker.isRunning);
  EXPECT_NEAR(f.ar.arPauseRoll, -0.1f, 1e-6);
  EXPECT_FLOAT_EQ(f.ar.arPauseYaw, -2.0f);
  EXPECT_FLOAT_EQ(f.ar.arPausePitch, 0.05f);
  f.controller->pauseWithAngles(1.0f, 0.5f, 0.5f);  // already paused: the first angles stay
  EXPECT_FLOAT_EQ(f.ar.arPauseYaw, -2.0f);
}
