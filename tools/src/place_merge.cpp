#include "place_merge.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace pd {

namespace {

constexpr double kEarthRadius = 6371000.0;
constexpr double kRadians = std::numbers::pi / 180.0;

}  // namespace

double groundDistance(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kRadians, p2 = lat2 * kRadians;
  const double dp = p2 - p1, dl = (lon2 - lon1) * kRadians;
  const double a =
      std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

int mergeSamePoint(std::vector<Place>& places, double radiusMetres) {
  // Kept places in cells of about the radius, so that each entry is compared with its few
  // neighbours only.
  const double cellLat = radiusMetres / (kEarthRadius * kRadians);
  std::map<std::pair<long long, long long>, std::vector<size_t>> cells;
  auto cellOf = [&](const Place& p) {
    const double cellLon = cellLat / std::max(0.01, std::cos(p.lat * kRadians));
    return std::pair<long long, long long>{static_cast<long long>(std::floor(p.lat / cellLat)),
                                           static_cast<long long>(std::floor(p.lon / cellLon))};
  };
  std::vector<Place> kept;
  kept.reserve(places.size());
  int merged = 0;
  for (auto& place : places) {
    const auto [row, column] = cellOf(place);
    Place* into = nullptr;
    size_t intoIndex = places.size();
    for (long long r = row - 1; r <= row + 1; ++r)
      for (long long c = column - 1; c <= column + 1; ++c) {
        auto it = cells.find({r, c});
        if (it == cells.end()) continue;
        for (size_t k : it->second) {
          const Place& other = kept[k];
          if (k < intoIndex && groundDistance(place.lat, place.lon, other.lat, other.lon) <= radiusMetres) {
            into = &kept[k];
            intoIndex = k;
          }
        }
      }
    if (!into) {
      cells[{row, column}].push_back(kept.size());
      kept.push_back(std::move(place));
      continue;
    }
    ++merged;
    into->sizeClass = std::min(into->sizeClass, place.sizeClass);
    auto known = [&](const std::string& name) {
      return name == into->name ||
             std::find(into->alternates.begin(), into->alternates.end(), name) != into->alternates.end();
    };
    if (!known(place.name)) into->alternates.push_back(std::move(place.name));
    for (std::string& name : place.alternates)
      if (!known(name)) into->alternates.push_back(std::move(name));
    for (std::string& name : place.languageNames) into->languageNames.push_back(std::move(name));
  }
  places = std::move(kept);
  return merged;
}

}  // namespace pd
