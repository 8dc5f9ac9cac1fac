#pragma once
#include "flight/Autopilot.h"
#include "flight/FlightControls.h"
#include "flight/FlightGame.h"
#include "flight/FlightModel.h"
#include "flight/PlaneCamera.h"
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

// A flight on a manual clock: per frame of `frameSeconds` the controls (the autopilot when asked)
// set the plane's targets, the plane steps, the camera follows in `view`, the game's motion
// update runs and the run loop's timers (race clock, boost, crash sequence) advance. Ends when the
// race is finished or after `maxSeconds`.
struct RaceRunOptions {
  bool autopilot = true;
  double frameSeconds = 1.0 / 60;
  double maxSeconds = 900;
  int view = kViewCockpit;
};

RaceResult runRace(FlightModel& plane, FlightGame& game, platform::RunLoop& loop, terrain::HeightMap& map,
                   const RaceRunOptions& options);

}  // namespace flight
