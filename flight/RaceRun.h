#pragma once
#include "flight/FlightSession.h"
#include "platform/RunLoop.h"

namespace flight {

// Outcome of a flight without a window.
struct RaceResult {
  int orbsTotal = 0;
  int orbsCollected = 0;
  float raceTime = 0;  // seconds on the race clock
  int crashes = 0;
  double flownSeconds = 0;
  bool finished = false;  // every orb collected
};

// A flight on a manual clock: the session's frames of `frameSeconds`, each followed by the run
// loop's timers (race clock, boost, crash sequence), the camera in `view`. Ends when the race is
// finished or after `maxSeconds`.
struct RaceRunOptions {
  bool autopilot = true;
  double frameSeconds = 1.0 / 60;
  double maxSeconds = 900;
  int view = kViewCockpit;
};

RaceResult runRace(FlightSession& session, platform::RunLoop& loop, const RaceRunOptions& options);

}  // namespace flight
