#pragma once
// Plays an input script in the real window: at each step's time on the run loop's clock, the
// step's input is pushed into SDL's event queue (so it takes the same path as a person's), the
// window is captured after the next frame, or the panorama's state is printed.
#include <SDL2/SDL.h>

#include <functional>
#include <string>

#include "view/InputScript.h"

namespace app {

class ScriptRunner {
 public:
  struct Actions {
    std::function<void(const std::string& file)> capture;  // after the next presented frame
    std::function<void()> printState;
    std::function<void()> quit;
    std::function<void(bool)> memoryPressure;  // the panoramas' memory readings from now on
  };
  ScriptRunner(view::InputScript script, int width, int height, Actions actions);

  // The script's clock starts now (run-loop seconds).
  void start(double now);
  bool started() const { return started_; }
  // Runs every step due at `now`, up to and including a capture (the caller calls again once the
  // capture is written); quits after the last one.
  void advance(double now);
  bool finished() const { return next_ >= script_.steps.size() && started_; }

  static SDL_Keycode keycode(const std::string& name);

 private:
  void play(const view::ScriptStep& step);

  view::InputScript script_;
  int width_, height_;
  Actions actions_;
  double start_ = 0;
  bool started_ = false, quitSent_ = false;
  size_t next_ = 0;
};

}  // namespace app
