#pragma once
#include <memory>
#include <optional>

#include "flight/Autopilot.h"
#include "flight/FlightControls.h"
#include "flight/FlightGame.h"
#include "flight/FlightModel.h"
#include "flight/PlaneCamera.h"
#include "terrain/TerrainQueries.h"

namespace flight {

// One flight game as a window or a headless run drives it: the plane, the game, the controls and
// the demo pilot, advanced frame by frame. The caller feeds input (keyboard, controller, touch)
// into `controls` or through the event helpers, calls frame() once per rendered frame, and draws
// from `plane` and camera(). Timers (race clock, boost, crash sequence) run on the run loop the
// game was given.
class FlightSession {
 public:
  FlightSession(terrain::HeightMap& map, platform::RunLoop& loop, int planeGame, std::optional<PlaneTrack> track,
                SoundSink* sounds = nullptr);
  ~FlightSession();
  FlightSession(const FlightSession&) = delete;
  FlightSession& operator=(const FlightSession&) = delete;

  // The start of the game: start pose, cockpit view, flying.
  void start();
  // One frame of dt seconds: the demo pilot (when on), the controls' targets, the flight step,
  // the camera, the game's motion update.
  void frame(float dt);
  CameraPose camera() const { return camera_; }

  // Switching between the stick and tilt steering: on, the attitude held kTiltCalibrationDelay
  // seconds later becomes neutral; the action label names the new control. Nothing when no
  // motion sensor is there (`tiltAvailable`).
  void changeControlJoystickGyroButtonPressed();
  void enableTiltControl(bool on);
  void reInitTiltControl();
  // One attitude of the motion sensor, steering while tilt control is on.
  void tiltSample(const Attitude& attitude);
  static constexpr double kTiltCalibrationDelay = 0.3;
  bool tiltAvailable = false;

  // A controller event in SDL's standard layout (axis values −32768 … 32767).
  void gamepadAxis(int sdlAxis, int value);
  void gamepadButton(int sdlButton, bool pressed);

  bool autopilot = false;  // the demo mode
  float viewAngle = 1;     // the field-of-view choice 1 … 4
  float zFar = 50000;
  FlightModel plane;
  FlightGame game;
  FlightControls controls;
  OrbitAngles orbit;

 private:
  void gamepadChanged(GamepadElement element);
  platform::RunLoop& loop_;
  platform::RunLoop::TimerId calibrationTimer_ = 0;
  terrain::TerrainQueries queries_;
  Autopilot pilot_;
  GamepadState pad_;
  CameraPose camera_;
};

}  // namespace flight
