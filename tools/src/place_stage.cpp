#include "place_stage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "grid.h"
#include "place_merge.h"
#include "prominence.h"

namespace pd {

namespace {

std::string measurePeaks(std::vector<Place>& peaks, const Field& heights, const std::vector<std::uint8_t>& measured) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<Summit> summits;
  summits.reserve(peaks.size());
  for (const auto& p : peaks)
    summits.push_back(
        {summitCell(heights, gridX(p.lon), gridY(p.lat)), p.elevation > -1e8 ? p.elevation : std::nan("")});
  const std::vector<double> prominence = prominenceOfSummits(heights, measured, summits);
  for (size_t i = 0; i < peaks.size(); ++i) peaks[i].prominence = prominence[i];
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::vector<double> sorted = prominence;
  std::sort(sorted.begin(), sorted.end());
  const auto atLeast = [&](double metres) {
    return static_cast<long>(sorted.end() - std::lower_bound(sorted.begin(), sorted.end(), metres));
  };
  char text[240];
  std::snprintf(
      text, sizeof text,
      "peak prominence: %zu peaks, median %.0f m, %ld of at least 100 m, %ld of at least 1000 m, largest %.0f "
      "m; %.1f s\n",
      sorted.size(), sorted.empty() ? 0.0 : sorted[sorted.size() / 2], atLeast(100), atLeast(1000),
      sorted.empty() ? 0.0 : sorted.back(), seconds);
  return text;
}

}  // namespace

std::string mergeAndMeasurePlaces(PlaceSets& sets, const Field& heights, const std::vector<std::uint8_t>& measured) {
  std::string report = "entries merged at one point:";
  for (auto& [kind, places] : sets.byKind) {
    const int merged = mergeSamePoint(places);
    report += " " + catalogueFile(kind) + "=" + std::to_string(merged);
  }
  report += "\n";
  auto peaks = sets.byKind.find(PlaceKind::Peak);
  if (peaks != sets.byKind.end() && !heights.v.empty()) report += measurePeaks(peaks->second, heights, measured);
  return report;
}

}  // namespace pd
