#include "app/window/WindowAr.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/window/PanoramaSession.h"
#include "ar/ArGeometry.h"
#include "engine/PanoramaContent.h"
#include "places/NeighborSelection.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "settings/Manager.h"

namespace app {

namespace {
constexpr float kTableMaxZoom = 20, kOverlayMaxZoom = 3;
constexpr float kPauseMaxTilt = 15 * math::kRadiansPerDegreeF;  // from the horizontal
}  // namespace

ArSnapshotOptions& arOptions() {
  static ArSnapshotOptions options;
  return options;
}

std::unique_ptr<platform::CameraSource> WindowAr::openSource(std::string& error) const {
  const ArSnapshotOptions& o = arOptions();
  platform::CameraOpening opened =
      o.cameraImage.empty() ? platform::openV4l2Camera(o.cameraDevice) : platform::openCameraFile(o.cameraImage);
  error = opened.error;
  return std::move(opened.source);
}

void WindowAr::openCamera() {
  // The camera is opened again on entering AR (a webcam is not held while AR is off).
  cameraOpened_ = openSource(error_) != nullptr;
  settings::Manager::sharedInstance().canUseAR = cameraOpened_;
  if (cameraOpened_) return;
  // A camera the user named is worth a word; a machine without any webcam is not.
  const ArSnapshotOptions& o = arOptions();
  if (!o.cameraImage.empty() || !o.cameraDevice.empty())
    std::fprintf(stderr, "warning: %s: %s\n", platform::tr("ar unavailable").c_str(), error_.c_str());
  else
    platform::log("ar unavailable: %s", error_.c_str());
}

std::string WindowAr::toggle(PanoramaSession& session, bool tableMode) {
  const bool wasTable = tableMode_, wasActive = active();
  leave();
  if (wasActive && wasTable == tableMode) return "";
  if (!cameraOpened_ || !session.view()) return platform::tr("ar unavailable") + ": " + error_;
  // The camera shows where the user is: the overlay only at the user's own position.
  if (!tableMode && !session.trueLocalization())
    return text_ = platform::tr("ar position") + ": " + platform::tr("ar position detail");
  std::string error;
  auto source = openSource(error);
  if (!source) return platform::tr("ar unavailable") + ": " + error;
  render::OpenGLView& view = *session.view();
  scene::FrameState& s = session.scene().state();
  ar::DesktopArSettings settings;
  settings.horizontalFieldOfView =
      arOptions().cameraFov ? static_cast<float>(*arOptions().cameraFov * math::kPi / 180) : s.fovx;
  settings.tableDistance = static_cast<float>(arOptions().tableDistance);
  renderer_ = &s;
  arState_ = &view.arState();
  pointsPerPixel_ = static_cast<float>(session.width()) / static_cast<float>(view.widthResolution());
  viewPoints_ = {session.width(), session.height()};
  arZoom_ = overlayZoom_ = 1;
  s.arPixelZoom = 1;
  tracker_ = std::make_unique<ar::DesktopArProvider>(
      std::move(source), [&s] { return ar::cameraTransformFromAngles(s.roll, s.yaw, s.pitch); }, settings);
  const float distance =
      tableMode ? ar::kPlaneModeVisibilityDistance : session.controller().opening().visibilityDistance;
  controller_ =
      std::make_unique<ar::ARViewController>(ar::ArRendererTarget{s, view.arState()}, *tracker_, tableMode, distance,
                                             glm::vec2(view.widthResolution(), view.heightResolution()));
  controller_->setDelegate(this);
  controller_->viewDidLoad();
  tableMode_ = tableMode;
  if (!controller_->viewDidAppear()) {
    leave();
    return platform::tr("ar unavailable");
  }
  if (!tableMode) {
    // Overlay: anchored as soon as the first picture is there.
    platform::RunLoop::main().schedule(2 * settings.frameInterval, [this] {
      if (controller_ && !controller_->arWithPlaneMode()) controller_->placeObject();
    });
  }
  return platform::tr("ar mode");
}

void WindowAr::tick() {
  if (controller_ && tableMode_ && controller_->planeCreated() && !controller_->objectPlaced())
    controller_->placeObject();
}

void WindowAr::leave() {
  placed_ = nullptr;
  if (controller_) controller_->stopAndClose();
  controller_.reset();
  tracker_.reset();
  if (renderer_) renderer_->arPixelZoom = 1;
  renderer_ = nullptr;
  arState_ = nullptr;
  arZoom_ = overlayZoom_ = 1;
  text_.clear();
}

std::string WindowAr::enterTable(PanoramaSession& session, std::function<void()> placed) {
  if (!tableMode()) {
    const std::string text = toggle(session, true);
    if (!tableMode()) return "";
    placed_ = std::move(placed);
    return text;
  }
  if (controller_->objectPlaced()) {
    if (placed) placed();
  } else {
    placed_ = std::move(placed);
  }
  return platform::tr("ar mode");
}

void WindowAr::arViewControllerObjectPlaced() {
  auto placed = std::move(placed_);
  placed_ = nullptr;
  if (placed) placed();
}

glm::mat4 WindowAr::miniatureModel() const { return tablePlaced() ? controller_->positionMatrix() : glm::mat4(1.0f); }

std::optional<glm::vec2> WindowAr::projectArPoint(const glm::vec3& arPoint) const {
  if (!controller_) return std::nullopt;
  const auto pixels = controller_->projectArPoint(arPoint);
  if (!pixels) return std::nullopt;
  return *pixels * pointsPerPixel_;
}

std::string WindowAr::pinch(float s) {
  if (!controller_) return "";
  float value = 1;
  if (tableMode_) {
    arZoom_ = ar::pinchZoom(arZoom_, s, kTableMaxZoom);
    controller_->zoomScaleBy(arZoom_);
    value = arZoom_;
  } else {
    if (!controller_->cameraProjectionDone()) return "";  // no camera projection to zoom yet
    overlayZoom_ = ar::pinchZoom(overlayZoom_, s, kOverlayMaxZoom);
    if (renderer_) renderer_->arPixelZoom = overlayZoom_;
    controller_->zoomBy(overlayZoom_);
    value = overlayZoom_;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%.1fx", static_cast<double>(value));
  return text_ = text;
}

bool WindowAr::handleZoomEvent(const SDL_Event& event, std::string& text) {
  if (!controller_) return false;
  float s = 0;
  if (event.type == SDL_KEYDOWN) {
    switch (event.key.keysym.sym) {
      case SDLK_PLUS:
      case SDLK_KP_PLUS:
      case SDLK_EQUALS:
        s = kPinchStepIn;
        break;
      case SDLK_MINUS:
      case SDLK_KP_MINUS:
        s = kPinchStepOut;
        break;
      default:
        return false;
    }
  } else if (event.type == SDL_MOUSEWHEEL && event.wheel.y != 0) {
    s = event.wheel.y > 0 ? kPinchStepIn : kPinchStepOut;
  } else {
    return false;
  }
  const std::string shown = pinch(s);
  if (!shown.empty()) text = shown;
  return true;
}

bool WindowAr::paused() const { return controller_ && arState_ && arState_->arPauseMode; }

std::string WindowAr::togglePause(PanoramaSession& session) {
  if (!controller_ || tableMode_ || !arState_) return "";
  if (arState_->arPauseMode) {
    // The picture runs again.
    arState_->arPauseMode = false;
    arState_->arPauseModeApplied = false;
    tracker_->run(ar::ArConfiguration::Orientation);
    return text_ = platform::tr("ar mode");
  }
  const auto& c = session.control();
  auto* content = session.controller().content();
  const bool starMode = content && content->places() && content->places()->mode.starMode;
  if (!starMode && std::fabs(c.roll - math::kHalfPiF) > kPauseMaxTilt)
    return text_ = platform::tr("ar pause not horizontal");
  controller_->pauseWithAngles(c.roll, c.yaw, c.pitch);
  return text_ = platform::tr("ar pause mode");
}

nlohmann::ordered_json WindowAr::state() const {
  nlohmann::ordered_json j;
  j["mode"] = !controller_ ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(tableMode_ ? "table" : "overlay");
  j["placed"] = controller_ && controller_->objectPlaced();
  j["zoom"] = controller_ ? zoom() : 1.0f;
  j["paused"] = paused();
  j["picture_zoom"] = renderer_ ? renderer_->arPixelZoom : 1.0f;
  if (controller_) j["view"] = {viewPoints_.x, viewPoints_.y};
  j["text"] = text_;
  return j;
}

}  // namespace app
