#include "flight/FlightControls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Math.h"

namespace flight {

namespace {

// The stick and rudder response: gentle near the centre, full at the end of the travel.
float stickCurve(float u) { return 0.4f * u + 0.6f * u * u * u; }
float tiltCurve(float u) { return 0.7f * u + 0.3f * u * u * u; }

// Moves `value` toward `target` by at most `step`.
float approach(float value, float target, float step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}
}  // namespace

GamepadElement gamepadButtonElement(int sdlButton) {
  switch (sdlButton) {
    case 0:
      return GamepadElement::kButtonA;  // SDL_CONTROLLER_BUTTON_A
    case 2:
      return GamepadElement::kButtonX;  // SDL_CONTROLLER_BUTTON_X
    case 3:
      return GamepadElement::kButtonY;  // SDL_CONTROLLER_BUTTON_Y
    case 4:
      return GamepadElement::kButtonBack;  // SDL_CONTROLLER_BUTTON_BACK
    case 9:
      return GamepadElement::kLeftShoulder;  // SDL_CONTROLLER_BUTTON_LEFTSHOULDER
    case 10:
      return GamepadElement::kRightShoulder;  // SDL_CONTROLLER_BUTTON_RIGHTSHOULDER
    default:
      return GamepadElement::kNone;
  }
}

GamepadElement gamepadAxisElement(int sdlAxis) {
  switch (sdlAxis) {
    case 0:
    case 1:
      return GamepadElement::kLeftThumbstick;  // SDL_CONTROLLER_AXIS_LEFTX, LEFTY
    case 2:
    case 3:
      return GamepadElement::kRightThumbstick;  // SDL_CONTROLLER_AXIS_RIGHTX, RIGHTY
    case 4:
      return GamepadElement::kLeftTrigger;  // SDL_CONTROLLER_AXIS_TRIGGERLEFT
    case 5:
      return GamepadElement::kRightTrigger;  // SDL_CONTROLLER_AXIS_TRIGGERRIGHT
    default:
      return GamepadElement::kNone;
  }
}

GamepadElement updateGamepadAxis(GamepadState& pad, int sdlAxis, int value) {
  const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
  switch (sdlAxis) {
    case 0:
      pad.leftX = v;
      break;
    case 1:
      pad.leftY = -v;
      break;
    case 2:
      pad.rightX = v;
      break;
    case 3:
      pad.rightY = -v;
      break;
    case 4:
      pad.leftTrigger = std::max(v, 0.0f);
      break;
    case 5:
      pad.rightTrigger = std::max(v, 0.0f);
      break;
    default:
      break;
  }
  return gamepadAxisElement(sdlAxis);
}

GamepadElement updateGamepadButton(GamepadState& pad, int sdlButton, bool pressed) {
  const GamepadElement e = gamepadButtonElement(sdlButton);
  switch (e) {
    case GamepadElement::kButtonA:
      pad.buttonA = pressed;
      break;
    case GamepadElement::kButtonX:
      pad.buttonX = pressed;
      break;
    case GamepadElement::kButtonY:
      pad.buttonY = pressed;
      break;
    case GamepadElement::kButtonBack:
      pad.buttonBack = pressed;
      break;
    case GamepadElement::kLeftShoulder:
      pad.leftShoulder = pressed ? 1.0f : 0.0f;
      break;
    case GamepadElement::kRightShoulder:
      pad.rightShoulder = pressed ? 1.0f : 0.0f;
      break;
    default:
      break;
  }
  return e;
}

FlightControls::FlightControls(bool tablet)
    : tiltBoundRoll(math::kPi / 10 * (tablet ? 0.7 : 1.0)),
      tiltBoundPitch(math::kPi / 16 * (tablet ? 0.7 : 1.0)),
      panSensibilityFactor(tablet ? 1.0f : 2.0f),
      sensibilityFactor(tablet ? 1.2f : 0.95f) {}

void FlightControls::stickTouchBegan() {
  inputX = inputY = 0;
  touchOnJoystickDetected = true;
}

bool FlightControls::stickMoved(float L, float M) {
  const float K = maxJoystickBound;
  if (!(std::fabs(L) < 2 * K && std::fabs(M) < 2 * K)) return false;
  L = std::clamp(L, -K, K);
  M = std::clamp(M, -K, K);
  const float u = L / K;
  float v = M / K;
  if (v > 0) v *= 0.8f;
  inputX = stickCurve(u);
  inputY = stickCurve(v);
  oldInputX = inputX;
  oldInputY = inputY;
  return true;
}

void FlightControls::stickReleased() {
  inputX = inputY = 0;
  touchOnJoystickDetected = false;
}

bool FlightControls::rudderMoved(float d) {
  if (!(std::fabs(d) < 2 * maxRudderBound)) return false;
  d = std::clamp(d, -maxRudderBound, maxRudderBound);
  currentYawAdd = -stickCurve(d / maxRudderBound);
  return true;
}

void FlightControls::rudderReleased() { currentYawAdd = 0; }

void FlightControls::throttleDragged(float y0, float y, FlightModel& plane) const {
  plane.joystickThrottle = std::clamp(plane.joystickThrottle - 0.004f * panSensibilityFactor * (y - y0), 0.0f, 1.0f);
}

void FlightControls::enableTiltControl(bool on) {
  useTiltControl = on;
  centerTiltRoll = centerTiltPitch = 0;
}

void FlightControls::tiltUpdate(const Attitude& a, bool landscape) {
  if (!useTiltControl || (controllerConnected && !tiltFromController)) return;
  if (calibrateTilt) {
    centerTiltRoll = initRoll;
    centerTiltPitch = initPitch;
    calibrateTilt = false;
  }
  float roll = a.roll, pitch = a.pitch;
  if (!landscape) {
    const double x = a.qx, y = a.qy, z = a.qz, w = a.qw;
    roll = static_cast<float>(std::atan2(2 * (y * z + w * x), w * w - x * x - y * y + z * z));
    pitch = static_cast<float>(std::asin(std::clamp(-2 * (x * z - w * y), -1.0, 1.0)));
  }
  initRoll = roll;
  initPitch = pitch;
  const auto p =
      static_cast<float>(std::clamp(centerTiltPitch - pitch, -tiltBoundPitch, tiltBoundPitch) / tiltBoundPitch);
  auto r = static_cast<float>(std::clamp(centerTiltRoll - roll, -tiltBoundRoll, tiltBoundRoll) / tiltBoundRoll);
  if (r < 0) r *= 0.8f;
  inputX = -tiltCurve(p);
  inputY = tiltCurve(r);
  if (landscape) inputY = -inputY;
  oldInputX = inputX;
  oldInputY = inputY;
}

void FlightControls::keyboardUpdate(const KeyboardKeys& keys, float seconds) {
  const bool any = keys.left || keys.right || keys.up || keys.down || keys.rudderLeft || keys.rudderRight ||
                   keys.throttleUp || keys.throttleDown;
  if (!any && !keyboardSteering_) return;  // leave other input sources alone
  constexpr float kEaseSeconds = 0.25f;
  const float step = seconds / kEaseSeconds;
  keyStickX_ = approach(keyStickX_, static_cast<float>(keys.right) - static_cast<float>(keys.left), step);
  // Arrow up pushes the stick forward (nose down), as on a real stick.
  keyStickY_ = approach(keyStickY_, static_cast<float>(keys.up) - static_cast<float>(keys.down), step);
  keyRudder_ = approach(keyRudder_, static_cast<float>(keys.rudderRight) - static_cast<float>(keys.rudderLeft), step);
  float v = keyStickY_;
  if (v > 0) v *= 0.8f;
  inputX = stickCurve(keyStickX_);
  inputY = stickCurve(v);
  oldInputX = inputX;
  oldInputY = inputY;
  currentYawAdd = -stickCurve(keyRudder_);
  currentThrottleAdd = static_cast<float>(keys.throttleUp) - static_cast<float>(keys.throttleDown);
  touchOnJoystickDetected = keys.left || keys.right || keys.up || keys.down;
  keyboardSteering_ = any || keyStickX_ != 0 || keyStickY_ != 0 || keyRudder_ != 0;
}

GamepadActions FlightControls::gamepadValueChanged(const GamepadState& pad, GamepadElement e, bool paused,
                                                   bool gesturesEnabled, bool orbital, bool boostDraining) {
  GamepadActions actions;
  if (gesturesEnabled && !paused) {
    if (e == GamepadElement::kLeftTrigger || e == GamepadElement::kRightTrigger) {
      if (e == GamepadElement::kLeftTrigger && pad.leftTriggerPressed())
        currentThrottleAdd = -pad.leftTrigger;
      else if (e == GamepadElement::kRightTrigger && pad.rightTriggerPressed())
        currentThrottleAdd = pad.rightTrigger;
      else if (pad.leftTriggerPressed())  // the released trigger hands over to the one still held
        currentThrottleAdd = -pad.leftTrigger;
      else if (pad.rightTriggerPressed())
        currentThrottleAdd = pad.rightTrigger;
      else
        currentThrottleAdd = 0;
    }
    if (e == GamepadElement::kButtonA) {
      if (pad.buttonA && !boostDraining) actions.startBoost = true;
      if (!pad.buttonA && boostDraining) actions.stopBoost = true;
    }
    if (e == GamepadElement::kLeftThumbstick) {
      inputX = pad.leftX;
      inputY = pad.leftY;
    }
    if (e == GamepadElement::kLeftShoulder || e == GamepadElement::kRightShoulder) {
      if (e == GamepadElement::kLeftShoulder && pad.leftShoulderPressed())
        currentYawAdd = pad.leftShoulder;
      else if (e == GamepadElement::kRightShoulder && pad.rightShoulderPressed())
        currentYawAdd = -pad.rightShoulder;
      else if (!pad.leftShoulderPressed() && !pad.rightShoulderPressed())
        currentYawAdd = 0;
    }
  }
  if (orbital && e == GamepadElement::kRightThumbstick) {
    moveAlphaAdd = -pad.rightX;
    moveBetaAdd = -pad.rightY;
  }
  if (e == GamepadElement::kButtonX) {
    if (pad.buttonX) {
      if (canChangeView) actions.nextView = true;
      canChangeView = false;
    } else {
      canChangeView = true;
    }
  }
  // The stick/tilt switch and the help, once per press, paused or not.
  if (e == GamepadElement::kButtonY && pad.buttonY) actions.switchTilt = true;
  if (e == GamepadElement::kButtonBack && pad.buttonBack) actions.help = true;
  return actions;
}

void FlightControls::applyToPlane(FlightModel& plane, OrbitAngles* orbit) const {
  if (controllerConnected || keyboardSteering_)
    plane.joystickThrottle =
        std::clamp(plane.joystickThrottle + 0.008f * panSensibilityFactor * currentThrottleAdd, 0.0f, 1.0f);
  plane.joystickYaw = 0.1f * currentYawAdd;
  plane.joystickRoll = 1.65f * inputX;
  plane.joystickPitch = -0.5f * inputY;
  plane.joystickReleased = !touchOnJoystickDetected;
  if (orbit && controllerConnected && plane.planeView == kViewOrbital)
    orbit->addRates(moveAlphaAdd, moveBetaAdd, panSensibilityFactor);
}

}  // namespace flight
