#pragma once
// When a window with nothing moving draws: for a short while after anything happened (an input, a
// change of what the screen shows, work in progress), so that hovers and presses settle, then only
// a rare safety frame; between frames it waits for its events instead of waking sixty times a
// second.
#include <algorithm>
#include <limits>

namespace app {

class IdleFrames {
 public:
  // Frames go on this long after the last activity (a pressed button's colour settles in a few).
  static constexpr double kSettleSeconds = 0.5;
  // A frame at least this often at rest, for anything that changed without saying so.
  static constexpr double kSafetySeconds = 1.0;

  // Something happened at `now`: an input, a change of the screen's state, work running.
  void activity(double now) { lastActivity_ = now; }
  // Whether the tick at `now` draws a frame; a frame drawn is counted from `now`. At rest, one
  // frame every `restSeconds` (a slow animation asks for more than the safety frame).
  bool frameWanted(double now, double restSeconds = kSafetySeconds) {
    const bool wanted = now - lastActivity_ < kSettleSeconds || now - lastFrame_ >= restSeconds;
    if (wanted) lastFrame_ = now;
    return wanted;
  }
  // How long a tick at `now` that drew nothing may wait for events: until the safety frame, and no
  // longer than `nextTask` seconds (the run loop's next task).
  double waitSeconds(double now, double nextTask = std::numeric_limits<double>::infinity()) const {
    return std::clamp(std::min(lastFrame_ + kSafetySeconds - now, nextTask), 0.0, kSafetySeconds);
  }

 private:
  double lastActivity_ = -std::numeric_limits<double>::infinity();
  double lastFrame_ = -std::numeric_limits<double>::infinity();
};

}  // namespace app
