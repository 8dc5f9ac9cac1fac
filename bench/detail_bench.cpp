// The detail view's graphs: drawing the 100-value profile and the 12-month year graph with Cairo
// at the window's graph size, as a menu entry does once per tap.
#include <benchmark/benchmark.h>

#include <cmath>

#include "info/LineGraph.h"

namespace {

info::LineGraph profileGraph() {
  info::LineGraph g;
  g.width = 900;
  g.height = 480;
  g.stepX = 10;
  g.unitX = g.unitY = "m";
  for (int i = 0; i < 100; ++i) {
    g.valuesX.push_back(static_cast<float>(i) * 12434.0f / 99);
    g.valuesY.push_back(2500.0f + 800.0f * std::sin(static_cast<float>(i) / 12.0f) + 8.0f * static_cast<float>(i));
  }
  return g;
}

void BM_DrawProfileGraph(benchmark::State& state) {
  const auto g = profileGraph();
  for (auto _ : state) benchmark::DoNotOptimize(info::drawMoreInfoGraph(g));
}
BENCHMARK(BM_DrawProfileGraph)->Unit(benchmark::kMillisecond);

void BM_DrawYearGraph(benchmark::State& state) {
  info::LineGraph g;
  g.width = 900;
  g.height = 480;
  g.stepX = -1;
  g.unitY = "h";
  g.formatY = " %.1f %s";
  g.drawMean = true;
  for (int m = 0; m < 12; ++m) {
    g.legendsX.push_back("January");
    g.valuesX.push_back(static_cast<float>(m + 1));
    g.valuesY.push_back(12.0f + 4.0f * std::sin(static_cast<float>(m) / 2.0f));
  }
  for (auto _ : state) benchmark::DoNotOptimize(info::drawMoreInfoGraph(g));
}
BENCHMARK(BM_DrawYearGraph)->Unit(benchmark::kMillisecond);

}  // namespace
