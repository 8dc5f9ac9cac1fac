// The session's share of the camera flights: the animations bound to the view control, the
// renderer state and the labels; the visit, move and back handlers; the centre point.
#include <cmath>

#include "app/window/PanoramaSession.h"
#include "info/PointInformation.h"
#include "platform/Math.h"
#include "terrain/TerrainQueries.h"

namespace app {

namespace {

// Runs `extra` after what the hook already did.
template <typename R, typename... A, typename F>
void chain(std::function<R(A...)>& hook, F extra) {
  auto previous = hook;
  hook = [previous, extra](A... args) {
    if (previous) previous(args...);
    extra(args...);
  };
}
}  // namespace

void PanoramaSession::bindAnimations() {
  auto& a = controller_->animations();
  a.setScreen(&basic360_);
  auto& h = a.hooks;
  chain(h.viewDirection, [this](float yaw, float roll) { look(yaw, roll - math::kHalfPiF); });
  chain(h.observerAltitude, [this](float altitude) {
    control_.my_altitude = control_.newAltitude = altitude;
    if (modes_) modes_->observerAltitude = altitude;
  });
  chain(h.gesturesEnabled, [this](bool enabled) { control_.disableGesture = !enabled; });
  chain(h.observerMoved, [this](float latitude, float longitude, float altitude, float originX, float originY) {
    control_.my_latitude = latitude;
    control_.my_longitude = longitude;
    control_.my_altitude = control_.newAltitude = altitude;
    control_.glOriginX = originX;
    control_.glOriginY = originY;
    if (modes_) {
      modes_->glOriginX = originX;
      modes_->glOriginY = originY;
      modes_->observerAltitude = altitude;
    }
  });
  chain(h.observerReset, [this] {
    control_.my_latitude = control_.my_init_latitude;
    control_.my_longitude = control_.my_init_longitude;
    control_.glOriginX = control_.glOriginY = 0;
    if (modes_) modes_->glOriginX = modes_->glOriginY = 0;
  });
  chain(h.selectPlaces, [this](bool) { reselectLabels(); });
  chain(h.showLabels, [this] {
    control_.displayTarget = true;
    layoutLabels();
  });
  auto hide = [this] {
    control_.displayTarget = false;
    if (auto* o = overlay()) o->setNullAlphaTargets(true);
  };
  chain(h.hideLabels, hide);
  chain(h.fadeOutLabels, hide);
  chain(h.clearLabels, [this] {
    if (auto* o = overlay()) o->setNullAlphaTargets(true);
  });
  chain(h.showAction, [this](const std::string& text) {
    actionText_ = text;
    actionTime_ = platform::RunLoop::main().now();
  });
  chain(h.hideAction, [this] { actionText_.clear(); });
  chain(h.startManualMode, [this] { descentStartMode_ = 1; });
  chain(h.startSensorMode, [this] {
    descentStartMode_ = 0;
    // Without a motion source the touch mode stands in, with its labels.
    if (!motionAvailable()) control_.displayTarget = true;
  });
  chain(h.orbitOpened, [this](const animation::Orbit360& orbit) { control_.orbit = orbit; });
  chain(h.orbitClosed, [this] { control_.orbit.active = false; });
  chain(h.refreshRenderValues, [this] {
    if (modes_ && !modes_->changeRunning()) modes_->setGlRenderValues();
  });
}

void PanoramaSession::landDescent(int untilStep) {
  if (!controller_ || !controller_->ready) return;
  auto& a = controller_->animations();
  // The step shown while the view waits for the click is the top one.
  if (a.descending() && untilStep > a.satelliteElevationIndex) return;
  controller_->startAfterLoading();
  auto& loop = platform::RunLoop::main();
  // The step shown last is the one after the index counting down.
  while (a.descending() && a.satelliteElevationIndex + 1 > untilStep) loop.runFor(animation::kAnimationStepSeconds);
}

void PanoramaSession::setTarget360Screen(animation::Target360Screen* screen) {
  if (controller_) controller_->animations().setScreen(screen ? screen : &basic360_);
}

// The view's current state handed to the animations (the view control holds the live angles).
void PanoramaSession::prepareAnimation() {
  auto& c = *controller_;
  c.yaw = control_.yaw;
  c.roll = control_.roll;
  c.zoomScale = control_.zoomScale;
  c.pauseMode = control_.pauseMode;
  c.my_altitude = control_.my_altitude;
  c.syncAnimationState();
  auto& a = c.animations();
  a.glOriginX = control_.glOriginX;
  a.glOriginY = control_.glOriginY;
}

void PanoramaSession::visitPoint(const info::DescribedPoint& point) {
  if (!ready() || !view_ || controller_->disableGesture) return;
  prepareAnimation();
  auto& a = controller_->animations();
  a.moveToNewPosition = false;
  a.animateToTarget360ViewMode(point);
}

void PanoramaSession::moveToPoint(const info::DescribedPoint& point) {
  if (!ready() || !view_ || controller_->disableGesture) return;
  prepareAnimation();
  auto& a = controller_->animations();
  a.moveToNewPosition = true;
  a.animateToTarget360ViewMode(point);
}

void PanoramaSession::back360() {
  if (!controller_) return;
  auto& a = controller_->animations();
  if (!a.target360ViewMode || a.flying()) return;
  a.pauseMode = control_.pauseMode;
  a.bottom360BackButtonPressed();
}

void PanoramaSession::moveObserverTo(float latitude, float longitude) {
  if (!ready() || latitude == -1 || longitude == -1) return;
  prepareAnimation();
  auto& a = controller_->animations();
  a.point.detail_latitude = latitude;
  a.point.detail_longitude = longitude;
  a.defineTargetPosition();
}

std::optional<info::DescribedPoint> PanoramaSession::centrePoint() {
  auto* map = controller_ ? controller_->heightMap() : nullptr;
  if (!map) return std::nullopt;
  terrain::TerrainQueries queries(*map);
  info::PointInformation information(queries, controller_->distXPixel, controller_->distYPixel);
  information.computeCenterScreenInformation(control_.yaw, control_.roll);
  const float distance = information.findDistanceClicked();
  if (distance < 0) return std::nullopt;
  const auto position = information.findLatLongClicked();
  if (position[0] == -1 || position[1] == -1) return std::nullopt;
  info::DescribedPoint p;
  p.moreInfoTargetIndex = info::kDescribedCentre;
  p.detail_latitude = position[0];
  p.detail_longitude = position[1];
  p.detail_altitude = map->returnElevation(position[0], position[1]);
  p.detail_azimut = control_.yaw * math::kDegreesPerRadianF;
  p.distanceToTarget = distance;
  p.targetClickYaw = control_.yaw;
  p.targetClickRoll = control_.roll;
  return p;
}

void PanoramaSession::animationState(nlohmann::ordered_json& j) const {
  if (!controller_) return;
  const auto& a = controller_->animations();
  nlohmann::ordered_json s;
  s["descending"] = a.descending();
  s["descent_steps_left"] = a.descending() ? a.satelliteElevationIndex + 1 : 0;
  s["flying"] = a.flying();
  s["flight_step"] = a.cameraAnimationIndex;
  s["stop_step"] = a.flight.stopIndex;
  s["view360"] = a.target360ViewMode;
  s["name360"] = a.nameLabel360;
  if (view_) {
    const auto& st = controller_->scene().state();
    s["camera"] = {{"x", st.x}, {"y", st.y}, {"z", st.z}, {"altitude_m", st.altitude}};
  }
  if (control_.orbit.active)
    s["orbit"] = {{"alpha_deg", control_.orbit.alpha * math::kDegreesPerRadianF},
                  {"beta_deg", control_.orbit.beta * math::kDegreesPerRadianF},
                  {"distance_m", control_.orbit.distance}};
  j["animation"] = s;
}

}  // namespace app
