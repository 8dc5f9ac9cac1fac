#pragma once
// The flight game in the window: the panorama of the track opened in plane mode, then the plane
// flown with the mouse (stick), the keyboard and game controllers (plugged in at any time), or by
// tilting a controller with a gyroscope (key g), with the engine sound, the plane's shadow, the
// game's texts, the race clock and, in the cockpit, the head-up labels over the picture; key h
// shows the controls' help. `script` plays timed inputs on the run loop's manual clock, as in the
// panorama's window; its attitude lines stand for the controller's motion sensor.
#include <optional>
#include <string>

#include "flight/MeshLoader.h"
#include "flight/PlaneTrack.h"
#include "platform/CivilTime.h"

namespace app {

struct FlightWindowSetup {
  flight::PlaneTrack track;
  flight::Mesh mesh;
  std::optional<platform::Instant> date;
  std::string script;
  bool autopilot = false;  // the demo pilot flies
};

// The process exit status.
int runFlightWindow(const FlightWindowSetup& setup);

}  // namespace app
