#pragma once
// Plays an input script in the real window: at each step's time on the run loop's clock, the
// step's input is pushed into SDL's event queue (so it takes the same path as a person's), the
// window is captured after the next frame, or the panorama's state is printed. On the manual clock
// the window draws only around the steps (see idle()): a wait costs no real time.
#include <SDL2/SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "view/InputScript.h"

namespace app {

class ScriptRunner {
 public:
  struct Actions {
    std::function<void(const std::string& file)> capture;  // after the next presented frame
    std::function<void()> printState;
    std::function<void()> quit;
    std::function<void(bool)> memoryPressure;           // the panoramas' memory readings from now on
    std::function<void(int width, int height)> resize;  // the window's size in points
    std::function<void()> fullscreen;                   // full screen on, or off again
    // Where the widget of an id was last drawn (its centre, points); nothing when it was not.
    std::function<std::optional<std::pair<float, float>>(const std::string& id)> widgetCentre;
  };
  ScriptRunner(view::InputScript script, int width, int height, Actions actions);

  // The script's clock starts now (run-loop seconds).
  void start(double now);
  bool started() const { return started_; }
  // Runs every step due at `now`, up to and including a capture (the caller calls again once the
  // capture is written); quits after the last one.
  void advance(double now);
  // The script's clock stands still at `now` (a screen's work of real time is under way): its
  // next steps keep their distance from the last one played instead of falling due together.
  void hold(double now);
  bool finished() const { return next_ >= script_.steps.size() && started_; }
  // Whether no frame is needed at `now`: the script has started, its last step was played more
  // than kSettleSeconds ago (the interface has taken its input by then) and its next one is more
  // than a frame ahead (the frame before a step shows the window as the wait left it).
  bool idle(double now) const;
  static constexpr double kSettleSeconds = 0.25;
  static constexpr double kFrameSeconds = 1.0 / 60;

  static SDL_Keycode keycode(const std::string& name);
  // The window's new size in points (fingers are placed on it).
  void setViewSize(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  void play(const view::ScriptStep& step);
  void press(const std::string& id);

  view::InputScript script_;
  int width_, height_;
  Actions actions_;
  double start_ = 0;
  double lastPlayed_ = 0;  // on the script's clock
  std::optional<double> heldSince_;
  bool started_ = false, quitSent_ = false;
  size_t next_ = 0;
};

}  // namespace app
