#include "flight/RaceRun.h"

#include <cmath>
#include <limits>

#include "terrain/TerrainQueries.h"

namespace flight {

RaceResult runRace(FlightModel& plane, FlightGame& game, platform::RunLoop& loop, terrain::HeightMap& map,
                   const RaceRunOptions& options) {
  terrain::TerrainQueries queries(map);
  FlightControls controls;
  controls.controllerDidConnected();
  Autopilot pilot([&](float x, float z) {
    // World y of the ground: the clearance of a point at y = 0 tells it.
    const float clearance = queries.returnPlaneAltitude(x, z, 0, game.distXPixel, game.distYPixel);
    if (clearance == -1.0f) return std::numeric_limits<float>::quiet_NaN();
    return -clearance;
  });
  OrbitAngles orbit;
  orbit.reset(plane.startRoll);

  game.startGame();
  game.selectView(options.view);
  const auto dt = static_cast<float>(options.frameSeconds);
  double t = 0;
  RaceResult result;
  while (t < options.maxSeconds) {
    if (options.autopilot && plane.planeState == kFlying && plane.drawOrb)
      pilot.steer(plane, {game.orbPositionX, game.orbPositionY, game.orbPositionZ}, controls);
    controls.applyToPlane(plane, &orbit);
    plane.computeLoop(dt);
    const CameraPose pose = planeCameraPose(plane, plane.planeView, 1, orbit, 1e5f);
    plane.camera = pose.eye;
    game.motionUpdate();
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
