#pragma once
// The flight game in the window: the panorama of the track opened in plane mode, then the plane
// flown with the mouse (stick), the keyboard and game controllers (plugged in at any time), or by
// tilting a controller with a gyroscope (key g), with the engine sound, the plane's shadow, the
// game's texts, the race clock and, in the cockpit, the head-up labels over the picture; key h
// shows the controls' help. `script` plays timed inputs on the run loop's manual clock, as in the
// panorama's window; its attitude lines stand for the controller's motion sensor. The same game
// runs in its own window (`panorama --fly --window`) and inside the menu's window (FlightGameRun).
#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/window/SdlWindowSurface.h"
#include "flight/FlightGame.h"
#include "flight/MeshLoader.h"
#include "flight/PlaneTrack.h"
#include "platform/CivilTime.h"
#include "platform/Sensors.h"

namespace app {

class PanoramaSession;

struct FlightWindowSetup {
  flight::PlaneTrack track;
  flight::Mesh mesh;
  std::optional<platform::Instant> date;
  std::string script;
  bool autopilot = false;  // the demo pilot flies
  // Attitudes standing for a controller's motion sensor (a script's); none: the first controller
  // with a gyroscope.
  std::shared_ptr<const platform::SensorRecording> tiltRecording{};
  // The game: a race on `track` (over its centre), or the orb quiz or free flight over the
  // panorama at `latitude`, `longitude`, setting off along its opening view direction.
  int planeGame = flight::kGameTrack;
  double latitude = 0, longitude = 0;
};

// The game over a panorama session opened in plane mode (at the track's centre for a race): the view starts on
// a click (at once under a script), the flight begins once the descent has landed, and each window
// tick flies one frame. The window owns the session, the events and the ImGui frame.
class FlightGameRun {
 public:
  FlightGameRun(PanoramaSession& session, FlightWindowSetup setup, int width, int height);
  ~FlightGameRun();
  FlightGameRun(const FlightGameRun&) = delete;
  FlightGameRun& operator=(const FlightGameRun&) = delete;

  // A window event: before the flight a click, space or return starts the view; Escape, before
  // or during the flight, asks to leave the game.
  void handleEvent(const SDL_Event& event);
  // After the events of a window tick (`now`: run-loop seconds; `scripted`: no click awaited).
  void tick(double now, bool scripted);
  // Inside the window's ImGui frame: the loading screen, then the game's texts.
  void draw(double now);
  // Shows the tick's frame. A script's game draws only the frames its steps need (`frameWanted`;
  // its view's own clock is stopped once the flight begins), so that its waits cost no real time.
  void present(SdlWindowSurface& surface, bool scripted, bool frameWanted);
  bool flying() const { return game_ != nullptr; }
  // The game ends (its controllers closed, its drawing removed from the view); call it before the
  // session closes. Events and ticks then do nothing.
  void end();
  bool ended() const { return ended_; }
  bool leaveRequested() const { return leave_; }
  // The game's state as one JSON object (plane, view, orbs, race clock); null before the flight.
  nlohmann::ordered_json state() const;
  // Called once when the flight begins (a script's clock starts there).
  std::function<void()> started;

  struct Game;

 private:
  void startGame(double now);
  void flyFrame(float dt);
  // The parts of handleEvent: before the flight (start or leave), the help alert's share of the
  // input (true when it takes the event), and during the flight the keys, the mouse stick and
  // the game controllers.
  void handleEventBeforeFlight(const SDL_Event& event);
  bool helpAlertTakes(const SDL_Event& event);
  void handleKey(const SDL_Event& event);
  void handleMouseStick(const SDL_Event& event);
  void handleController(const SDL_Event& event);
  void findTiltSensor();
  void switchTilt();
  void dropLostTiltSensor();

  PanoramaSession& session_;
  FlightWindowSetup setup_;
  int width_, height_;
  double opened_ = 0, last_ = 0;
  std::unique_ptr<Game> game_;
  bool leave_ = false, ended_ = false;
};

// The process exit status.
int runFlightWindow(const FlightWindowSetup& setup);

}  // namespace app
