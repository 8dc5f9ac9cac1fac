// The photo's alignment on a 12-megapixel picture (4000 × 3000, a painted mountain skyline from
// tests/photo/SyntheticPhoto.h, clear day with noise): the skyline's extraction, the search
// (coarse over the whole circle, then the refinement) against a profile of 7200 azimuths, and both.
#include <benchmark/benchmark.h>

#include <cmath>

#include "photo/Aligner.h"
#include "photo/PanoramaProfile.h"
#include "photo/PhotoSkyline.h"
#include "terrain/HeightMap.h"
#include "tests/photo/SyntheticPhoto.h"
#include "tests/support/TileFixture.h"

namespace {

struct Scene {
  testphoto::Skyline sky = testphoto::makeSkyline(2024);
  testphoto::TrueCamera camera{
      testphoto::deg(140), testphoto::deg(1), testphoto::deg(0.5), testphoto::deg(55), 4000, 3000};
  platform::Image picture;
  photo::PanoramaProfile profile;
  photo::AlignmentRequest request;
  Scene() {
    testphoto::Look look = testphoto::clearDay();
    look.noise = 10;
    picture = testphoto::paint(sky, camera, look);
    std::vector<std::array<float, photo::kLayers>> samples(photo::kProfileSamples);
    for (size_t i = 0; i < samples.size(); ++i) {
      const double a = 2 * testphoto::kPi * static_cast<double>(i) / samples.size();
      const auto nearer = static_cast<float>(sky.nearElevation(a)), all = static_cast<float>(sky.elevation(a));
      samples[i] = {nearer, nearer, all};
    }
    profile = photo::PanoramaProfile(std::move(samples));
    request.fov = camera.fov * 1.1;
    request.fovUncertainty = 0.15;
  }
};

const Scene& scene() {
  static const Scene s;
  return s;
}

void BM_PhotoSkylineExtraction12MP(benchmark::State& state) {
  const Scene& s = scene();
  for (auto _ : state) benchmark::DoNotOptimize(photo::extractSkyline(s.picture));
}
BENCHMARK(BM_PhotoSkylineExtraction12MP)->Unit(benchmark::kMillisecond);

void BM_PhotoAlignmentSearch(benchmark::State& state) {
  const Scene& s = scene();
  const auto skyline = photo::extractSkyline(s.picture);
  for (auto _ : state) {
    const auto found = photo::alignPhoto(skyline, s.profile, s.request);
    if (!found.aligned) state.SkipWithError("not aligned");
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PhotoAlignmentSearch)->Unit(benchmark::kMillisecond);

void BM_PhotoAlignment12MP(benchmark::State& state) {
  const Scene& s = scene();
  for (auto _ : state)
    benchmark::DoNotOptimize(photo::alignPhoto(photo::extractSkyline(s.picture), s.profile, s.request));
}
BENCHMARK(BM_PhotoAlignment12MP)->Unit(benchmark::kMillisecond);

// The panorama's skyline profile (7200 azimuths) over a height field of 49 fixture tiles, on
// LP_NUM_THREADS threads (2 when unset).
void BM_PanoramaSkylineProfile49Tiles(benchmark::State& state) {
  static testsupport::TempDir dir;
  static const auto centre = testsupport::writeTerrainAround(dir.path(), 46.55f, 7.98f, 49, [](double x, double y) {
    return 1500 + 600 * std::sin(x / 90.0) * std::cos(y / 70.0) + 0.05 * x;
  });
  terrain::HeightMapSettings settings;
  settings.neighboorsImagesNumber = 49;
  terrain::HeightMap map(49, settings);
  map.computeHeightMap(46.55f, 7.98f, terrain::neighbourTiles(centre, 49));
  const char* threads = std::getenv("LP_NUM_THREADS");
  const int n = threads && std::atoi(threads) > 0 ? std::atoi(threads) : 2;
  for (auto _ : state) benchmark::DoNotOptimize(photo::skylineProfile(map, map.myAltitude() + 5, n));
}
BENCHMARK(BM_PanoramaSkylineProfile49Tiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
