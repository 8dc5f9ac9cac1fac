// The relief's shadows computed again for a new time: the grid the renderer keeps (±30 km in
// cells of 100 m) over 7 × 7 tiles of alpine relief (1505 × 1505 vertices 37.7 m apart, ranges
// of 2 km over valleys), for the sun low in the west (long shadows, the marches run far), at
// mid-height and high in the south.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "terrain/ReliefShadow.h"

namespace {

float alpine(float x, float z) {
  return 1500 + 900 * std::sin(x / 2300) * std::cos(z / 1900) + 400 * std::sin((x + z) / 700) +
         250 * std::cos(x / 3100 - z / 4100) * std::sin(z / 1300) + 60 * std::sin(x / 97) * std::cos(z / 83);
}

const terrain::ReliefShadow& alpineField() {
  static const terrain::ReliefShadow field = [] {
    terrain::ReliefShadow f(30000, 100);
    const int n = 1505;
    const float step = 37.73f, origin = -step * (n - 1) / 2;
    std::vector<float> row(static_cast<size_t>(n) * 3);
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        const float x = origin + c * step, z = origin + r * step;
        row[c * 3] = x;
        row[c * 3 + 1] = alpine(x, z);
        row[c * 3 + 2] = z;
      }
      f.addVertices(row.data(), n, 3);
    }
    return f;
  }();
  return field;
}

void BM_ReliefShadowForANewTime(benchmark::State& state) {
  terrain::ReliefShadow field = alpineField();
  const double degree = 3.14159265358979323846 / 180;
  const double elevation = state.range(0) * degree, azimuth = state.range(1) * degree;
  const float sun[3] = {static_cast<float>(std::sin(azimuth) * std::cos(elevation)),
                        static_cast<float>(std::sin(elevation)),
                        static_cast<float>(-std::cos(azimuth) * std::cos(elevation))};
  field.compute(sun, 2);  // the heights' pyramid, built once for the blocks
  for (auto _ : state) {
    field.compute(sun, 2);
    benchmark::DoNotOptimize(field.litShare().data());
  }
}
BENCHMARK(BM_ReliefShadowForANewTime)
    ->Args({4, 290})
    ->Args({20, 250})
    ->Args({60, 180})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
