// Terrain mesh build and colour analysis on a generated mountain landscape around 46.62° N 8.0° E.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/Log.h"
#include "settings/Manager.h"
#include "terrain/ColorMap.h"
#include "terrain/ColorShading.h"
#include "terrain/MeshBuilder.h"
#include "terrain/TextureSplit.h"
#include "terrain/TileGrid.h"
#include "tests/support/TileFixture.h"

#if __has_include("astro/Illumination.h")
#include "astro/Illumination.h"
#define TERRAIN_BENCH_HAS_SUN 1
#endif

namespace {

constexpr float kLatitude = 46.62f, kLongitude = 8.0f;

// Ridges and valleys of alpine size: 500 … 3900 m, wavelengths of 3 to 20 km.
double mountains(double gx, double gy) {
  return 2200 + 900 * std::sin(gx / 83.0) * std::cos(gy / 121.0) + 500 * std::sin((gx + gy) / 47.0) +
         300 * std::cos(gx / 29.0 - gy / 37.0);
}

// One generated landscape of `tiles` tiles, its height field and a Manager on 15 July 2026, shared
// by the benchmarks of that size.
struct Landscape {
  testsupport::TempDir dir;
  std::unique_ptr<terrain::HeightMap> map;

  explicit Landscape(int tiles) {
    platform::setLogEnabled(false);
    auto& manager = testsupport::installTestManager(dir.path(), tiles);
    manager.checkDate(platform::Instant{1784124000});  // 15 July 2026, 14:00 UTC
    testsupport::writeTerrainAround(dir.path(), kLatitude, kLongitude, tiles, mountains);
    terrain::HeightMapSettings s;
    s.neighboorsImagesNumber = tiles;
    s.visibilityDistance = settings::visibilityDistanceForTiles(tiles);
    s.useLight = false;
    s.texCount = 9;
    s.texSize = 4096;
    map = std::make_unique<terrain::HeightMap>(tiles, s);
    map->computeHeightMap(kLatitude, kLongitude,
                          terrain::neighbourTiles(terrain::lookForIndex(kLatitude, kLongitude), tiles));
    map->computeNormalMap();
  }

  // Summer colour tiles ("%dc.jpg", 645 × 648) of the block, written once.
  void writeColorTiles() {
    if (colorTilesWritten) return;
    colorTilesWritten = true;
    std::vector<uint8_t> rgb(static_cast<size_t>(645) * 648 * 3);
    for (auto tile : map->neighboors) {
      if (tile.first < 0) continue;
      for (int y = 0; y < 648; ++y)
        for (int x = 0; x < 645; ++x) {
          uint8_t* p = &rgb[(static_cast<size_t>(y) * 645 + x) * 3];
          p[0] = static_cast<uint8_t>(90 + 60 * std::sin(x / 9.0 + tile.first));
          p[1] = static_cast<uint8_t>(120 + 50 * std::cos(y / 7.0 + tile.second));
          p[2] = static_cast<uint8_t>(70 + 40 * std::sin((x + y) / 5.0));
        }
      platform::writeJpeg(dir.path() / (terrain::tileImageBaseName(tile, "c") + ".jpg"), rgb.data(), 645, 648, 3, 85);
    }
  }
  bool colorTilesWritten = false;

