// One step of the camera animations: a descent step and a flight step, each through the run loop
// (manual clock) as the panorama runs them.
#include <benchmark/benchmark.h>

#include <cmath>

#include "animation/CameraAnimations.h"
#include "platform/RunLoop.h"

namespace {

struct NullCamera : animation::AnimationCamera {
  float sink = 0;
  void setX(float v) override { sink += v; }
  void setY(float v) override { sink += v; }
  void setZ(float v) override { sink += v; }
  void setYaw(float v) override { sink += v; }
  void setRoll(float v) override { sink += v; }
  void setZoom(float v) override { sink += v; }
  void setFovx(float v) override { sink += v; }
  void setFovy(float v) override { sink += v; }
  void setAltitude(float v) override { sink += v; }
  void setZFar(float v) override { sink += v; }
  void setDrawFullLandscape(bool) override {}
  void setVignetteIntensity(float v) override { sink += v; }
};

// A plain 1000 m under the observer's eye.
struct PlainTerrain : animation::AnimationTerrain {
  float rayDistance(float, float roll) override {
    const float d = 1000 * std::tan(roll);
    return roll >= 1.5707963f || d > 30000 ? -1 : d;
  }
  std::array<float, 2> rayLatLong(float yaw, float roll) override {
    const float d = rayDistance(yaw, roll);
    return {d * std::cos(yaw), d * std::sin(yaw)};
  }
  float elevation(float, float) override { return 1000; }
  std::array<float, 2> offsetMetres(float latitude, float longitude) override { return {longitude, latitude}; }
};

struct ManualClock {
  ManualClock() { platform::RunLoop::main().setManualClock(true); }
  ~ManualClock() { platform::RunLoop::main().setManualClock(false); }
};

void BM_CameraDescentStep(benchmark::State& state) {
  ManualClock clock;
  auto& loop = platform::RunLoop::main();
  NullCamera camera;
  PlainTerrain terrain;
  animation::CameraAnimations a(camera, terrain);
  a.newAltitude = a.my_altitude = 2000;
  a.yaw = 1;
  a.roll = 1.5f;
  a.visibilityDistance = a.startSatelliteAltitude = 80000;
  a.altitudeElevationStepNumber = 206;
  a.startDescent();
  for (auto _ : state) {
    if (!a.descending()) {
      state.PauseTiming();
      a.startDescent();
      state.ResumeTiming();
    }
    loop.runFor(animation::kAnimationStepSeconds);
  }
  benchmark::DoNotOptimize(camera.sink);
}
BENCHMARK(BM_CameraDescentStep);

void BM_CameraFlightStep(benchmark::State& state) {
  ManualClock clock;
  auto& loop = platform::RunLoop::main();
  NullCamera camera;
  PlainTerrain terrain;
  animation::CameraAnimations a(camera, terrain);
  a.my_altitude = 2000;
  info::DescribedPoint point;
  point.moreInfoTargetIndex = 0;
  point.detail_name = "far point";
  point.detail_latitude = 60000;
  point.detail_longitude = 80000;
  point.targetClickYaw = 0.64f;
  point.targetClickRoll = 1.5f;
  a.animateToTarget360ViewMode(point);
  for (auto _ : state) {
    if (!a.flying()) {
      state.PauseTiming();
      a.animateToTarget360ViewMode(point);
      state.ResumeTiming();
    }
    loop.runFor(animation::kAnimationStepSeconds);
  }
  benchmark::DoNotOptimize(camera.sink);
}
BENCHMARK(BM_CameraFlightStep);

}  // namespace
