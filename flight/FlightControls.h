#pragma once
#include "flight/FlightModel.h"
#include "flight/PlaneCamera.h"

namespace flight {

// The device attitude the tilt steering reads (radians; the quaternion for portrait).
struct Attitude {
  float roll = 0, pitch = 0;
  float qx = 0, qy = 0, qz = 0, qw = 1;
};

// Elements of a game controller the game reacts to (the standard gamepad layout).
enum class GamepadElement {
  kNone,
  kLeftTrigger,
  kRightTrigger,
  kLeftShoulder,
  kRightShoulder,
  kButtonA,
  kButtonX,
  kLeftThumbstick,
  kRightThumbstick
};

// SDL's standard game controller layout (SDL_GameControllerButton / SDL_GameControllerAxis
// numbers) to the elements above; every other button or axis is kNone.
GamepadElement gamepadButtonElement(int sdlButton);
GamepadElement gamepadAxisElement(int sdlAxis);

// The state of every element, as the controller last reported it. Thumbstick y is up positive.
struct GamepadState {
  float leftTrigger = 0, rightTrigger = 0, leftShoulder = 0, rightShoulder = 0;
  bool buttonA = false, buttonX = false;
  float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
  // Pressed when the value passes this threshold (triggers and shoulders).
  static constexpr float kPressThreshold = 0.1f;
  bool leftTriggerPressed() const { return leftTrigger > kPressThreshold; }
  bool rightTriggerPressed() const { return rightTrigger > kPressThreshold; }
  bool leftShoulderPressed() const { return leftShoulder > kPressThreshold; }
  bool rightShoulderPressed() const { return rightShoulder > kPressThreshold; }
};

// Stores one SDL controller event in the state (axis values −32768 … 32767, SDL's y down becomes
// up positive; triggers 0 … 1) and returns the element it changed.
GamepadElement updateGamepadAxis(GamepadState& pad, int sdlAxis, int value);
GamepadElement updateGamepadButton(GamepadState& pad, int sdlButton, bool pressed);

// Keys the keyboard steering reads, held or not.
struct KeyboardKeys {
  bool left = false, right = false, up = false, down = false;  // stick
  bool rudderLeft = false, rudderRight = false;
  bool throttleUp = false, throttleDown = false;
};

// What a controller event asks the game to do besides steering.
struct GamepadActions {
  bool startBoost = false, stopBoost = false;
  bool nextView = false;
  bool hideOnScreenControls = true;
};

// Turns stick, rudder, throttle, tilt, keyboard and game controller input into the four
// normalised values and, once per motion update, into the plane's control targets.
class FlightControls {
 public:
  // Phone or tablet sizes the tilt travel and the sensitivities.
  explicit FlightControls(bool tablet = false);

  // ---- on-screen stick (travel K = maxJoystickBound points) --------------------------------
  void stickTouchBegan();
  // Finger at (L, M) points from where it started (M up positive). Moves beyond twice the travel
  // are ignored. Returns false when ignored.
  bool stickMoved(float L, float M);
  void stickReleased();

  // ---- rudder (travel maxRudderBound points) ------------------------------------------------
  bool rudderMoved(float d);
  void rudderReleased();

  // ---- throttle slider: finger moved from y0 to y (points, down positive) -------------------
  void throttleDragged(float y0, float y, FlightModel& plane) const;

  // ---- tilt -----------------------------------------------------------------------------------
  void enableTiltControl(bool on);
  // The attitude held at the next update becomes neutral.
  void doTiltCalibration() { calibrateTilt = true; }
  void tiltUpdate(const Attitude& attitude, bool landscape);

  // ---- keyboard: full deflection while a key is held, eased in and out over `seconds` -------
  void keyboardUpdate(const KeyboardKeys& keys, float seconds);

  // ---- game controller ------------------------------------------------------------------------
  void controllerDidConnected() { controllerConnected = true; }
  void controllerDidDisconnected() { controllerConnected = false; }
  // One element changed; `paused` and `gesturesEnabled` are the game's state; `orbital` whether
  // the orbital view is on; `boostDraining` whether a boost drain runs.
  GamepadActions gamepadValueChanged(const GamepadState& pad, GamepadElement element, bool paused, bool gesturesEnabled,
                                     bool orbital, bool boostDraining);

  // ---- motion update ------------------------------------------------------------------------
  // Writes the plane's control targets (and, in the orbital view with a controller, the orbit).
  void applyToPlane(FlightModel& plane, OrbitAngles* orbit) const;

  float inputX = 0, inputY = 0, oldInputX = 0, oldInputY = 0;
  float currentYawAdd = 0, currentThrottleAdd = 0;
  float moveAlphaAdd = 0, moveBetaAdd = 0;
  bool useTiltControl = false, calibrateTilt = false;
  // The attitude comes from the connected controller's own motion sensor: the controller then
  // does not take tilt steering over.
  bool tiltFromController = false;
  float initRoll = 0, initPitch = 0;
  double centerTiltRoll = 0, centerTiltPitch = 0;
  double tiltBoundRoll, tiltBoundPitch;
  bool touchOnJoystickDetected = false;
  float maxJoystickBound = 40, maxRudderBound = 40;
  bool controllerConnected = false;
  bool canChangeView = true;
  float panSensibilityFactor, sensibilityFactor;

 private:
  float keyStickX_ = 0, keyStickY_ = 0, keyRudder_ = 0;
  bool keyboardSteering_ = false;
};

}  // namespace flight
