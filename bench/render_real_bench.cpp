// Frame time of the GL renderer on the real data set: the panorama at 46.62° N, 8.0° E (the
// Bernese Oberland) loaded as the program loads it, 49 tiles, 1280 × 720, the real mode with
// light at 15:00 on 21 June, with and without levels of detail; and over the Jura at 47.0° N, 6.9° E
// looking along its ridges (many small chunks, about two thousand index ranges), with a block's
// chunks drawn in one call of the driver's or in one call each; and over the lake of Lucerne at
// 47.05° N, 8.30° E (far terrain filling much of the picture), still and turning by a degree a
// frame to and fro over 30°, as looking around does (a software renderer then leaves the depth
// blur out). Skipped, with a message, when the data set has not been built (scripts/build-data) or
// PANORAMA_RESOURCES does not point at one.
#include <benchmark/benchmark.h>

#ifdef PANORAMA_WITH_GUI
#include <cmath>

#include "app/Command.h"
#include "app/window/PanoramaSession.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "settings/Manager.h"
#include "terrain/TileGrid.h"
#include "tests/support/TileFixture.h"
#include "view/ViewControl.h"

namespace {

// Where the eye stands and looks (yaw and pitch in radians).
struct RealView {
  float lat, lon, yaw, pitch;
};
constexpr RealView kOberland{46.62f, 8.0f, 200 * math::kRadiansPerDegreeF, 0.02f};
constexpr RealView kJura{47.0f, 6.9f, 120 * math::kRadiansPerDegreeF, 0.0175f};
constexpr RealView kLucerne{47.05f, 8.30f, 150 * math::kRadiansPerDegreeF, 0.035f};

// `turn`: radians the view turns from one frame to the next, 30 frames one way, then 30 back.
void BM_RealFrame(benchmark::State& state, bool lod, RealView where = kOberland, bool rangesTogether = true,
                  float turn = 0) {
  // The synthetic frames point the resources at their own folder: back to the program's own.
  platform::Resources::resetSearchPath();
  const auto centre = terrain::lookForIndex(where.lat, where.lon);
  if (!platform::Resources::exists(terrain::tileImageBaseName({centre.x, centre.y}, "h") + ".png")) {
    state.SkipWithError("no real data set: build it with `bash scripts/build-data build` or set PANORAMA_RESOURCES");
    return;
  }
  platform::setLogEnabled(false);
  testsupport::TempDir home;
  auto env = settings::ManagerEnvironment::standard();
  env.documents = home.path() / "documents";
  env.caches = home.path() / "caches";
  env.defaults = nullptr;
  env.presetOverride = settings::GraphicsPreset::Medium;  // light, grain, blur, atmosphere
  settings::Manager::setSharedInstance(std::make_unique<settings::Manager>(env));
  auto& m = settings::Manager::sharedInstance();
  m.setDefaultSettings();
  m.neighboorsImagesNumber = m.originalNeighboorsImagesNumber = 49;
  m.setVisibilityDistance();
  m.setFOVAndUpdateMotion();

  auto surface = render::makeSurfacelessSurface();
  if (!surface) {
    state.SkipWithError("no OpenGL ES 3 context");
    return;
  }
  auto& loop = platform::RunLoop::main();
  loop.setManualClock(true);
  app::PanoramaSession session(surface, 1280, 720, 1.0f);
  session.levelsOfDetail = lod;
  bool dateError = false;
  session.open(where.lat, where.lon, app::parseDateOption("2026-06-21T15:00", dateError));
  while (!session.ready() && !session.ended() && loop.pendingCount() > 0) loop.runFor(0.5);
  if (!session.ready() || !session.view()) {
    state.SkipWithError("the panorama did not load from the data set");
    return;
  }
  session.view()->stopRunLoop();
  session.landDescent();  // the view on the observer, as after the click
  session.prepareView(0);
  session.look(where.yaw, where.pitch);
  session.view()->useMultiDraw = rangesTogether;
  int frame = 0;
  for (auto _ : state) {
    if (turn != 0) {
      const int step = ++frame % 60;
      session.scene().setYaw(
          std::fmod(where.yaw + turn * static_cast<float>(step < 30 ? step : 60 - step), math::kTwoPiF));
    }
    session.view()->render();
    glFinish();
  }
  state.counters["triangles"] = static_cast<double>(session.view()->trianglesDrawn());
  state.counters["ranges"] = static_cast<double>(session.view()->terrainDraws());
  session.close();
  platform::setLogEnabled(true);
}

void BM_RealFrame1280x720_49Tiles_RealLight_Lod(benchmark::State& state) { BM_RealFrame(state, true); }
void BM_RealFrame1280x720_49Tiles_RealLight_LodOff(benchmark::State& state) { BM_RealFrame(state, false); }
void BM_RealFrameJura1280x720_49Tiles_RealLight_Lod(benchmark::State& state) { BM_RealFrame(state, true, kJura); }
void BM_RealFrameJura1280x720_49Tiles_RealLight_Lod_OneCallPerRange(benchmark::State& state) {
  BM_RealFrame(state, true, kJura, false);
}
void BM_RealFrameLucerne1280x720_49Tiles_RealLight_Lod(benchmark::State& state) { BM_RealFrame(state, true, kLucerne); }
void BM_RealFrameLucerne1280x720_49Tiles_RealLight_Lod_Turning(benchmark::State& state) {
  BM_RealFrame(state, true, kLucerne, true, math::kRadiansPerDegreeF);
}

BENCHMARK(BM_RealFrame1280x720_49Tiles_RealLight_Lod)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_RealFrame1280x720_49Tiles_RealLight_LodOff)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_RealFrameJura1280x720_49Tiles_RealLight_Lod)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_RealFrameJura1280x720_49Tiles_RealLight_Lod_OneCallPerRange)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK(BM_RealFrameLucerne1280x720_49Tiles_RealLight_Lod)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK(BM_RealFrameLucerne1280x720_49Tiles_RealLight_Lod_Turning)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

}  // namespace
#endif
