// Neighbour selection of the peak kind with visibility, for 169 tiles around 46.55° N 7.98° E:
// two catalogue passes, geometry, one line of sight per peak within the visibility distance, sort.
// Runs on the built resource set when one is found, and on generated terrain with a generated
// catalogue in any case.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>

#include "places/NeighborSelection.h"
#include "places/PlaceKinds.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "terrain/Distance.h"
#include "terrain/FarField.h"
#include "terrain/HeightMap.h"
#include "terrain/TileGrid.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr float kLatitude = 46.55f, kLongitude = 7.98f;
constexpr int kTiles = 169;

struct Panorama {
  testsupport::TempDir dir;
  std::unique_ptr<terrain::HeightMap> map;
  std::unique_ptr<places::NeighborSelection> selection;

  // Height field and selection once the tiles and the peak catalogue are in place.
  void load() {
    auto& manager = settings::Manager::sharedInstance();
    terrain::HeightMapSettings s = terrain::HeightMapSettings::from(settings::Manager::sharedInstance());
    s.neighboorsImagesNumber = kTiles;
    map = std::make_unique<terrain::HeightMap>(kTiles, s);
    map->computeHeightMap(kLatitude, kLongitude,
                          terrain::neighbourTiles(terrain::lookForIndex(kLatitude, kLongitude), kTiles));
    selection = std::make_unique<places::NeighborSelection>(*map);
    auto& v = selection->view;
    v.my_latitude = kLatitude;
    v.my_longitude = kLongitude;
    v.my_altitude = map->myAltitude();
    v.distXPixel = terrain::gridMetresPerPixelX();
    v.distYPixel = terrain::gridMetresPerPixelY();
    v.visibilityDistance = manager.visibilityDistance;
    v.neighboors = map->neighboors;
    places::TargetModeContext context;
    context.catalogue = [](int kind) { return settings::Manager::sharedInstance().coordinatePath(kind); };
    selection->changeTargetMode(places::kPeak, context);
  }
};

// The built resource set, when the search path holds one.
Panorama* realPanorama() {
  static std::unique_ptr<Panorama> panorama;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto tile = terrain::lookForIndex(kLatitude, kLongitude);
    if (platform::Resources::exists("peakCoord.txt") &&
        platform::Resources::exists(terrain::HeightMap::tileFileName({tile.x, tile.y}, "h"))) {
      panorama = std::make_unique<Panorama>();
      testsupport::installTestManager(panorama->dir.path(), kTiles);
      panorama->load();
    }
  }
  return panorama.get();
}

// Ridges and summits between 600 and 4000 m, and 1200 peaks spread over the loaded block.
Panorama* generatedPanorama() {
  static std::unique_ptr<Panorama> panorama;
  if (!panorama) {
    panorama = std::make_unique<Panorama>();
    auto heights = [](double gx, double gy) {
      return 2200 + 900 * std::sin(gx / 61.0) * std::cos(gy / 47.0) + 500 * std::sin((gx + gy) / 23.0) +
             300 * std::cos((gx - 2 * gy) / 13.0);
    };
    auto centre = testsupport::writeTerrainAround(panorama->dir.path(), kLatitude, kLongitude, kTiles, heights);
    testsupport::installTestManager(panorama->dir.path(), kTiles);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> across(-6.4, 6.4);  // tiles from the centre tile's middle
    std::ofstream catalogue(settings::Manager::sharedInstance().coordinatePath(places::kPeak));
    for (int i = 0; i < 1200; ++i) {
      double gx = (centre.x - 0.5 + across(random)) * terrain::kTileWidth;
      double gy = (terrain::kRows - centre.y + 0.5 + across(random)) * terrain::kTileHeight;
      float latitude = static_cast<float>(47.85 - gy * 2.05 / 6048.0);
      float longitude = static_cast<float>(5.9 + gx * 4.6 / 9460.0);
      char line[200];
      std::snprintf(line, sizeof line, "Peak %d\t%.6f\t%.6f\t%d\t%d\n", i, latitude, longitude, i % 9,
                    terrain::tileNumberAt(latitude, longitude));
      catalogue << line;
    }
    catalogue.close();
    panorama->load();
  }
  return panorama.get();
}

