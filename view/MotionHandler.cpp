// The motion handler: device attitude or touch targets → filtered camera angles → renderer, then
// the label layout; the compass north offset; the mode buttons and the calibration states.
#include <algorithm>
#include <cmath>

#include "platform/Localization.h"
#include "platform/Math.h"
#include "scene/SceneModel.h"
#include "view/ViewControl.h"

namespace view {

namespace {
float wrapTwoPi(float a) {
  a = std::fmod(a, math::kTwoPiF);
  if (a < 0) a += math::kTwoPiF;
  return a;
}
}  // namespace

ViewControl::ViewControl(DeviceSizes sizes)
    : sensibilityFactor(sizes.sensibilityFactor), panSensibilityFactor(sizes.panSensibilityFactor) {}

void ViewControl::action(const std::string& text) const {
  if (hooks.showAction) hooks.showAction(text);
}

float ViewControl::lowPassFactor(float L, float K, float Z, float T) { return ((1 - K) * L + K * L / Z) * T * 50; }

void ViewControl::motionUpdate(const platform::Attitude* attitude) {
  if (attitude) rawAngles(*attitude);
  computeTargets();
  normaliseAngles();
  applyFilter();
  outputAndChain();
}

void ViewControl::rawAngles(const platform::Attitude& a) {
  if (landscapeInterface) {
    initRoll = static_cast<float>(a.roll);
    initPitch = static_cast<float>(a.pitch);
    initYaw = static_cast<float>(a.yaw);
    return;
  }
  const double x = a.quaternion[0], y = a.quaternion[1], z = a.quaternion[2], w = a.quaternion[3];
  initRoll = static_cast<float>(std::atan2(2 * (w * x + y * z), w * w - x * x - y * y + z * z));
  initPitch = static_cast<float>(std::asin(std::clamp(2 * (w * y - x * z), -1.0, 1.0)));
  initYaw = static_cast<float>(std::atan2(2 * (w * z + x * y), w * w + x * x - y * y - z * z));
}

void ViewControl::computeTargets() {
  if (!pauseMode) {
    pitch = std::clamp(initPitch, -1.0f, 1.0f);
    if (initYaw > 0)
      yaw0To2Pi = math::kTwoPiF - initYaw;
    else if (initYaw < 0)
      yaw0To2Pi = -initYaw;
    else
      yaw0To2Pi = 0;
    yaw = yaw0To2Pi + northOffset;
    roll = initRoll - manualYOffset;
    if (orbit.active && !disableGesture) sensorOrbitTargets();
    return;
  }
  pitch = 0;
  if (elevationMode || disableGesture) return;
  if (orbit.active) {
    orbit.alpha = wrapTwoPi(orbit.moveAlpha);
    orbit.beta = std::clamp(orbit.moveBeta, 0.0001f, 3.1414926f);
    return;
  }
  yaw = moveYaw;
  roll = std::clamp(moveRoll, 0.0001f, 3.1414926f);
  if (manualCalibrateMode) roll = initRoll;
}

// In the 360° view the device turns the orbit: turning it right takes the camera round the point
// to the left, tilting it up takes the camera below the point, both from the angles the view
// began with. The attitude's roll runs from 0 (straight down) to π (straight up) in both
// interfaces, so it is negated to look down from 0 to −π.
void ViewControl::sensorOrbitTargets() {
  roll = std::clamp(-roll, -3.1365926f, -0.005f);
  orbit.moveAlpha = wrapTwoPi(orbit.motionAlpha + (orbit.eyeYaw - yaw));
  orbit.moveBeta = std::min(orbit.motionBeta + (orbit.eyeRoll - roll - math::kHalfPiF), 3.1414926f);
  orbit.alpha = orbit.moveAlpha;
  orbit.beta = orbit.moveBeta;
}

void ViewControl::normaliseAngles() {
  yaw = wrapTwoPi(yaw);
  oldYaw = wrapTwoPi(oldYaw);
  roll = std::fabs(roll);
}

void ViewControl::applyFilter() {
  if (elevationMode || disableGesture) return;
  const float f =
      lowPassFactor(defaultStabilizatorLowPassFactor, stabilizatorZoomInfluence, zoomScale, updateMotionInterval);
  stabilizatorLowPassFactor = f;
  if (orbit.active) {
    filterOrbit(f);
    return;
  }
  float d = yaw - oldYaw;
  if (d < -math::kPiF)
    d += math::kTwoPiF;
  else if (d > math::kPiF)
    d -= math::kTwoPiF;
  yaw = oldYaw + f * d;
  roll = oldRoll + f * (roll - oldRoll);
  pitch = oldPitch + f * (pitch - oldPitch);
}

// The orbit angles filtered the shorter way; the camera on the orbit, looking at its centre
// (azimuth 3π/2 − α, angle from straight down β).
void ViewControl::filterOrbit(float f) {
  float d = orbit.alpha - orbit.oldAlpha;
  if (d < -math::kPiF)
    d += math::kTwoPiF;
  else if (d > math::kPiF)
    d -= math::kTwoPiF;
  orbit.alpha = wrapTwoPi(orbit.oldAlpha + f * d);
  orbit.beta = orbit.oldBeta + f * (orbit.beta - orbit.oldBeta);
  yaw = wrapTwoPi(math::kPiF + math::kHalfPiF - orbit.alpha);
  roll = orbit.beta;
  pitch = oldPitch + f * (pitch - oldPitch);
  if (scene_) {
    const auto p = orbit.cameraPosition(orbit.alpha, orbit.beta);
    scene_->setX(p[0]);
    scene_->setY(p[1]);
    scene_->setZ(p[2]);
  }
  orbit.oldAlpha = orbit.alpha;
  orbit.oldBeta = orbit.beta;
}

void ViewControl::outputAndChain() {
  // While gestures are off (loading, the camera animations) the camera is not the handler's.
  if (scene_ && !disableGesture) {
    scene_->setYaw(yaw);
    scene_->setRoll(roll - math::kHalfPiF);
    scene_->setPitch(-pitch);
  }
  // Auto focus runs on every update; the labels draw themselves only while `displayTarget` is set.
  call(hooks.layoutLabels);
  updateMoveForward();
  oldYaw = yaw;
  oldRoll = roll;
  oldPitch = pitch;
  targetRefreshCount = (targetRefreshCount + 1) % 10;
}

void ViewControl::locationManagerDidUpdateHeading(const platform::Heading& heading) {
  if (!heading.valid() || !headingUpdates) return;
  float h = static_cast<float>(heading.trueHeading) * math::kRadiansPerDegreeF;
  if (landscapeInterface) h += math::kHalfPiF;
  northHeading = wrapTwoPi(h);
  northOffset = northHeading - yaw0To2Pi;
}

void ViewControl::setZoom(float zoom) {
  zoomScale = zoom;
  if (!scene_) return;
  scene_->setZoom(zoomScale);
  scene_->setFovx(2 * horizontalHalfFOV / zoomScale);
  scene_->setFovy(2 * verticalHalfFOV / zoomScale);
}

// ---- mode buttons and calibration -------------------------------------------------------------

void ViewControl::vrModeButtonPressed() {
  defaultStabilizatorLowPassFactor = 0.08f;
  stabilizatorZoomInfluence = 1;
  setZoom(1);
  setMoveDirection();
  pauseMode = false;
  startMode = 0;
  const bool firstPress = !vrModePressed && !vrManualModePressed;
  vrModePressed = true;
  vrManualModePressed = false;
  if (calibrationDone && firstPress) {
    calibrationOK();
    return;
  }
  showCalibrateMode();
  calibrateMode = true;
  manualCalibrateMode = false;
  headingUpdates = true;
  displayTarget = false;
  call(hooks.hideLabels);
  action(platform::tr("calibration"));
}

void ViewControl::vrManualModeButtonPressed() {
  if (calibrateMode) {
    // Leaving the sensor mode while calibrating ends the calibration without confirming it.
    hideCalibrateMode();
    calibrateMode = manualCalibrateMode = false;
    displayTarget = true;
    call(hooks.reselectLabels);
  }
  headingUpdates = false;
  defaultStabilizatorLowPassFactor = 0.15f;
  stabilizatorZoomInfluence = 0.5f;
  setZoom(zoomScale);
  setMoveDirection();
  pauseMode = true;
  action(platform::tr("pause mode"));
  vrManualModePressed = true;
  vrModePressed = false;
  startMode = 1;
}

void ViewControl::showCalibrateMode() {
  if (scene_) scene_->setVignetteIntensity(0.3f);
}

void ViewControl::hideCalibrateMode() {
  if (scene_) scene_->setVignetteIntensity(0.1f);
}

void ViewControl::calibrationOK() {
  calibrateMode = manualCalibrateMode = false;
  hideCalibrateMode();
  headingUpdates = false;
  displayTarget = true;
  call(hooks.reselectLabels);
  calibrationDone = true;
  action(platform::tr("vr mode"));
}

void ViewControl::calibrateBackButtonPressed() {
  calibrateMode = manualCalibrateMode = false;
  hideCalibrateMode();
  headingUpdates = false;
  displayTarget = true;
  disableGesture = false;
  call(hooks.reselectLabels);
  vrManualModeButtonPressed();
}

void ViewControl::startWithMode(int mode, bool motionAvailable) {
  if (mode == 0 && motionAvailable)
    vrModeButtonPressed();
  else
    vrManualModeButtonPressed();
}

void ViewControl::calibrationDrag() {
  action(platform::tr("manual calibration"));
  const float factor = 0.15f;
  const float dx = -factor * moveX;
  moveNorthOffset -= dx;
  northOffset = moveNorthOffset;
  // The elevation offset is only dragged in the AR calibration.
  manualYOffset = moveManualYOffset;
}

}  // namespace view
