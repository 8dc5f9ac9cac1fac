#pragma once
// The values of the detail view's two graphs: the elevation profile from the observer to the point
// and the year curve of direct sun at the point, with the export text of the latter. UI-free.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "info/LineGraph.h"
#include "terrain/TerrainQueries.h"

namespace info {

inline constexpr int kProfileSamples = 100;

struct ElevationProfile {
  std::vector<float> distances;  // x of sample i: i · distance / 99, metres
  std::vector<float> altitudes;  // terrain height, metres; 0 outside the height field
  float distance = 0;            // metres to the point
  float east = 0, north = 0;     // the point's offset from the observer, metres
};

// 100 terrain heights on the straight line from the observer to (latitude, longitude), at 1/100 …
// 100/100 of the way; `distance` labels the x axis (the measured distance to the point).
ElevationProfile elevationProfile(terrain::TerrainQueries& queries, float latitude, float longitude, float distance,
                                  float distXPixel, float distYPixel);

// The localisation keys of the months, January first.
const std::array<const char*, 12>& monthKeys();

struct YearSun {
  std::array<float, 12> months{};  // mean hours of direct sun per day
  float average = 0;               // the mean of the twelve
};
// From the twelve monthly values and their mean, as the year curve gives them.
YearSun yearSunFromCurve(const std::vector<float>& curve);

// The export text of the year curve at (latitude, longitude). When the point is the observer's
// opening position the heading names `nearestCity`.
std::string yearSunExportText(const YearSun& sun, float latitude, float longitude, bool atOpeningPosition,
                              const std::string& nearestCity,
                              const std::function<std::string(const std::string&)>& tr = {});

// The two graphs as the detail view draws them into a width × height picture: the profile with a
// label every tenth sample in metres; the year with the months' names and the mean line.
LineGraph profileGraph(const ElevationProfile& profile, int width, int height);
LineGraph yearSunGraph(const YearSun& sun, int width, int height);

}  // namespace info
