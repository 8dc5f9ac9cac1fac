// Search by name over a generated city catalogue of 14000 names with accents: one keystroke
// (the result lists recomputed for the text typed so far) and the opening of the search screen
// (reading and folding the catalogue once).
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>

#include "pickers/PlaceSearch.h"
#include "places/PlaceKinds.h"
#include "platform/MacRoman.h"
#include "platform/Paths.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr int kCityCount = 14000;

// Names built from syllables, a third of them with an accented letter, written as the data set
// writes its catalogues.
struct GeneratedCities {
  testsupport::TempDir dir;
  std::string path;
  GeneratedCities() {
    static const char* const kSyllables[] = {"la", "ber", "gru", "yè", "zer", "mat", "sion", "châ", "teau", "mü",
                                             "ri", "ch", "ne", "vey", "saint", "ö", "bach", "ens", "dorf", "gen"};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> syllable(0, 19), length(2, 5);
    std::uniform_real_distribution<float> latitude(45.9f, 47.8f), longitude(6.0f, 10.4f);
    path = (dir.path() / "cityCoord_all.txt").string();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kCityCount; ++i) {
      std::string name;
      for (int n = length(random); n > 0; --n) name += kSyllables[syllable(random)];
      name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
      char fields[64];
      std::snprintf(fields, sizeof fields, "\t%.7f\t%.7f\t3\t100\n", latitude(random), longitude(random));
      out << platform::utf8ToMacRomanLossy(name) << fields;
    }
  }
};

GeneratedCities& cities() {
  static GeneratedCities generated;
  return generated;
}

void BM_SearchKeystroke(benchmark::State& state) {
  static const char* const kTyped[] = {"g", "gr", "gru", "gruy", "gruye", "gruyer", "gruyere", "gruyeres"};
  pickers::NameFolder folder("fr");
  auto catalogue = pickers::PlaceCatalogue::load(cities().path, places::kCityAll, folder);
  pickers::PlaceSearch search(std::move(*catalogue), std::move(folder), 46.8f, 8.2f);
  size_t typed = 0, listed = 0;
  for (auto _ : state) {
    search.doSearch(kTyped[typed++ % std::size(kTyped)]);
    listed += search.searchNameArray.size();
    benchmark::DoNotOptimize(search.searchNameArray.data());
  }
  state.counters["names"] = kCityCount;
  state.counters["listed_per_keystroke"] = static_cast<double>(listed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// A text found nowhere: every name is compared, none listed (the slowest keystroke).
void BM_SearchKeystrokeNoMatch(benchmark::State& state) {
  pickers::NameFolder folder("fr");
  auto catalogue = pickers::PlaceCatalogue::load(cities().path, places::kCityAll, folder);
  pickers::PlaceSearch search(std::move(*catalogue), std::move(folder), 46.8f, 8.2f);
  for (auto _ : state) {
    search.doSearch("QUXW");
    benchmark::DoNotOptimize(search.searchNameArray.data());
  }
}
BENCHMARK(BM_SearchKeystrokeNoMatch)->Unit(benchmark::kMillisecond);

void BM_SearchCatalogueOpen(benchmark::State& state) {
  pickers::NameFolder folder("fr");
  for (auto _ : state) {
    auto catalogue = pickers::PlaceCatalogue::load(cities().path, places::kCityAll, folder);
    benchmark::DoNotOptimize(catalogue->entries().data());
  }
}
BENCHMARK(BM_SearchCatalogueOpen)->Unit(benchmark::kMillisecond);

// The same keystrokes over the built city catalogue, when the resource search path holds one.
void BM_SearchKeystrokeBuiltCities(benchmark::State& state) {
  auto path = platform::Resources::find("cityCoord_all.txt");
  if (!path) {
    state.SkipWithError("no cityCoord_all.txt on the resource search path");
    return;
  }
  static const char* const kTyped[] = {"g", "gr", "gru", "gruy", "gruye", "gruyer", "gruyere", "gruyeres"};
  pickers::NameFolder folder("fr");
  auto catalogue = pickers::PlaceCatalogue::load(path->string(), places::kCityAll, folder);
  const size_t names = catalogue->entries().size();
  pickers::PlaceSearch search(std::move(*catalogue), std::move(folder), 46.8f, 8.2f);
  size_t typed = 0;
  for (auto _ : state) {
    search.doSearch(kTyped[typed++ % std::size(kTyped)]);
    benchmark::DoNotOptimize(search.searchNameArray.data());
  }
  state.counters["names"] = static_cast<double>(names);
}
BENCHMARK(BM_SearchKeystrokeBuiltCities)->Unit(benchmark::kMillisecond);

}  // namespace
