#include "app/window/ArSnapshot.h"

#include <cmath>
#include <cstdio>

#include "app/Command.h"
#include "app/window/PanoramaSession.h"
#include "ar/ArGeometry.h"
#include "platform/Localization.h"
#include "platform/Math.h"
#include "platform/RunLoop.h"

namespace app {

namespace {}

void addArSnapshotOptions(CLI::App& cli, ArSnapshotOptions& options) {
  cli.add_option("--ar", options.mode,
                 "With --snapshot: draw AR mode over the camera picture: overlay (the panorama over the picture) or "
                 "table (the miniature landscape on a surface)");
  cli.add_option("--camera-image", options.cameraImage,
                 "AR mode's camera picture is this JPEG, PNG or TIFF file, or this Motion-JPEG video (.mjpeg, .mjpg, "
                 "played at 25 pictures a second) (--snapshot --ar, or the window's r and t keys)");
  cli.add_option("--camera", options.cameraDevice,
                 "AR mode's V4L2 camera device (default: the first /dev/video* that can capture)");
  cli.add_option("--camera-fov", options.cameraFov,
                 "AR mode: the camera's horizontal field of view in degrees (default: the panorama's, so that a "
                 "picture of the view's shape lines up)");
  cli.add_option("--table-distance", options.tableDistance,
                 "AR table mode: metres from the camera to the surface it finds, horizontally (default 0.8; the "
                 "camera is 0.4 m above it)");
}

std::unique_ptr<ArSnapshot> ArSnapshot::open(const ArSnapshotOptions& options, int& status) {
  status = kExitOk;
  if (options.mode.empty()) {
    if (!options.cameraImage.empty() || !options.cameraDevice.empty() || options.cameraFov) {
      std::fprintf(stderr, "error: --camera-image, --camera and --camera-fov go with --ar overlay or --ar table\n");
      status = kExitUsage;
    }
    return nullptr;
  }
  if (options.mode != "overlay" && options.mode != "table") {
    std::fprintf(stderr, "error: --ar must be overlay or table\n");
    status = kExitUsage;
    return nullptr;
  }
  if (!options.cameraImage.empty() && !options.cameraDevice.empty()) {
    std::fprintf(stderr, "error: give either --camera-image or --camera, not both\n");
    status = kExitUsage;
    return nullptr;
  }
  if (!(options.tableDistance >= 0.1 && options.tableDistance <= 100)) {
    std::fprintf(stderr, "error: --table-distance must lie between 0.1 and 100 metres\n");
    status = kExitUsage;
    return nullptr;
  }
  if (options.cameraFov && !(*options.cameraFov >= 10 && *options.cameraFov <= 170)) {
    std::fprintf(stderr, "error: --camera-fov must lie between 10 and 170 degrees\n");
    status = kExitUsage;
    return nullptr;
  }
  platform::CameraOpening opened = options.cameraImage.empty() ? platform::openV4l2Camera(options.cameraDevice)
                                                               : platform::openCameraFile(options.cameraImage);
  if (!opened) {
    std::fprintf(stderr, "error: %s: %s (%s)\n", platform::tr("ar unavailable").c_str(), opened.error.c_str(),
                 platform::tr("ar unavailable detail").c_str());
    status = kExitUsage;
    return nullptr;
  }
  auto snapshot = std::unique_ptr<ArSnapshot>(new ArSnapshot());
  snapshot->tableMode_ = options.mode == "table";
  snapshot->options_ = options;
  snapshot->cameraName_ = opened.source->description();
  snapshot->camera_ = std::move(opened.source);
  return snapshot;
}

ArSnapshot::~ArSnapshot() { leave(); }

bool ArSnapshot::enter(PanoramaSession& session) {
  session_ = &session;
  render::OpenGLView& view = *session.view();
  scene::FrameState& s = session.scene().state();
  if (options_.cameraFov) {
    s.fovx = static_cast<float>(*options_.cameraFov / math::kDegreesPerRadian);
    s.fovy = 2 * std::atan(std::tan(s.fovx / 2) * static_cast<float>(view.heightResolution()) /
                           static_cast<float>(view.widthResolution()));
  }
  ar::DesktopArSettings settings;
  settings.horizontalFieldOfView = s.fovx;
  settings.tableDistance = static_cast<float>(options_.tableDistance);
  // Overlay: the camera turns with the panorama. Table: the camera looks down at the surface's centre.
  const float tableElevation = -std::atan(settings.tableDrop / settings.tableDistance);
  std::function<glm::mat4()> pose;
  if (tableMode_)
    pose = [tableElevation] { return ar::cameraTransformFromAngles(tableElevation, 0, 0); };
  else
    pose = [&s] { return ar::cameraTransformFromAngles(s.roll, s.yaw, s.pitch); };
  tracker_ = std::make_unique<ar::DesktopArProvider>(std::move(camera_), pose, settings);

  zNearBefore_ = s.zNear;
  zFarBefore_ = s.zFar;
  const float distance =
      tableMode_ ? ar::kPlaneModeVisibilityDistance : session.controller().opening().visibilityDistance;
  controller_ =
      std::make_unique<ar::ARViewController>(ar::ArRendererTarget{s, view.arState()}, *tracker_, tableMode_, distance,
                                             glm::vec2(view.widthResolution(), view.heightResolution()));
  controller_->setDelegate(this);
  controller_->viewDidLoad();
  if (!controller_->viewDidAppear()) {
    std::fprintf(stderr, "error: %s: the camera cannot run\n", platform::tr("ar unavailable").c_str());
    return false;
  }
  auto& loop = platform::RunLoop::main();
  const double frame = tracker_->settings().frameInterval;
  loop.runFor(tableMode_ ? tracker_->settings().searchSeconds + 3 * frame : 3 * frame);
  if (!s.arReady) {
    std::fprintf(stderr, "error: %s: %s\n", platform::tr("ar unavailable").c_str(),
                 tracker_->lastError().empty() ? "no camera picture" : tracker_->lastError().c_str());
    return false;
  }
  if (!controller_->placeObject()) {
    std::fprintf(stderr, "error: AR mode found no surface to place the landscape on\n");
    return false;
  }
  loop.runFor(2 * frame);  // the new anchor reaches the renderer with the next frame
  controller_->pause();
  return true;
}

nlohmann::ordered_json ArSnapshot::summary() const {
  nlohmann::ordered_json out;
  out["ar"] = tableMode_ ? "table" : "overlay";
  out["camera"] = cameraName_;
  if (!controller_ || !session_) return out;
  const render::OpenGLView& view = *session_->view();
  const auto& picture = view.arState().picture;
  if (picture) out["picture"] = {picture->width, picture->height};
  const auto& v = controller_->viewport();
  out["viewport"] = {v.x, v.y, v.width, v.height};
  out["fovx_deg"] = tracker_->settings().horizontalFieldOfView * math::kDegreesPerRadian;
  out["near"] = controller_->nearPlane();
  out["far"] = controller_->farPlane();
  out["placed"] = controller_->objectPlaced();
  if (tableMode_) {
    out["scale"] = controller_->scale();
    const auto& t = tracker_->settings();
    out["surface"] = {
        {"distance_m", t.tableDistance}, {"drop_m", t.tableDrop}, {"width_m", t.tableWidth}, {"depth_m", t.tableDepth}};
    if (auto centre = controller_->projectToScreen({0, 0, 0})) out["miniature_centre_px"] = {centre->x, centre->y};
  }
  return out;
}

void ArSnapshot::leave() {
  if (!controller_) return;
  controller_->stopAndClose();
  controller_.reset();
  tracker_.reset();
}

}  // namespace app
