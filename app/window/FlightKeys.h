#pragma once
// The flight game's keyboard and mouse: held keys for the stick, rudder and throttle, one-shot
// keys for boost, view, pause, restart and quit, and the mouse drag that moves the stick.
//   arrows: stick · a / d or [ / ]: rudder · + / - or PgUp / PgDn: throttle · b (held): boost
//   v: next view · g: tilt steering on or off · h: help · p or space: pause · return: restart the track
//   Esc: quit
#include <SDL2/SDL.h>

#include <utility>

#include "flight/FlightControls.h"

namespace app {

class FlightKeys {
 public:
  enum class Action { kNone, kBoostStart, kBoostStop, kNextView, kTilt, kHelp, kPause, kRestart, kQuit };

  // One key event; `repeat` marks the keyboard's own repeats of a held key.
  Action key(SDL_Keycode key, bool down, bool repeat);
  // The held steering keys.
  flight::KeyboardKeys keyboard() const { return keys_; }

  // The mouse stick: a press starts it; the offset from the press, in points with up positive,
  // reaches the stick's full travel `bound` after kMouseTravel pixels.
  static constexpr float kMouseTravel = 120;
  void stickStart(float x, float y);
  bool stickHeld() const { return stickHeld_; }
  std::pair<float, float> stickOffset(float x, float y, float bound) const;
  void stickEnd() { stickHeld_ = false; }

 private:
  flight::KeyboardKeys keys_;
  bool boostHeld_ = false;
  bool stickHeld_ = false;
  float stickX_ = 0, stickY_ = 0;
};

// The keys, as one line at the bottom of the window (Dear ImGui).
void drawFlightKeyHelp();

}  // namespace app
