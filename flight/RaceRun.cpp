#include "flight/RaceRun.h"

namespace flight {

RaceResult runRace(FlightSession& session, platform::RunLoop& loop, const RaceRunOptions& options) {
  FlightGame& game = session.game;
  FlightModel& plane = session.plane;
  session.autopilot = options.autopilot;
  session.start();
  game.selectView(options.view);
  const auto dt = static_cast<float>(options.frameSeconds);
  double t = 0;
  RaceResult result;
  while (t < options.maxSeconds) {
    session.frame(dt);
    loop.runFor(dt);
    t += dt;
    if (game.planeTrack && game.gameTotalRun > 0 && game.gamePositionRun == game.gameTotalRun && !plane.drawOrb) {
      result.finished = true;
      break;
    }
  }
  result.orbsTotal = game.planeTrack ? static_cast<int>(game.planeTrack->orbArray.size()) : 0;
  result.orbsCollected = game.orbsCollected;
  result.raceTime = game.trackTime;
  result.crashes = game.crashes;
  result.flownSeconds = t;
  return result;
}

}  // namespace flight
