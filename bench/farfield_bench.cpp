// The far field of the built resource set around the lake of Lucerne (81 tiles loaded): read from
// its cache, its mesh placed on the curved earth with its levels of detail, and all that as a
// panorama's loading makes it on a thread of its own. Skipped without a resource set.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "terrain/FarField.h"
#include "terrain/MeshBuilder.h"
#include "terrain/TileGrid.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr float kLatitude = 47.0567f, kLongitude = 8.4852f;

struct Loaded {
  testsupport::TempDir dir;
  std::unique_ptr<terrain::HeightMap> map;
  std::shared_ptr<terrain::FarFieldData> far;
};

Loaded* loaded() {
  static std::unique_ptr<Loaded> l;
  static bool tried = false;
  if (!tried) {
    tried = true;
    platform::setLogEnabled(false);
    if (!platform::Resources::exists("1000h.png") || !platform::Resources::exists("peakCoord.txt")) return nullptr;
    l = std::make_unique<Loaded>();
    terrain::HeightMapSettings s;
    s.neighboorsImagesNumber = 81;
    s.useLight = false;
    l->map = std::make_unique<terrain::HeightMap>(81, s);
    l->map->computeHeightMap(kLatitude, kLongitude,
                             terrain::neighbourTiles(terrain::lookForIndex(kLatitude, kLongitude), 81));
    l->far = terrain::loadFarField(*l->map, true, "bench", l->dir.path());  // made once, then cached
  }
  return l.get();
}

void BM_FarFieldFromCache(benchmark::State& state) {
  Loaded* l = loaded();
  if (!l || !l->far) {
    state.SkipWithError("no resource set on the search path");
    for (auto _ : state) {
    }
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(terrain::loadFarField(*l->map, true, "bench", l->dir.path()));
  state.counters["MB"] = static_cast<double>(l->far->bytes()) / 1e6;
}
BENCHMARK(BM_FarFieldFromCache)->Unit(benchmark::kMillisecond);

void BM_FarFieldMesh(benchmark::State& state) {
  Loaded* l = loaded();
  if (!l || !l->far) {
    state.SkipWithError("no resource set on the search path");
    for (auto _ : state) {
    }
    return;
  }
  size_t vertices = 0, blocks = 0;
  for (auto _ : state) {
    const auto mesh = terrain::buildFarFieldMesh(l->far->heights, *l->map);
    blocks = mesh.size();
    vertices = 0;
    for (const auto& b : mesh) vertices += b.vertices.size() / terrain::kVertexFloats;
  }
  state.counters["blocks"] = static_cast<double>(blocks);
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_FarFieldMesh)->Unit(benchmark::kMillisecond);

void BM_FarFieldPrepared(benchmark::State& state) {
  Loaded* l = loaded();
  if (!l || !l->far) {
    state.SkipWithError("no resource set on the search path");
    for (auto _ : state) {
    }
    return;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    const terrain::PreparedFarField far = terrain::prepareFarField(*l->map, true, "bench", l->dir.path(), true);
    bytes = far.heights->bytes() + far.colour.size();
    for (const auto& b : far.blocks)
      bytes += b.vertices.size() * sizeof(float) + b.levels.indices.size() * sizeof(uint32_t);
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_FarFieldPrepared)->Unit(benchmark::kMillisecond);

}  // namespace
