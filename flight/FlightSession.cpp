/*
 * Turns input into flight: tilt samples, controller events and the demo pilot all write to
 * `controls`, and frame() applies these to the plane, advances it and derives the camera from the
 * result. Within a frame the order matters, since the pilot's steering must be in `controls`
 * before it is applied, and the camera must see the moved plane. Tilt control adds a delayed
 * calibration on the run loop, tracked by one timer id that is 0 when none is pending.
 */
#include "flight/FlightSession.h"

#include <limits>

#include "platform/Localization.h"

namespace flight {

FlightSession::FlightSession(terrain::HeightMap& map, platform::RunLoop& loop, int planeGame,
                             std::optional<PlaneTrack> track, SoundSink* sounds)
    : plane(sounds),
      game(plane, map, loop, planeGame, std::move(track)),
      loop_(loop),
      queries_(map),
      pilot_([this](float x, float z) {
        // World y of the ground: the clearance of a point at y = 0 tells it.
        const float clearance = queries_.returnPlaneAltitude(x, z, 0, game.distXPixel, game.distYPixel);
        // A clearance of -1 stands for no ground value and becomes NaN for the pilot. Otherwise
        // the sign is flipped: a clearance of -120 at y = 0 means ground at 120.
        return clearance == -1.0f ? std::numeric_limits<float>::quiet_NaN() : -clearance;
      }) {}

FlightSession::~FlightSession() {
  // The pending callback captures `this`, so it must not outlive the session.
  if (calibrationTimer_) loop_.cancel(calibrationTimer_);
}

void FlightSession::changeControlJoystickGyroButtonPressed() {
  // Only switching tilt on needs a sensor; tilt that is already on can still be switched off.
  if (!tiltAvailable && !controls.useTiltControl) return;
  const bool on = !controls.useTiltControl;
  enableTiltControl(on);
  game.actionLabel = platform::tr(on ? "gyro control" : "manual control");
}

void FlightSession::enableTiltControl(bool on) {
  controls.enableTiltControl(on);
  // Without this the last tilt deflection would go on steering the plane under manual control.
  if (!on) controls.inputX = controls.inputY = 0;
  reInitTiltControl();
  // Also resumes a paused game, unless the pause button or a crash is flagged.
  if (plane.planeState == kPaused && !game.pauseButtonSelected && !game.planeCrash) game.playPlane();
}

void FlightSession::reInitTiltControl() {
  controls.centerTiltRoll = controls.centerTiltPitch = 0;
  // A repeated call restarts the delay, so two calls within 0.3 s calibrate once, 0.3 s after the
  // second.
  if (calibrationTimer_) loop_.cancel(calibrationTimer_);
  calibrationTimer_ = loop_.schedule(kTiltCalibrationDelay, [this] {
    calibrationTimer_ = 0;
    controls.doTiltCalibration();
  });
}

void FlightSession::tiltSample(const Attitude& attitude) { controls.tiltUpdate(attitude, true); }

void FlightSession::start() {
  orbit.reset(plane.startRoll);
  game.startGame();
}

void FlightSession::frame(float dt) {
  if (autopilot && plane.planeState == kFlying && plane.drawOrb) {
    controls.controllerDidConnected();
    pilot_.steer(plane, {game.orbPositionX, game.orbPositionY, game.orbPositionZ}, controls);
  }
  controls.applyToPlane(plane, &orbit);
  plane.computeLoop(dt);
  orbit.follow(0.15f);
  camera_ = planeCameraPose(plane, plane.planeView, viewAngle, orbit, zFar);
  // The plane gets the eye of this frame's pose, so this has to follow computeLoop().
  plane.camera = camera_.eye;
  game.motionUpdate();
}

void FlightSession::gamepadChanged(GamepadElement element) {
  const auto actions = controls.gamepadValueChanged(pad_, element, plane.planeState == kPaused, true,
                                                    plane.planeView == kViewOrbital, game.boostDraining());
  if (actions.startBoost) game.boostPressBegan();
  if (actions.stopBoost) game.boostPressEnded();
  if (actions.nextView) game.planeChangeViewImageViewPressed();
}

void FlightSession::gamepadAxis(int sdlAxis, int value) {
  controls.controllerDidConnected();
  const GamepadElement e = updateGamepadAxis(pad_, sdlAxis, value);
  if (e != GamepadElement::kNone) gamepadChanged(e);
}

void FlightSession::gamepadButton(int sdlButton, bool pressed) {
  controls.controllerDidConnected();
  const GamepadElement e = updateGamepadButton(pad_, sdlButton, pressed);
  if (e != GamepadElement::kNone) gamepadChanged(e);
}

}  // namespace flight
