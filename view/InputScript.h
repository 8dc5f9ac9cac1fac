#pragma once
// A script of timed inputs for the panorama's window: mouse, keys, touch-screen fingers, sensor
// records and waits, with captures of the window and prints of the panorama's state. Lines:
//   wait SECONDS
//   mouse down|move|up X Y [ctrl]       (view points from the top-left)
//   click X Y                           (press and release on one point: a tap)
//   doubleclick X Y
//   drag X1 Y1 X2 Y2 [SECONDS] [ctrl]   (press, move at 60 steps a second, release; 0.5 s)
//   wheel NOTCHES                       (positive: away from the user, zooms in)
//   key NAME | keydown NAME | keyup NAME
//        NAME: left right up down plus minus pageup pagedown [ ] w space return escape m a d b v p r t g
//              h backspace tab f c l shift+tab f11
//   type TEXT                           (the rest of the line, up to a comment, as typed text)
//   touch down|move|up FINGER X Y
//   spread DELTA                        (two-finger gesture: change of the fingers' spread)
//   attitude ROLL PITCH YAW [QX QY QZ QW] | heading DEGREES ACCURACY | fix LAT LON ALT ACCURACY
//   sensor FILE                         (a sensor recording, played from this point on)
//   memory on|off                       (memory pressure as the panoramas read it from here on)
//   resize W H | fullscreen             (the window's size in points; full screen on or off)
//   press ID                            (a click on the centre of the widget ID as last drawn)
//   capture FILE.png | state | quit
// '#' starts a comment. `click`, `doubleclick`, `drag` and `key` take the script's clock past their
// release; only `wait` advances it otherwise. Numbers are finite and bounded (see the limits
// below), so that no script runs without end or asks for more memory than a long session would.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Sensors.h"

namespace view {

struct ScriptStep {
  enum class Kind {
    MouseDown,
    MouseMove,
    MouseUp,
    Wheel,
    KeyDown,
    KeyUp,
    TouchDown,
    TouchMove,
    TouchUp,
    Spread,
    Capture,
    State,
    Quit,
    Text,
    Memory,
    Resize,
    Fullscreen,
    Press
  };
  Kind kind = Kind::State;
  double time = 0;  // seconds from the start of the script
  float x = 0, y = 0;
  bool ctrl = false;
  int clicks = 1;
  float value = 0;   // wheel notches, spread delta
  std::string name;  // key name, file or typed text
  int64_t finger = 0;
  int line = 0;
};

struct InputScript {
  std::vector<ScriptStep> steps;      // in time order
  platform::SensorRecording sensors;  // attitude, heading and fix records at script times
  double duration = 0;

  // Seconds between a press and its release, and between the steps of a drag.
  static constexpr double kPressSeconds = 0.05;
  static constexpr double kDragStep = 1.0 / 60;

  // Limits: one wait, one drag and the whole script on the script's clock; steps (a drag makes
  // 60 a second), sensor records from the script and its recordings, bytes of a script or
  // recording file, view points from the window's corner, wheel notches and spread.
  static constexpr double kMaxWaitSeconds = 3600;
  static constexpr double kMaxDragSeconds = 60;
  static constexpr double kMaxSeconds = 3600;
  static constexpr size_t kMaxSteps = 250000;
  static constexpr size_t kMaxSensorRecords = 1000000;
  static constexpr size_t kMaxFileBytes = 16u << 20;
  static constexpr float kMaxCoordinate = 100000;
  static constexpr float kMaxNotches = 1000;
  // A window's side in a resize step, points.
  static constexpr float kMinWindowSide = 200, kMaxWindowSide = 8192;

  // Nothing, and `error` ("line N: …"), when a line is not a step, a number is out of its limits
  // or a sensor file is unreadable (sensor files are read relative to `baseFolder`).
  static std::optional<InputScript> parse(const std::string& text, std::string& error,
                                          const std::string& baseFolder = ".");
  static std::optional<InputScript> load(const std::string& path, std::string& error);
  static bool knownKey(const std::string& name);
  bool hasSensors() const { return !sensors.records.empty(); }
};

}  // namespace view
