// Which terrain chunks may reach the skyline, once a frame: every chunk of 49 tile-sized blocks
// (64 chunks of about 1 km each) of alpine heights all around the eye, as when the whole
// landscape is drawn, at the picture resolution of a 1280 × 720 view with a 26° vertical field.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "terrain/SkylineChunks.h"

namespace {

void BM_ChunksReachingSkyline(benchmark::State& state) {
  constexpr int kSide = 7 * 8;    // chunks along a side
  constexpr float kChunk = 1015;  // metres
  std::vector<terrain::MeshChunk> chunks;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) {
      terrain::MeshChunk chunk;
      chunk.low[0] = (c - kSide / 2) * kChunk, chunk.high[0] = chunk.low[0] + kChunk;
      chunk.low[2] = (r - kSide / 2) * kChunk, chunk.high[2] = chunk.low[2] + kChunk;
      const float middle = 2200 + 900 * std::sin(c / 2.3f) * std::cos(r / 3.1f);
      chunk.low[1] = middle - 400, chunk.high[1] = middle + 300;
      chunks.push_back(chunk);
    }
  std::vector<const terrain::MeshChunk*> pointers;
  for (const terrain::MeshChunk& chunk : chunks) pointers.push_back(&chunk);
  const float eye[3] = {10, 2400, 10};
  const float pixelsPerRadian = 360 / std::tan(0.226f);
  long reaching = 0;
  for (auto _ : state) {
    const std::vector<char> r = terrain::chunksReachingSkyline(pointers, eye, 1 / pixelsPerRadian, 2 / pixelsPerRadian);
    reaching = 0;
    for (char c : r) reaching += c;
    benchmark::DoNotOptimize(reaching);
  }
  state.counters["chunks"] = static_cast<double>(chunks.size());
  state.counters["reaching"] = static_cast<double>(reaching);
}
BENCHMARK(BM_ChunksReachingSkyline)->Unit(benchmark::kMicrosecond);

}  // namespace
