// Sun, moon, sky and planets: the per-call costs the panorama pays when the time changes, and the
// day and year curves of sun light over the relief for one point (49-tile height field).
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>

#include "astro/Illumination.h"
#include "astro/PlanetsPositions.h"
#include "astro/StarField.h"
#include "platform/Log.h"
#include "terrain/HeightMap.h"
#include "tests/support/TileFixture.h"

namespace {

// Mountains of ±900 m over 1800 m with valleys a few kilometres apart.
double mountains(double x, double y) { return 1800 + 900 * std::sin(x / 60.0) * std::cos(y / 45.0); }

struct SkyFixture {
  testsupport::TempDir dir;
  std::unique_ptr<terrain::HeightMap> map;
  astro::StarField::Files files;
  const float latitude = 46.55f, longitude = 7.98f;

  SkyFixture() {
    platform::setLogEnabled(false);
    auto& manager = testsupport::installTestManager(dir.path() / "manager", 49);
    manager.checkDate(platform::instantFromSwissCivil({2026, 6, 21, 12, 0, 0}));
    auto centre = testsupport::writeTerrainAround(dir.path(), latitude, longitude, 49, mountains);
    terrain::HeightMapSettings settings = terrain::HeightMapSettings::from(settings::Manager::sharedInstance());
    map = std::make_unique<terrain::HeightMap>(49, settings);
    map->computeHeightMap(latitude, longitude, terrain::neighbourTiles(centre, 49));

    // A sky of the catalogue's size: 3000 stars, 700 figure points, 170 drawing triangles.
    std::ofstream stars(dir.path() / "starCoord.txt"), links(dir.path() / "linkedStarMesh.txt"),
        image(dir.path() / "constellationImage.txt");
    for (int i = 0; i < 3000; ++i)
      stars << "Star " << i << '\t' << i % 24 << '\t' << i % 60 << '\t' << (i % 170) - 80 << '\t' << i % 60 << '\t'
            << 1.0 + (i % 50) / 10.0 << "\t100\n";
    for (int i = 0; i < 700; ++i)
      links << i % 24 << '\t' << (i * 7) % 60 << '\t' << (i % 160) - 75 << '\t' << i % 60 << '\t'
            << (i % 3 == 2 ? 0 : i + 2) % 701 << '\n';
    for (int i = 0; i < 510; ++i)
      image << i % 24 << '\t' << (i * 7) % 60 << '\t' << (i % 160) - 75 << '\t' << i % 60 << "\t0.5\t0.5\n";
    files = {(dir.path() / "starCoord.txt").string(), (dir.path() / "linkedStarMesh.txt").string(),
             (dir.path() / "constellationImage.txt").string()};
  }
};

SkyFixture& fixture() {
  static SkyFixture f;
  return f;
}

void BM_SunPosition(benchmark::State& state) {
  auto& f = fixture();
  astro::Illumination sun(*f.map);
  int minute = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        sun.getSunLight(platform::instantFromSwissCivil({2026, 6, 21, 10, minute, 0}), f.latitude, f.longitude));
    minute = (minute + 1) % 60;
  }
}
BENCHMARK(BM_SunPosition);

void BM_MoonPosition(benchmark::State& state) {
  auto& f = fixture();
  astro::Illumination moon(*f.map);
  for (auto _ : state)
    benchmark::DoNotOptimize(moon.getMoonPositionSizeAndPhase(platform::instantFromSwissCivil({2026, 6, 21, 22, 30, 0}),
                                                              f.latitude, f.longitude));
}
BENCHMARK(BM_MoonPosition);

// 144 sun positions and 144 relief marches.
void BM_DayCurveOnePoint(benchmark::State& state) {
  auto& f = fixture();
  astro::Illumination sun(*f.map);
  for (auto _ : state)
    benchmark::DoNotOptimize(sun.findSunIlluminationAllDay(platform::instantFromSwissCivil({2026, 6, 21, 12, 0, 0}),
                                                           f.latitude, f.longitude));
}
BENCHMARK(BM_DayCurveOnePoint)->Unit(benchmark::kMicrosecond);

// 12 × 30 day curves: 51 840 sun positions and marches.
void BM_YearCurveOnePoint(benchmark::State& state) {
  auto& f = fixture();
  astro::Illumination sun(*f.map);
  for (auto _ : state) benchmark::DoNotOptimize(sun.findSunIlluminationAllYear(2026, f.latitude, f.longitude));
}
BENCHMARK(BM_YearCurveOnePoint)->Unit(benchmark::kMillisecond);

void BM_PlanetRecords(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(astro::PlanetsPositions::computeWithDay(21, 6, 2026, 22, 0, 0));
}
BENCHMARK(BM_PlanetRecords)->Unit(benchmark::kMicrosecond);

// One step of the lighting handle's sky rebuild: 3000 stars, 8 planets, 700 figure points, 510 vertices.
void BM_FindStarsPosition(benchmark::State& state) {
  auto& f = fixture();
  astro::StarField field(f.files);
  astro::SkyParameters p;
  p.time = platform::instantFromSwissCivil({2026, 6, 21, 23, 0, 0});
  p.latitude = f.latitude, p.longitude = f.longitude;
  p.radius = 40000;
  astro::SkyArrays sky;
  field.findStarsPosition(p, sky);  // reads the files once
  for (auto _ : state) {
    field.findStarsPosition(p, sky);
    benchmark::DoNotOptimize(sky.starVertices.data());
  }
}
BENCHMARK(BM_FindStarsPosition)->Unit(benchmark::kMicrosecond);

}  // namespace
