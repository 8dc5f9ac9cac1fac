// Search by name over a generated city catalogue of 14000 names with accents: one keystroke
// (the result lists recomputed for the text typed so far) and the opening of the search screen
// (reading and folding the catalogue once).
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>

#include "pickers/PhotoLibrary.h"
#include "pickers/PhotoThumbnail.h"
#include "pickers/PlaceSearch.h"
#include "places/PlaceKinds.h"
#include "platform/MacRoman.h"
#include "platform/Paths.h"
#include "tests/support/PhotoFixture.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr int kCityCount = 14000;

// Names built from syllables, a third of them with an accented letter, written as the data set
// writes its catalogues.
struct GeneratedCities {
  testsupport::TempDir dir;
  std::string path;
  GeneratedCities() {
    static const char* const kSyllables[] = {"la", "ber", "gru", "yè",  "zer",   "mat", "sion", "châ", "teau", "mü",
                                             "ri", "ch",  "ne",  "vey", "saint", "ö",   "bach", "ens", "dorf", "gen"};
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

// The photo picker's worker over a folder of 1000 geotagged photos: reading every photo's EXIF
// block and sorting them newest first (the list the window shows before any thumbnail).
void BM_PhotoFolderListing(benchmark::State& state) {
  static testsupport::TempDir dir;
  static bool written = false;
  if (!written) {
    for (int i = 0; i < 1000; ++i) {
      char date[32];
      std::snprintf(date, sizeof date, "2026:%02d:%02d 12:%02d:00", 1 + i % 12, 1 + i % 28, i % 60);
      testsupport::writeTaggedPhoto(dir.path() / ("p" + std::to_string(i) + ".jpg"),
                                    {46.0 + (i % 100) * 0.01, 7.0 + (i / 100) * 0.1, date});
    }
    written = true;
  }
  for (auto _ : state) {
    std::string error;
    auto photos = pickers::listPhotos(dir.path(), error);
    if (!photos || photos->size() != 1000) state.SkipWithError("the folder was not listed whole");
    benchmark::DoNotOptimize(photos);
  }
  state.counters["photos"] = 1000;
}
BENCHMARK(BM_PhotoFolderListing)->Unit(benchmark::kMillisecond);

// One thumbnail of a 12-megapixel camera photo (4000 x 3000): argument 0 decodes the whole
// picture, 1 decodes at the reduction the thumbnail needs, 2 reads the thumbnail the camera stored
// in the EXIF block.
void BM_PhotoThumbnail(benchmark::State& state) {
  static testsupport::TempDir dir;
  static const auto path = [] {
    auto p = dir.path() / "camera.jpg";
    std::vector<uint8_t> pixels(4000u * 3000u * 3);
    std::mt19937 random(3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
      const size_t x = (i / 3) % 4000, y = (i / 3) / 4000;
      pixels[i] = static_cast<uint8_t>(x / 16 + random() % 24);
      pixels[i + 1] = static_cast<uint8_t>(y / 12 + random() % 24);
      pixels[i + 2] = static_cast<uint8_t>((x + y) / 28);
    }
    platform::writeJpeg(p, pixels.data(), 4000, 3000, 3);
    return p;
  }();
  // The same photo as a camera writes it: a 160 x 120 thumbnail in its EXIF block.
  static const auto cameraPath = [] {
    auto readAll = [](const std::filesystem::path& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto small = platform::decodeImageFileForSide(path, 160);
    auto thumbnail = pickers::thumbnailOf(*small, 160);
    platform::writeJpeg(dir.path() / "small.jpg", thumbnail.pixels.data(), thumbnail.width, thumbnail.height, 4);
    testsupport::PhotoTags tags{46.5, 7.9, "2026:07:01 10:00:00"};
    tags.pictureJpeg = readAll(path);
    tags.thumbnailJpeg = readAll(dir.path() / "small.jpg");
    auto p = dir.path() / "camera-exif.jpg";
    testsupport::writeTaggedPhoto(p, tags);
    return p;
  }();
  const int way = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto thumbnail = way == 2   ? pickers::makeThumbnail(cameraPath, 120)
                     : way == 1 ? pickers::makeThumbnail(path, 120)
                                : [&]() -> std::optional<platform::Image> {
      auto whole = platform::decodeImageFile(path);
      if (!whole) return std::nullopt;
      return pickers::thumbnailOf(*whole, 120);
    }();
    if (!thumbnail) state.SkipWithError("no thumbnail");
    benchmark::DoNotOptimize(thumbnail);
  }
}
BENCHMARK(BM_PhotoThumbnail)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
