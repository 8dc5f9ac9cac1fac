// Touch navigation: drag to look around, pinch to zoom, the altitude handle on the left edge, the
// time-of-day (or fog) handle on the right edge, walking forward, taps and the centre double tap.
#include <algorithm>
#include <cmath>

#include "platform/Localization.h"
#include "platform/Math.h"
#include "scene/SceneModel.h"
#include "view/ViewControl.h"

namespace view {

using platform::format;
using platform::tr;

void ViewControl::setMoveDirection() {
  oldYaw = yaw;
  oldRoll = roll;
  oldPitch = pitch;
  moveYaw = yaw;
  moveRoll = roll;
}

void ViewControl::touchesBegan(Point location) {
  touchBeganPoint = location;
  if (!calibrateMode) return;
  // During calibration a touch in the central part of the screen sets the north by hand.
  const bool central = location.y > 0.1f * screenHeight && location.y < 0.9f * screenHeight &&
                       location.x > 0.1f * screenWidth && location.x < 0.9f * screenWidth;
  if (!central) return;
  headingUpdates = false;
  if (!manualCalibrateMode) {
    moveNorthOffset = northOffset;
    moveManualYOffset = 0;
    setMoveDirection();
  }
  manualCalibrateMode = true;
}

void ViewControl::touchesMoved(Point location, Point previous) {
  if (!betweenStrips(location)) return;
  if (moveForward) {
    dragMoveForward(location);
    return;
  }
  moveX = location.x - previous.x;
  moveY = previous.y - location.y;
  moveViewWithXY(1);
}

bool ViewControl::touchesEnded(Point location) {
  if (disableGesture || orbit.active) return false;
  if (std::fabs(location.x - touchBeganPoint.x) <= 0.1f && std::fabs(location.y - touchBeganPoint.y) <= 0.1f) {
    if (hooks.tapLabels) hooks.tapLabels(location);
    return true;
  }
  return false;
}

void ViewControl::moveViewWithXY(int kind) {
  moveX *= 0.6f * sensibilityFactor / zoomScale * math::kRadiansPerDegreeF;
  moveY *= 0.5f * sensibilityFactor / zoomScale * math::kRadiansPerDegreeF;
  if (orbit.active) {
    moveX *= 1.5f * zoomScale;
    moveY *= 1.5f * zoomScale;
  }
  if (disableGesture || kind != 1) return;
  if (calibrateMode) {
    if (manualCalibrateMode) calibrationDrag();
    return;
  }
  if (!pauseMode) return;
  if (orbit.active) {
    // The landscape follows the finger: the camera goes round the point the other way.
    orbit.moveAlpha = orbit.alpha + moveX;
    orbit.moveBeta = orbit.beta - moveY;
    return;
  }
  moveYaw = yaw - moveX;
  moveRoll = roll - moveY;
}

void ViewControl::panElevationGestureDetected(GesturePhase phase, float dy) {
  if (disableGesture) return;
  switch (phase) {
    case GesturePhase::Began: {
      elevationMode = true;
      newAltitude = my_altitude;
      displayTarget = false;
      call(hooks.hideLabels);
      elevationStartDistance = -1;
      elevationStartPan = 0;
      if (hooks.centrePoint) {
        if (auto centre = hooks.centrePoint()) {
          elevationStartDistance = centre->first;
          elevationStartPan = centre->second;
        }
      }
      break;
    }
    case GesturePhase::Changed: {
      if (!elevationMode) return;
      const float f = -7 * panSensibilityFactor;
      newAltitude = std::clamp(newAltitude + dy * f, 0.0f, 15000.0f);
      float margin = 5;
      if (my_latitude == my_init_latitude && my_longitude == my_init_longitude) {
        newAltitude = std::max(newAltitude, my_init_altitude);
        margin = 0;
      }
      float ground = 0;
      if (hooks.terrainAltitude) {
        if (auto a = hooks.terrainAltitude(my_latitude, my_longitude)) ground = *a;
      }
      if (newAltitude <= ground + margin) {
        newAltitude = my_altitude;  // too low: the change is undone
        return;
      }
      zFar = std::sqrt(newAltitude * newAltitude + visibilityDistance * visibilityDistance);
      if (scene_) scene_->setZFar(zFar);
      my_altitude = newAltitude;
      if (hooks.altitudeChanged) hooks.altitudeChanged(my_altitude);
      if (!moveForward) action(format("%.0fm", my_altitude - addedAltitudeViewElevation));
      if (pauseMode && elevationStartDistance > 1000) {
        const float D = elevationStartDistance, V = elevationStartPan - my_altitude;
        const float s = V > 0 ? 1.0f : -1.0f;
        roll = math::kHalfPiF + s * std::acos(D / std::sqrt(D * D + V * V));
        if (scene_) scene_->setRoll(roll - math::kHalfPiF);
      }
      break;
    }
    case GesturePhase::Ended:
      if (!elevationMode) return;
      setMoveDirection();
      elevationMode = false;
      if (!moveForward) displayTarget = true;
      call(hooks.reselectLabels);
      break;
  }
}

void ViewControl::pinchZoomGestureDetected(GesturePhase phase, float scale) {
  if (disableGesture || calibrateMode || moveForward) return;
  switch (phase) {
    case GesturePhase::Began:
      zoomMode = true;
      displayTarget = false;
      call(hooks.hideLabels);
      startPinchScale = scale;
      break;
    case GesturePhase::Changed: {
      if (!zoomMode) return;
      float k = scale - 1;
      if (k < 0) k *= 2;
      setZoom(std::clamp(zoomScale + 0.12f * k, 1.0f, 10.0f));
      action(format("%.1fx", zoomScale));
      break;
    }
    case GesturePhase::Ended:
      if (!zoomMode) return;
      zoomMode = false;
      if (!moveForward) displayTarget = true;
      call(hooks.reselectLabels);
      break;
  }
}

void ViewControl::panLightingGestureDetected(GesturePhase phase, float dy) {
  if (disableGesture) return;
  switch (phase) {
    case GesturePhase::Began:
      if (!fogMode) {
        lightingMode = true;
        displayTarget = false;
        call(hooks.hideLabels);
      }
      break;
    case GesturePhase::Changed: {
      const float delta = dy * panSensibilityFactor * -0.0008f;
      if (fogMode) {
        fogAltitude = std::clamp(fogAltitude + delta, 0.0f, 1.0f);
        if (hooks.fogChanged) hooks.fogChanged(fogAltitude);
      } else {
        lighting = std::clamp(lighting + delta, 0.0f, 1.0f);
        if (hooks.lightingChanged) hooks.lightingChanged(lighting);
      }
      break;
    }
    case GesturePhase::Ended:
      if (fogMode) return;
      lightingMode = false;
      if (!moveForward) displayTarget = true;
      call(hooks.reselectLabels);
      break;
  }
}

void ViewControl::centerCursorButtonDoubleClick() {
  if (disableGesture) return;
  call(hooks.centreDoubleTap);
}

void ViewControl::startMoveForward(Point location) {
  if (disableGesture) return;
  action(tr("move"));
  moveForwardOriginTouchLocation = location;
  moveForwardSpeed = 0;
  moveForward = true;
  hasMovedForward = false;
  displayTarget = false;
  call(hooks.hideLabels);
}

void ViewControl::dragMoveForward(Point location) {
  if (!moveForward) return;
  hasMovedForward = true;
  moveForwardSpeed =
      std::clamp(moveForwardOriginTouchLocation.y - location.y, -300.0f, 300.0f) * updateMotionInterval * 0.7f;
}

void ViewControl::stopMoveForward() {
  if (!moveForward) return;
  moveForward = hasMovedForward = false;
  setMoveDirection();
  displayTarget = true;
  call(hooks.reselectLabels);
  action(format("%.3f°-%.3f°", my_latitude, my_longitude));
}

void ViewControl::updateMoveForward() {
  if (!moveForward || !hasMovedForward || !hooks.moveOneStep) return;
  // Horizontal view direction on the map (x east, y south), in height-field pixels.
  const float stepX = std::sin(yaw) * std::sin(roll) * moveForwardSpeed;
  const float stepY = -std::cos(yaw) * std::sin(roll) * moveForwardSpeed;
  auto position = hooks.moveOneStep(stepX, stepY);
  std::optional<float> ground;
  if (position && hooks.terrainAltitude) ground = hooks.terrainAltitude(position->first, position->second);
  if (!position || !ground || *ground > my_altitude) {
    action(tr("move impossible"));
    return;
  }
  action(format("%.3f°-%.3f°", position->first, position->second));
  // The scene's x runs east and z south, like the height field's x and y.
  glOriginX += stepX * distXPixel;
  glOriginY += stepY * distYPixel;
  my_latitude = position->first;
  my_longitude = position->second;
  if (hooks.moved) hooks.moved(stepX, stepY, glOriginX, glOriginY, my_latitude, my_longitude);
}

}  // namespace view