  static Landscape& of(int tiles) {
    static std::unique_ptr<Landscape> landscapes[2];
    auto& slot = landscapes[tiles == 81 ? 1 : 0];
    if (!slot) slot = std::make_unique<Landscape>(tiles);
    return *slot;
  }
};

// All blocks of the field, one at a time as the loading pipeline takes them.
void BM_MeshBuild(benchmark::State& state) {
  auto& land = Landscape::of(static_cast<int>(state.range(0)));
  size_t vertices = 0, indices = 0;
  for (auto _ : state) {
    terrain::MeshBuilder builder(*land.map);
    builder.getVertexSizeWithPixelMeterX(37.7323f, 37.7323f);
    for (int b = 0; b < builder.meshSize(); ++b) {
      auto v = builder.getVertexArray(b);
      auto i = builder.getIndexArray(b);
      vertices += v.size() / terrain::kVertexFloats;
      indices += i.size();
      benchmark::DoNotOptimize(v.data());
      benchmark::DoNotOptimize(i.data());
    }
  }
  state.counters["vertices"] = static_cast<double>(vertices) / static_cast<double>(state.iterations());
  state.counters["indices"] = static_cast<double>(indices) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MeshBuild)->Arg(49)->Arg(81)->Unit(benchmark::kMillisecond);

// The slope analysis of all nine textures.
void BM_SlopeShading(benchmark::State& state) {
  auto& land = Landscape::of(81);
  for (auto _ : state) {
    for (int k = 0; k < 9; ++k) {
      auto rect = terrain::textureRect(k, 9, land.map->side);
      std::vector<uint8_t> pixels(static_cast<size_t>(rect.columns) * 645 * rect.rows * 648 * 4, 200);
      terrain::applySlopeShading(*land.map, rect, {pixels.data(), rect.columns * 645, rect.rows * 648, 4});
      benchmark::DoNotOptimize(pixels.data());
    }
  }
}
BENCHMARK(BM_SlopeShading)->Unit(benchmark::kMillisecond);

// The colour stage of loading: nine textures assembled from the colour tiles (decode and copy on two
// threads each).
void BM_ColorTextures(benchmark::State& state) {
  auto& land = Landscape::of(static_cast<int>(state.range(0)));
  land.writeColorTiles();
  for (auto _ : state) {
    terrain::ColorMap colors(*land.map);
    for (int k = 0; k < 9; ++k) {
      colors.computeColorMap(k, {});
      benchmark::DoNotOptimize(colors.cpixels.data());
    }
  }
}
BENCHMARK(BM_ColorTextures)->Arg(49)->Arg(81)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef TERRAIN_BENCH_HAS_SUN
// The day-light analysis of all nine textures of 81 tiles (the slowest loading step), on 1 or 2
// workers, each with its own sun calculator.
void BM_DayLightShading81Tiles(benchmark::State& state) {
  auto& land = Landscape::of(81);
  const int workers = static_cast<int>(state.range(0));
  auto factory = terrain::dayLightFromIllumination<astro::Illumination>(
      *land.map, platform::instantFromSwissCivil({2026, 6, 21, 12, 0, 0}));
  long sunny = 0;
  for (auto _ : state) {
    for (int k = 0; k < 9; ++k) {
      auto rect = terrain::textureRect(k, 9, land.map->side);
      std::vector<uint8_t> pixels(static_cast<size_t>(rect.columns) * 645 * rect.rows * 648 * 4, 200);
      terrain::applyDayLightShading(*land.map, rect, {pixels.data(), rect.columns * 645, rect.rows * 648, 4}, factory,
                                    workers);
      for (size_t p = 0; p < pixels.size(); p += 4) sunny += pixels[p] > 0;
    }
  }
  state.counters["litPixels"] = static_cast<double>(sunny) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DayLightShading81Tiles)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The whole colour stage of an 81-tile panorama with the day-light analysis, as the loading
// pipeline runs it: decode, grey base and shading of the nine textures.
void BM_DayLightColorStage81Tiles(benchmark::State& state) {
  auto& land = Landscape::of(81);
  land.writeColorTiles();
  for (auto _ : state) {
    terrain::ColorMap colors(*land.map);
    colors.setDayLightFactory(terrain::dayLightFromIllumination<astro::Illumination>(
        *land.map, platform::instantFromSwissCivil({2026, 6, 21, 12, 0, 0})));
    for (int k = 0; k < 9; ++k) {
      colors.computeColorMap(k, {.showDayLight = true});
      benchmark::DoNotOptimize(colors.cpixels.data());
    }
  }
}
BENCHMARK(BM_DayLightColorStage81Tiles)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
#endif

}  // namespace
