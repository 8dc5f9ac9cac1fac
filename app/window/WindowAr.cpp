#include "app/window/WindowAr.h"

#include <cstdio>

#include "app/window/PanoramaSession.h"
#include "ar/ArGeometry.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "settings/Manager.h"

namespace app {

ArSnapshotOptions& arOptions() {
  static ArSnapshotOptions options;
  return options;
}

std::unique_ptr<platform::CameraSource> WindowAr::openSource(std::string& error) const {
  const ArSnapshotOptions& o = arOptions();
  platform::CameraOpening opened =
      o.cameraImage.empty() ? platform::openV4l2Camera(o.cameraDevice) : platform::openStillImageCamera(o.cameraImage);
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
  std::string error;
  auto source = openSource(error);
  if (!source) return platform::tr("ar unavailable") + ": " + error;
  render::OpenGLView& view = *session.view();
  render::FrameState& s = view.state();
  ar::DesktopArSettings settings;
  settings.horizontalFieldOfView =
      arOptions().cameraFov ? static_cast<float>(*arOptions().cameraFov * M_PI / 180) : s.fovx;
  settings.tableDistance = static_cast<float>(arOptions().tableDistance);
  tracker_ = std::make_unique<ar::DesktopArProvider>(
      std::move(source), [&s] { return ar::cameraTransformFromAngles(s.roll, s.yaw, s.pitch); }, settings);
  const float distance = tableMode ? ar::kPlaneModeVisibilityDistance : session.controller().visibilityDistance;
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
  if (controller_) controller_->stopAndClose();
  controller_.reset();
  tracker_.reset();
}

}  // namespace app
