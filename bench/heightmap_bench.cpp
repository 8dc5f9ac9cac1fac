// Building the height field of 49 and 169 tiles, beside the bare decoding of the same tiles on
// two threads: the assembly's share of the height stage.
#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

#include "platform/Image.h"
#include "platform/Memory.h"
#include "terrain/HeightMap.h"
#include "tests/support/TileFixture.h"

namespace {

// Fixture terrain: ridges and valleys of a few hundred metres over the whole grid.
double relief(double x, double y) { return 1500 + 600 * std::sin(x / 90.0) * std::cos(y / 70.0) + 0.05 * x; }

struct Terrain {
  testsupport::TempDir dir;
  std::vector<std::pair<int, int>> tiles49, tiles169;
  Terrain() {
    auto centre = testsupport::writeTerrainAround(dir.path(), 46.55f, 7.98f, 169, relief);
    tiles169 = terrain::neighbourTiles(centre, 169);
    tiles49 = terrain::neighbourTiles(centre, 49);
  }
};

Terrain& terrainFixture() {
  static Terrain t;
  return t;
}

const std::vector<std::pair<int, int>>& tilesFor(int n) {
  return n == 49 ? terrainFixture().tiles49 : terrainFixture().tiles169;
}

void BM_DecodeTilesTwoThreads(benchmark::State& state) {
  const auto& tiles = tilesFor(static_cast<int>(state.range(0)));
  std::vector<std::filesystem::path> paths;
  for (auto t : tiles) paths.push_back(*platform::Resources::find(terrain::HeightMap::tileFileName(t, "h")));
  for (auto _ : state) {
    std::vector<std::optional<platform::Image>> images(paths.size());
    auto work = [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) images[i] = platform::decodeImageFile(paths[i]);
    };
    std::thread second(work, paths.size() / 2, paths.size());
    work(0, paths.size() / 2);
    second.join();
    benchmark::DoNotOptimize(images.data());
  }
}

void BM_BuildHeightField(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  const auto& tiles = tilesFor(n);
  terrain::HeightMapSettings settings;
  settings.neighboorsImagesNumber = n;
  for (auto _ : state) {
    terrain::HeightMap map(n, settings);
    map.computeHeightMap(46.55f, 7.98f, tiles);
    benchmark::DoNotOptimize(map.hpixels.data());
  }
  state.counters["peak_rss_MiB"] =
      static_cast<double>(platform::processPeakResidentBytes().value_or(0)) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_DecodeTilesTwoThreads)->Arg(49)->Arg(169)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildHeightField)->Arg(49)->Arg(169)->Unit(benchmark::kMillisecond)->UseRealTime();
