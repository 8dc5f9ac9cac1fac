// Client side of the online service on the main thread: building one request body with its
// checksum, and converting a downloaded user place catalogue to Mac OS Roman before writing it.
#include <benchmark/benchmark.h>

#include <string>

#include "net/Checksum.h"
#include "net/FormEncoding.h"
#include "platform/MacRoman.h"

namespace {

void BM_PlaceRequestBody(benchmark::State& state) {
  const std::string user = "0F8FAD5B-D9CB-469F-A165-70867728950E";
  const std::string feed = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
  for (auto _ : state) {
    std::string body = net::formBody({{"action", "ADD"},
                                      {"feed_id", feed},
                                      {"name", "Hütte & Aussicht = schön"},
                                      {"description", "am Weg zum Pass, 2 h ab Bahnhof"},
                                      {"lat", "46.000000"},
                                      {"lon", "7.500000"},
                                      {"alt", "1200"},
                                      {"pos", "148"},
                                      {"user", user},
                                      {"checksum", net::buildChecksum(feed, user, "k3Pq9", "Zr7w")}});
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_PlaceRequestBody);

// A catalogue of N places as the service sends it (UTF-8, accented names).
void BM_CatalogueToMacRoman(benchmark::State& state) {
  std::string catalogue;
  for (int i = 0; i < state.range(0); ++i)
    catalogue += "Z\xC3\xBCrichsee Ufer " + std::to_string(i) + "\t47.300000\t8.600000\t406\t950\tcaf\xC3\xA9 am See\n";
  for (auto _ : state) {
    std::string out = platform::utf8ToMacRomanLossy(catalogue);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(catalogue.size()));
}
BENCHMARK(BM_CatalogueToMacRoman)->Arg(100)->Arg(10000);

}  // namespace
