#include "ar/ARViewController.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

#include "ar/ArGeometry.h"
#include "platform/Log.h"
#include "platform/Math.h"

namespace ar {

ARViewController::ARViewController(ArRendererTarget glView, ArProvider& arSession, bool usePlanMode,
                                   float visibilityDistance, glm::vec2 viewSize, bool landscape)
    : glView_(glView),
      arSession_(arSession),
      arWithPlaneMode_(usePlanMode),
      landscape_(landscape),
      visibilityDistance_(visibilityDistance),
      previous_zNear_(glView.state.zNear),
      previous_zFar_(glView.state.zFar),
      viewSize_(viewSize) {
  near_ = usePlanMode ? 0.0001f : 0.1f;
  far_ = usePlanMode ? 10.0f : previous_zFar_;
  scene::FrameState& s = glView_.state;
  s.zNear = near_;
  s.zFar = far_;
  s.ARMode = true;
  s.drawARGameLandscape = true;
  s.arPlaneDetection = true;
  s.arReady = false;
  s.arWithPlaneMode = usePlanMode;
  glView_.ar.arModel = glm::mat4(0.0f);
  glView_.ar.arScale = 1;
  glView_.ar.arScaleFactor = 1;
  glView_.ar.portrait = !landscape;
}

ARViewController::~ARViewController() {
  glView_.ar.picture.reset();
  arSession_.setDelegate(nullptr);
  platform::log("--> dealloc ARViewController");
}

void ARViewController::viewDidLoad() {
  arSession_.setDelegate(this);
  featurePointLabelHidden_ = arWithPlaneMode_;
}

bool ARViewController::viewDidAppear() {
  const ArConfiguration configuration =
      arWithPlaneMode_ ? ArConfiguration::WorldTracking : ArConfiguration::Orientation;
  if (!arSession_.supports(configuration)) return false;
  return arSession_.run(configuration);
}

void ARViewController::hide() {
  hidden_ = true;
  glView_.state.ARMode = false;
  restorePlanes();
}

void ARViewController::show() {
  glView_.state.zNear = near_;
  glView_.state.zFar = far_;
  glView_.state.ARMode = true;
  hidden_ = false;
}

void ARViewController::restorePlanes() {
  glView_.state.zNear = previous_zNear_;
  glView_.state.zFar = previous_zFar_;
}

void ARViewController::sessionDidUpdateFrame(const ArFrame& frame) {
  if (closed_) return;
  scene::FrameState& s = glView_.state;
  const auto& picture = frame.capturedImage;
  if (!picture || picture->luma.empty() || picture->chroma.empty()) {
    s.arReady = false;
    return;
  }
  s.arReady = true;
  glView_.ar.picture = picture;
  ++glView_.ar.pictureSerial;
  setupViewport({static_cast<float>(picture->width), static_cast<float>(picture->height)});
  if (!cameraProjectionDone_)
    setCameraProjection({static_cast<float>(viewport_.width), static_cast<float>(viewport_.height)});
  const glm::vec2 viewportSize(static_cast<float>(viewport_.width), static_cast<float>(viewport_.height));
  const DisplayTransform t = arSession_.displayTransform(orientation(), viewportSize);
  glView_.ar.arCorrection = correctionMatrix(t);
  glView_.ar.arPauseCorrection = pauseCorrectionMatrix(t);

  lastCameraTransform_ = frame.cameraTransform;
  cameraMatrix_ = glm::inverse(frame.cameraTransform);
  if (arWithPlaneMode_ && !landscape_)
    cameraMatrix_ = glm::rotate(glm::mat4(1.0f), math::kPiF / 2, glm::vec3(0, 0, -1)) * cameraMatrix_;
  glView_.ar.arCamera = cameraMatrix_;

  for (const ArAnchor& anchor : frame.anchors) {
    if (anchor.isPlane)
      updatePlaneWithAnchor(anchor);
    else
      updateObjectWithAnchor(anchor);
  }
  if (!arWithPlaneMode_ && planeDetection_ && !featurePointLabelHidden_)
    featurePointText_ = std::to_string(frame.rawFeaturePoints);
}

void ARViewController::sessionDidAddAnchors(const std::vector<ArAnchor>& anchors) {
  for (const ArAnchor& anchor : anchors) {
    if (anchor.isPlane)
      createPlaneWithAnchor(anchor);
    else
      createObjectWithAnchor(anchor);
  }
}

void ARViewController::sessionDidUpdateAnchors(const std::vector<ArAnchor>& anchors) {
  for (const ArAnchor& anchor : anchors) {
    if (anchor.isPlane)
      updatePlaneWithAnchor(anchor);
    else
      updateObjectWithAnchor(anchor);
  }
}

void ARViewController::setCameraProjection(glm::vec2 viewportSize) {
  worldProjectionMatrix_ = arSession_.projectionMatrix(orientation(), viewportSize, near_, far_);
  glView_.ar.arProjection = worldProjectionMatrix_;
  cameraProjectionDone_ = true;
}

void ARViewController::setupViewport(glm::vec2 pictureSize) {
  const ViewportFit fit = aspectFillViewport(viewSize_.x, viewSize_.y, pictureSize.x, pictureSize.y);
  viewport_ = fit.viewport;
  viewRatioW_ = fit.viewRatioW;
  viewRatioH_ = fit.viewRatioH;
  glView_.ar.arViewport = viewport_;
}

void ARViewController::applyPlane(const ArAnchor& anchor) {
  planeAnchor_ = anchor;
  scale_ = planeScale(anchor.extent, visibilityDistance_, scaleFactor_);
  glView_.ar.arScale = scale_;
  positionMatrix_ = planePreviewMatrix(anchor, visibilityDistance_);
  glView_.ar.arModel = positionMatrix_;
}

void ARViewController::createPlaneWithAnchor(const ArAnchor& anchor) {
  if (!arWithPlaneMode_) return;
  platform::log("plane detected");
  if (planeCreated_) return;  // only the first surface is used
  planeCreated_ = true;
  applyPlane(anchor);
}

void ARViewController::updatePlaneWithAnchor(const ArAnchor& anchor) {
  if (!arWithPlaneMode_ || !planeDetection_ || !planeAnchor_ || anchor.identifier != planeAnchor_->identifier) return;
  applyPlane(anchor);
}

void ARViewController::createObjectWithAnchor(const ArAnchor& anchor) { updateObjectWithAnchor(anchor); }

void ARViewController::updateObjectWithAnchor(const ArAnchor& anchor) {
  positionMatrix_ = glm::scale(anchor.transform, glm::vec3(scale_));
  glView_.ar.arModel = positionMatrix_;
}

void ARViewController::zoomScaleBy(float factor) {
  scaleFactor_ = factor;
  glView_.ar.arScaleFactor = factor;
  if (planeAnchor_) scale_ = planeScale(planeAnchor_->extent, visibilityDistance_, factor);
  glView_.ar.arScale = scale_;
}

void ARViewController::zoomBy(float factor) {
  glView_.ar.arProjection = zoomedProjection(worldProjectionMatrix_, factor);
}

bool ARViewController::placeObject() {
  if (objectPlaced_) return false;
  scene::FrameState& s = glView_.state;
  if (arWithPlaneMode_) {
    if (!planeAnchor_ || !arSession_.hitTest({0.5f, 0.5f})) return false;
    arSession_.addAnchor(planeAnchor_->transform);  // the surface's origin, not the hit point
    planeDetection_ = false;
    objectPlaced_ = true;
    s.drawARGameLandscape = true;
    s.arPlaneDetection = false;
  } else {
    scale_ = 1;
    glView_.ar.arScale = 1;
    arSession_.addAnchor(lastCameraTransform_);
    planeDetection_ = false;
    objectPlaced_ = true;
    featurePointLabelHidden_ = true;
    featurePointText_.clear();
    s.drawARGameLandscape = false;
    s.arPlaneDetection = false;
  }
  if (delegate_) delegate_->arViewControllerObjectPlaced();
  return true;
}

void ARViewController::pause() { arSession_.pause(); }

void ARViewController::pauseWithAngles(float roll, float yaw, float pitch) {
  scene::ArState& a = glView_.ar;
  if (!a.arPauseMode) {
    a.arPauseRoll = -(roll - math::kPiF / 2);
    a.arPauseYaw = -yaw;
    a.arPausePitch = pitch;
  }
  a.arPauseMode = true;
  a.arPauseModeApplied = false;
  pause();
}

void ARViewController::stopAndClose() {
  if (closed_) return;
  pause();
  scene::FrameState& s = glView_.state;
  s.ARMode = false;
  s.drawARGameLandscape = false;
  s.arPlaneDetection = false;
  s.arReady = false;
  glView_.ar.picture.reset();
  glView_.ar.arPauseMode = false;
  restorePlanes();
  closed_ = true;
  if (delegate_) delegate_->arViewControllerDidFinish();
}

std::optional<glm::vec2> ARViewController::projectToScreen(const glm::vec3& meshPoint) const {
  const scene::ArState& a = glView_.ar;
  const float altitude = arWithPlaneMode_ ? 0.0f : glView_.state.altitude;
  // Overlay mode draws the landscape where it is (no model matrix).
  const glm::mat4 model = arWithPlaneMode_ ? a.arModel : glm::mat4(1.0f);
  const glm::vec4 world = model * glm::vec4(meshPoint.x, meshPoint.y - altitude, meshPoint.z, 1.0f);
  if (!(world.w > 0)) return std::nullopt;  // no miniature placed yet
  return projectArPoint(glm::vec3(world) / world.w);
}

std::optional<glm::vec2> ARViewController::projectArPoint(const glm::vec3& arPoint) const {
  const scene::ArState& a = glView_.ar;
  const glm::vec4 clip = a.arProjection * a.arCamera * glm::vec4(arPoint, 1.0f);
  if (clip.w <= 0) return std::nullopt;
  const float nx = clip.x / clip.w, ny = clip.y / clip.w;
  return glm::vec2(static_cast<float>(viewport_.x + (nx + 1) / 2 * viewport_.width),
                   static_cast<float>(viewSize_.y - (viewport_.y + (ny + 1) / 2 * viewport_.height)));
}

}  // namespace ar