void runRebuild(benchmark::State& state, Panorama* panorama) {
  auto& s = *panorama->selection;
  for (auto _ : state) {
    s.findNeighborsArrays(true, true, true);
    benchmark::DoNotOptimize(s.neighbor_visibilityArray.data());
  }
  int visible = 0, inRange = 0;
  for (int i = 0; i < s.arrayLength; ++i) {
    if (s.neighbor_visibilityArray[i] > 0) ++visible;
    if (s.neighbor_distanceArray[i] < s.view.visibilityDistance) ++inRange;
  }
  state.counters["places"] = s.arrayLength;
  state.counters["in_range"] = inRange;
  state.counters["visible"] = visible;
}

// The resource set first: the generated terrain replaces the resource search path.
void BM_FindNeighborsPeaksResourceSet(benchmark::State& state) {
  platform::setLogEnabled(false);
  Panorama* panorama = realPanorama();
  if (!panorama) {
    state.SkipWithError("no resource set with peakCoord.txt and height tiles on the search path");
    for (auto _ : state) {
    }
    return;
  }
  runRebuild(state, panorama);
}
BENCHMARK(BM_FindNeighborsPeaksResourceSet)->Unit(benchmark::kMillisecond);

// Every peak of the area seen over the far field from the medium preset's 81 tiles: the rebuild
// after a move of the observer, with a line of sight to each peak within the far field's reach.
void BM_FindNeighborsPeaksFarField(benchmark::State& state) {
  platform::setLogEnabled(false);
  static std::unique_ptr<Panorama> panorama;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (platform::Resources::exists("peakCoord.txt") && platform::Resources::exists("1000h.png")) {
      panorama = std::make_unique<Panorama>();
      testsupport::installTestManager(panorama->dir.path(), 81);
      auto& manager = settings::Manager::sharedInstance();
      terrain::HeightMapSettings s = terrain::HeightMapSettings::from(settings::Manager::sharedInstance());
      s.neighboorsImagesNumber = 81;
      panorama->map = std::make_unique<terrain::HeightMap>(81, s);
      panorama->map->computeHeightMap(kLatitude, kLongitude,
                                      terrain::neighbourTiles(terrain::lookForIndex(kLatitude, kLongitude), 81));
      terrain::attachFarField(*panorama->map, true);
      panorama->selection = std::make_unique<places::NeighborSelection>(*panorama->map);
      auto& v = panorama->selection->view;
      v.my_latitude = kLatitude;
      v.my_longitude = kLongitude;
      v.my_altitude = panorama->map->myAltitude();
      v.visibilityDistance = manager.visibilityDistance;
      v.sightDistance = static_cast<float>(panorama->map->reachMetres());
      v.neighboors = terrain::allTiles();
      places::TargetModeContext context;
      context.catalogue = [](int kind) { return settings::Manager::sharedInstance().coordinatePath(kind); };
      panorama->selection->changeTargetMode(places::kPeak, context);
    }
  }
  if (!panorama) {
    state.SkipWithError("no resource set with peakCoord.txt and the area's height tiles on the search path");
    for (auto _ : state) {
    }
    return;
  }
  runRebuild(state, panorama.get());
}
BENCHMARK(BM_FindNeighborsPeaksFarField)->Unit(benchmark::kMillisecond);

void BM_FindNeighborsPeaksGenerated(benchmark::State& state) {
  platform::setLogEnabled(false);
  runRebuild(state, generatedPanorama());
}
BENCHMARK(BM_FindNeighborsPeaksGenerated)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The selection order of the neighbour sort alone, for as many keys as the resource set gives.
void BM_SelectionSortOrder(benchmark::State& state) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> distance(0, 60000);
  std::vector<float> keys(static_cast<size_t>(state.range(0)));
  for (auto& k : keys) k = distance(random);
  for (auto _ : state) benchmark::DoNotOptimize(places::selectionSortOrder(keys));
}
BENCHMARK(BM_SelectionSortOrder)->Arg(1200)->Arg(2643)->Unit(benchmark::kMillisecond);

void BM_StableKeyOrder(benchmark::State& state) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> distance(0, 60000);
  std::vector<float> keys(static_cast<size_t>(state.range(0)));
  for (auto& k : keys) k = distance(random);
  for (auto _ : state) benchmark::DoNotOptimize(places::stableKeyOrder(keys));
}
BENCHMARK(BM_StableKeyOrder)->Arg(2643)->Unit(benchmark::kMillisecond);

}  // namespace
