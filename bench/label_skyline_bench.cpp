// The skyline layout of one frame on one core: 300 candidate summits in a 1600 × 900 frame (a
// skyline across the picture, nearer hills below it, prominences and names as in the Alps),
// laid out from nothing, and while the view turns 0.2° a frame to and fro (the layout keeps the
// last frame's places).
#include <benchmark/benchmark.h>

#include <cmath>

#include "labels/SkylineLayout.h"
#include "tests/labels/SkylineFrames.h"

namespace {

constexpr int kCandidates = 300;

void BM_SkylineLayoutFirstFrame(benchmark::State& state) {
  const auto frame = skylinetest::realisticFrame(3, kCandidates, 1600, 900, 1);
  const auto candidates = frame.candidates();
  size_t labels = 0;
  for (auto _ : state) {
    labels::SkylineLayout layout;
    labels = layout.layout(candidates, frame.metrics()).size();
    benchmark::DoNotOptimize(labels);
  }
  state.counters["candidates"] = static_cast<double>(candidates.size());
  state.counters["labels"] = static_cast<double>(labels);
}
BENCHMARK(BM_SkylineLayoutFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_SkylineLayoutTurning(benchmark::State& state) {
  // Candidates over a wider field, so that 300 stand in the frame at every turn.
  const auto frame = skylinetest::realisticFrame(3, kCandidates * 13 / 10, 1600, 900, 1.3f);
  std::vector<std::vector<labels::SkylineCandidate>> turns;
  for (int k = 0; k < 30; ++k) turns.push_back(frame.candidates(0.2f * static_cast<float>(M_PI) / 180 * (k - 15)));
  labels::SkylineLayout layout;
  size_t labels = 0, frameIndex = 0;
  for (auto _ : state) {
    // 0 … 29 … 0: turning one way and back.
    const size_t k = frameIndex % 58, at = k < 30 ? k : 58 - k;
    labels = layout.layout(turns[at], frame.metrics()).size();
    benchmark::DoNotOptimize(labels);
    ++frameIndex;
  }
  size_t inFrame = 0;
  for (const auto& c : turns[15]) inFrame += c.x >= 0 && c.x <= frame.width;
  state.counters["candidates"] = static_cast<double>(inFrame);
  state.counters["labels"] = static_cast<double>(labels);
}
BENCHMARK(BM_SkylineLayoutTurning)->Unit(benchmark::kMicrosecond);

}  // namespace
