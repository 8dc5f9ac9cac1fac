#include "animation/CameraAnimations.h"

#include <algorithm>
#include <cmath>

#include "info/PointInformation.h"
#include "platform/Localization.h"
#include "platform/Math.h"

namespace animation {

using platform::format;
using platform::tr;

CameraAnimations::CameraAnimations(AnimationCamera& camera, AnimationTerrain& terrain, Target360Screen* screen)
    : camera_(camera), terrain_(terrain), screen_(screen) {}

CameraAnimations::~CameraAnimations() {
  if (timer_) platform::RunLoop::main().cancel(timer_);
  if (labelsTimer_) platform::RunLoop::main().cancel(labelsTimer_);
}

void CameraAnimations::schedule(void (CameraAnimations::*step)()) {
  timer_ = platform::RunLoop::main().schedule(kAnimationStepSeconds, [this, step] {
    timer_ = 0;
    (this->*step)();
  });
}

void CameraAnimations::turnView(float newYaw, float newRoll) {
  yaw = newYaw;
  roll = newRoll;
  camera_.setYaw(yaw);
  camera_.setRoll(roll - math::kHalfPiF);
  call(hooks.viewDirection, yaw, roll);
}

void CameraAnimations::applyZoom(float zoom) {
  zoomScale = zoom;
  camera_.setZoom(zoomScale);
  camera_.setFovx(2 * horizontalHalfFOV / zoomScale);
  camera_.setFovy(2 * verticalHalfFOV / zoomScale);
}

void CameraAnimations::showLabelsNowAndLater() {
  call(hooks.showLabels);
  if (labelsTimer_) platform::RunLoop::main().cancel(labelsTimer_);
  labelsTimer_ = platform::RunLoop::main().schedule(0.1, [this] {
    labelsTimer_ = 0;
    call(hooks.showLabels);
  });
}

// ---- descent ------------------------------------------------------------------------------------

void CameraAnimations::computeSatelliteElevationParameters() {
  descent = computeDescentTables(terrain_, yaw, roll, newAltitude, startSatelliteAltitude, altitudeElevationStepNumber);
  const auto ray = info::computeRaySetup(yaw, descent.lookRoll, distXPixel, distYPixel);
  satelliteParametersElevation = {ray.pixelStepX, ray.pixelStepY, ray.incX, ray.incY};
  altitudeSatelliteElevation = descent.altitude;
  rollSatelliteElevation = descent.roll;
}

void CameraAnimations::startDescent() {
  computeSatelliteElevationParameters();
  satelliteElevationIndex = static_cast<int>(altitudeSatelliteElevation.size()) - 1;
  elevateToSatelliteView();
}

void CameraAnimations::elevateToSatelliteView() {
  const int i = satelliteElevationIndex;
  if (i < 0 || i >= static_cast<int>(altitudeSatelliteElevation.size())) return;
  if (timer_) return;  // a step is already on its way
  roll = rollSatelliteElevation[static_cast<size_t>(i)];
  camera_.setYaw(yaw);
  camera_.setRoll(roll - math::kHalfPiF);
  const float altitude = altitudeSatelliteElevation[static_cast<size_t>(i)];
  my_altitude = altitude;
  call(hooks.observerAltitude, altitude);
  camera_.setAltitude(altitude);
  camera_.setZFar(std::sqrt(altitude * altitude + visibilityDistance * visibilityDistance));
  --satelliteElevationIndex;
  if (satelliteElevationIndex >= 0) {
    if (startElevationPause) {
      camera_.setDrawFullLandscape(true);
    } else {
      schedule(&CameraAnimations::elevateToSatelliteView);
      camera_.setDrawFullLandscape(false);
    }
    return;
  }
  afterDescent();
}

void CameraAnimations::afterDescent() {
  camera_.setDrawFullLandscape(false);
  altitudeSatelliteElevation.clear();
  rollSatelliteElevation.clear();
  call(hooks.selectPlaces, false);
  camera_.setZFar(visibilityDistance);
  call(hooks.viewDirection, yaw, roll);
  disableGesture = false;
  call(hooks.gesturesEnabled, true);
  if (planeGameMode) startMode = 1;
  if (startMode == 2) {
    if (isTrueLocalization && hooks.startARMode && hooks.startARMode()) return;
    call(hooks.startSensorMode);
    call(hooks.alert, tr("ar position"), tr("ar position detail"), tr("OK"));
  } else if (startMode == 0) {
    call(hooks.startSensorMode);
  } else if (planeGameMode) {
    call(hooks.startPlane);
  } else {
    if (labelsTimer_) platform::RunLoop::main().cancel(labelsTimer_);
    labelsTimer_ = platform::RunLoop::main().schedule(0.1, [this] {
      labelsTimer_ = 0;
      call(hooks.showLabels);
    });
    call(hooks.showAction, tr("pause mode"));
    call(hooks.hideCalibration);
    if (dynamicMode && screen_) screen_->showCentreBottomBar();
    call(hooks.startManualMode);
  }
}

// ---- flights ------------------------------------------------------------------------------------

void CameraAnimations::computeCameraAnimationParameters() {
  FlightInput in;
  float latitude = point.detail_latitude, longitude = point.detail_longitude;
  if (myPositionMode) {
    latitude = my_latitude;
    longitude = my_longitude;
  }
  if (latitude != -1 && longitude != -1 && !(point.starMode && !myPositionMode)) {
    const auto offset = terrain_.offsetMetres(latitude, longitude);
    in.dx = offset[0];
    in.dy = offset[1];
    in.pointHeight = terrain_.elevation(latitude, longitude);
  } else {
    in.pointHeight = my_altitude;
  }
  in.glOriginX = glOriginX;
  in.glOriginY = glOriginY;
  in.observerAltitude = my_altitude;
  in.yaw = yaw;
  in.roll = roll;
  in.zoomScale = zoomScale;
  in.starMode = point.starMode;
  in.myPositionMode = myPositionMode;
  in.moveToNewPosition = moveToNewPosition;
  flight = computeFlightTables(in);
  cameraDistance = flight.cameraDistance;
}

void CameraAnimations::animateToTarget360ViewMode(const info::DescribedPoint& described) {
  if (flying_) return;
  point = described;
  myPositionMode = point.myPositionMode;
  if (point.starMode && !myPositionMode) {
    if (screen_) screen_->hideBottomBar();
  } else {
    if (arMode) call(hooks.arOverlay, false);
    if (screen_) screen_->hideBottomBar();
    call(hooks.hideSearchArrow);
  }
  wasSearchMode = searchMode;
  disableGesture = true;
  call(hooks.gesturesEnabled, false);
  wasPauseMode = pauseMode;
  pauseMode = true;
  turnView(point.targetClickYaw, point.targetClickRoll);
  call(hooks.fadeOutLabels);
  call(hooks.setUpViewRay, yaw, roll);
  computeCameraAnimationParameters();
  flying_ = true;
  if (myPositionMode) {
    cameraAnimationIndex = flight.stopIndex;
    cameraDistance = kOrbitDistance;
    cameraAnimationToTarget();
    const auto p = orbit.cameraPosition(orbit.alpha, orbit.beta);
    camera_.setX(p[0]);
    camera_.setY(p[1]);
    camera_.setZ(p[2]);
    return;
  }
  cameraAnimationIndex = 0;
  cameraAnimationToTarget();
}

void CameraAnimations::cameraAnimationToTarget() {
  const int i = std::clamp(cameraAnimationIndex, 0, kFlightSteps - 1);
  applyZoom(flight.zoom[static_cast<size_t>(i)]);
  camera_.setX(flight.x[static_cast<size_t>(i)]);
  camera_.setY(flight.z[static_cast<size_t>(i)]);
  camera_.setZ(-flight.y[static_cast<size_t>(i)]);
  camera_.setRoll(flight.roll[static_cast<size_t>(i)]);
  if (i < flight.stopIndex) {
    schedule(&CameraAnimations::cameraAnimationToTarget);
  } else {
    flying_ = false;
    if (moveToNewPosition) {
      moveToNewPosition = false;
      defineTargetPosition();
      if (wasPauseMode) {
        float back = point.targetClickYaw + math::kPiF;
        if (back > math::kTwoPiF) back -= math::kTwoPiF;
        turnView(back, std::max(math::kPiF - point.targetClickRoll, 0.0f));
      }
    } else {
      open360View();
    }
    pauseMode = wasPauseMode;
    disableGesture = false;
    call(hooks.gesturesEnabled, true);
  }
  ++cameraAnimationIndex;
}

void CameraAnimations::open360View() {
  std::string name = point.detail_name;
  if (point.moreInfoTargetIndex == info::kDescribedCentre || point.moreInfoTargetIndex == info::kDescribedOwnPosition ||
      myPositionMode) {
    const float latitude = myPositionMode ? my_latitude : point.detail_latitude;
    const float longitude = myPositionMode ? my_longitude : point.detail_longitude;
    name = format("%s (%0.0f m)", format("%.3f° - %.3f°", latitude, longitude).c_str(), point.detail_altitude);
  }
  target360ViewMode = true;
  nameLabel360 = name;
  if (screen_) {
    screen_->showTargetCamera360View(name);
    screen_->showMenu360View();
  }
  // The eye angles are the view direction the 360° view opened in (leaving it turns back to them).
  orbit.eyeYaw = yaw;
  orbit.eyeRoll = roll - math::kHalfPiF;
  orbit.motionAlpha = math::kHalfPiF - orbit.eyeYaw + math::kPiF;
  orbit.motionBeta = math::kPiF - (orbit.eyeRoll + math::kHalfPiF);
  if (myPositionMode) {
    orbit.alpha = math::kHalfPiF - yaw + math::kPiF;
    orbit.beta = roll;
    if (screen_) screen_->showInformationList();
  } else {
    orbit.alpha = orbit.motionAlpha;
    orbit.beta = orbit.eyeRoll + math::kHalfPiF;
  }
  orbit.oldAlpha = orbit.moveAlpha = orbit.alpha;
  orbit.oldBeta = orbit.moveBeta = orbit.beta;
  orbit.distance = cameraDistance;
  orbit.cx = flight.x[kFlightSteps - 1];
  orbit.cy = flight.y[kFlightSteps - 1];
  orbit.cz = flight.z[kFlightSteps - 1];
  orbit.active = true;
  camera_.setVignetteIntensity(0.3f);
  call(hooks.orbitOpened, orbit);
}

void CameraAnimations::reEnableAfterAnimationToTarget(bool showLabelsAgain) {
  if (arMode) call(hooks.arOverlay, true);
  if (screen_) {
    screen_->hideTargetCamera360View();
    screen_->hideMenu360View();
  }
  myPositionMode = target360ViewMode = false;
  nameLabel360.clear();
  disableGesture = false;
  call(hooks.gesturesEnabled, true);
  orbit.active = false;
  call(hooks.orbitClosed);
  call(hooks.showCentreCursor);
  if (screen_) {
    if (dynamicMode)
      screen_->showCentreBottomBar();
    else
      screen_->hideBottomBar();
  }
  call(hooks.fadeOutLabels);
  call(hooks.clearLabels);
  if (!dynamicMode) {
    if (searchMode)
      call(hooks.restoreSearchMode);
    else
      call(hooks.selectPlaces, false);
  }
  resetAfterAnimationToTarget();
  if (pauseMode) turnView(orbit.eyeYaw, orbit.eyeRoll + math::kHalfPiF);
  if (showLabelsAgain) showLabelsNowAndLater();
}

void CameraAnimations::resetAfterAnimationToTarget() {
  call(hooks.hideLabels);
  camera_.setX(glOriginX);
  camera_.setY(0);
  camera_.setZ(glOriginY);
  camera_.setVignetteIntensity(0.1f);
  call(hooks.refreshRenderValues);
  applyZoom(flight.zoom[0]);
}

void CameraAnimations::defineTargetPosition() {
  const float latitude = point.detail_latitude, longitude = point.detail_longitude;
  if (latitude == -1 || longitude == -1) return;
  newAltitude = terrain_.elevation(latitude, longitude) + 10;
  const auto offset = terrain_.offsetMetres(latitude, longitude);  // from the old position
  my_latitude = latitude;
  my_longitude = longitude;
  my_altitude = newAltitude;
  glOriginX += offset[0];
  glOriginY -= offset[1];
  call(hooks.observerAltitude, my_altitude);
  camera_.setAltitude(my_altitude);
  camera_.setX(glOriginX);
  camera_.setZ(glOriginY);
  call(hooks.observerMoved, my_latitude, my_longitude, my_altitude, glOriginX, glOriginY);
  call(hooks.elevationHandle, 1 - newAltitude / 15000);
  reEnableAfterAnimationToTarget(true);
}

void CameraAnimations::resetToInitPositionAfterMove(bool showLabelsAgain) {
  glOriginX = glOriginY = 0;
  my_altitude = newAltitude = my_init_altitude;
  my_latitude = my_init_latitude;
  my_longitude = my_init_longitude;
  call(hooks.observerReset);
  call(hooks.observerAltitude, my_altitude);
  camera_.setAltitude(my_altitude);
  camera_.setX(0);
  camera_.setY(0);
  camera_.setZ(0);
  if (screen_) {
    if (dynamicMode)
      screen_->showCentreBottomBar();
    else
      screen_->hideBottomBar();
  }
  call(hooks.fadeOutLabels);
  if (!dynamicMode) {
    if (searchMode)
      call(hooks.restoreSearchMode);
    else
      call(hooks.selectPlaces, true);
  }
  if (pauseMode) turnView(orbit.eyeYaw, orbit.eyeRoll + math::kHalfPiF);
  call(hooks.elevationHandle, 1 - my_altitude / 15000);
  call(hooks.closeFunctionMenu);
  if (showLabelsAgain) showLabelsNowAndLater();
}

void CameraAnimations::restoreDefaultAfterMap() {
  if (arMode) call(hooks.arOverlay, true);
  searchMode = wasSearchMode;
  labelsAllowed = !target360ViewMode;
  if (screen_) screen_->hideBottomBar();
  disableGesture = false;
  call(hooks.gesturesEnabled, true);
  call(hooks.restoreFocusFov);
  call(hooks.rebuildLabelRecords);
  my_altitude = altitudeBeforeMap;
  call(hooks.observerAltitude, my_altitude);
  camera_.setAltitude(my_altitude);
  if (searchMode) {
    call(hooks.restoreSearchMode);
  } else {
    call(hooks.selectPlaces, false);
    call(hooks.hideAction);
  }
}

}  // namespace animation
