// The flight step, the camera of each view and a whole motion update of the game, per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "flight/FlightControls.h"
#include "flight/FlightGame.h"
#include "flight/FlightModel.h"
#include "flight/FlightSession.h"
#include "flight/PlaneCamera.h"
#include "tests/support/TileFixture.h"

namespace {

// A plane in a steady banked turn with the stick held, so every branch of the step runs.
flight::FlightModel turningPlane() {
  flight::FlightModel plane;
  plane.reInitPlane(false, {0, 0, 0});
  for (int i = 0; i < 30; ++i) plane.computeLoop(1.0f / 60);
  plane.playPlane();
  plane.joystickRoll = 0.8f;
  plane.joystickPitch = 0.3f;
  plane.joystickReleased = false;
  plane.planeView = flight::kViewAirshow;
  return plane;
}

void BM_FlightStep(benchmark::State& state) {
  auto plane = turningPlane();
  for (auto _ : state) {
    plane.computeLoop(1.0f / 60);
    benchmark::DoNotOptimize(plane.planePosition);
  }
}
BENCHMARK(BM_FlightStep);

void BM_FlightStepStalling(benchmark::State& state) {
  auto plane = turningPlane();
  plane.joystickThrottle = plane.throttle = 0;
  for (auto _ : state) {
    plane.computeLoop(1.0f / 60);
    plane.planeTranslation = glm::vec3(0.0f);  // keep sinking from the same place
    benchmark::DoNotOptimize(plane.planePosition);
  }
}
BENCHMARK(BM_FlightStepStalling);

void BM_PlaneCameraViews(benchmark::State& state) {
  auto plane = turningPlane();
  for (int i = 0; i < 60; ++i) plane.computeLoop(1.0f / 60);
  flight::OrbitAngles orbit;
  for (auto _ : state) {
    for (int view = flight::kViewAirshow; view <= flight::kViewCockpit; ++view)
      benchmark::DoNotOptimize(flight::planeCameraPose(plane, view, 1, orbit, 50000));
  }
}
BENCHMARK(BM_PlaneCameraViews);

// One frame of a race: pilot, controls, step, camera and the game's motion update, on a
// generated hilly height field.
void BM_RaceFrameWithPilot(benchmark::State& state) {
  testsupport::TempDir dir;
  const auto track = *flight::trackWithID(3);
  const auto lat = static_cast<float>(track.centerCoordinate.latitude);
  const auto lon = static_cast<float>(track.centerCoordinate.longitude);
  testsupport::writeTerrainAround(
      dir.path(), lat, lon, 25, [](double x, double y) { return 900 + 300 * std::sin(x / 45.0) * std::cos(y / 55.0); });
  testsupport::installTestManager(dir.path(), 25);
  terrain::HeightMapSettings settings = terrain::HeightMapSettings::from(settings::Manager::sharedInstance());
  terrain::HeightMap map(25, settings);
  map.computeHeightMap(lat, lon, terrain::neighbourTiles(terrain::lookForIndex(lat, lon), 25));
  platform::RunLoop loop;
  loop.setManualClock(true);
  flight::FlightSession session(map, loop, flight::kGameTrack, track);
  session.autopilot = true;
  session.start();
  for (auto _ : state) {
    session.frame(1.0f / 60);
    if (session.plane.planeState != flight::kFlying || !session.plane.drawOrb) {
      state.PauseTiming();
      session.game.restartTrackButtonPressed();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_RaceFrameWithPilot);

}  // namespace
