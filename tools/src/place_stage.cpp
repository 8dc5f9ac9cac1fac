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

// The samples of `box` (inside the field), row by row.
Field cropField(const Field& f, const PixelBox& box) {
  Field out(box.x1 - box.x0, box.y1 - box.y0);
  for (int y = box.y0; y < box.y1; ++y)
    std::copy_n(f.v.begin() + static_cast<std::ptrdiff_t>(y) * f.w + box.x0, out.w,
                out.v.begin() + static_cast<std::ptrdiff_t>(y - box.y0) * out.w);
  return out;
}
std::vector<std::uint8_t> cropFlags(const std::vector<std::uint8_t>& flags, int width, const PixelBox& box) {
  if (flags.empty()) return {};
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<size_t>(box.x1 - box.x0) * (box.y1 - box.y0));
  for (int y = box.y0; y < box.y1; ++y) {
    auto row = flags.begin() + static_cast<std::ptrdiff_t>(y) * width;
    out.insert(out.end(), row + box.x0, row + box.x1);
  }
  return out;
}

std::string measurePeaks(std::vector<Place>& peaks, const Field& heights, const std::vector<std::uint8_t>& measured,
                         const PixelBox& window) {
  const auto start = std::chrono::steady_clock::now();
  const PixelBox crop = window.grown(kProminenceMargin, heights.w, heights.h);
  const bool whole = crop.x0 == 0 && crop.y0 == 0 && crop.x1 == heights.w && crop.y1 == heights.h;
  std::vector<Summit> summits;
  std::vector<size_t> measuredPeaks;
  summits.reserve(peaks.size());
  for (size_t i = 0; i < peaks.size(); ++i) {
    const Place& p = peaks[i];
    auto cell = summitCell(heights, gridX(p.lon), gridY(p.lat));
    // Every summit of the crop is higher ground for the others; only those of the window are kept.
    if (!crop.contains(cell.first, cell.second)) continue;
    cell = {cell.first - crop.x0, cell.second - crop.y0};
    summits.push_back({cell, p.elevation > -1e8 ? p.elevation : std::nan("")});
    measuredPeaks.push_back(whole || window.contains(cell.first + crop.x0, cell.second + crop.y0) ? i : peaks.size());
  }
  const std::vector<double> prominence =
      whole ? prominenceOfSummits(heights, measured, summits)
            : prominenceOfSummits(cropField(heights, crop), cropFlags(measured, heights.w, crop), summits);
  std::vector<double> kept;
  for (size_t i = 0; i < measuredPeaks.size(); ++i)
    if (measuredPeaks[i] < peaks.size()) {
      peaks[measuredPeaks[i]].prominence = prominence[i];
      kept.push_back(prominence[i]);
    }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::vector<double> sorted = kept;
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

std::string mergeAndMeasurePlaces(PlaceSets& sets, const Field& heights, const std::vector<std::uint8_t>& measured,
                                  PixelBox window) {
  std::string report = "entries merged at one point:";
  for (auto& [kind, places] : sets.byKind) {
    const int merged = mergeSamePoint(places);
    report += " " + catalogueFile(kind) + "=" + std::to_string(merged);
  }
  report += "\n";
  auto peaks = sets.byKind.find(PlaceKind::Peak);
  if (peaks != sets.byKind.end() && !heights.v.empty())
    report += measurePeaks(peaks->second, heights, measured, window);
  return report;
}

}  // namespace pd
