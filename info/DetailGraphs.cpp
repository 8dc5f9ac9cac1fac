#include "info/DetailGraphs.h"

#include <cmath>

#include "platform/Localization.h"

namespace info {

ElevationProfile elevationProfile(terrain::TerrainQueries& queries, float latitude, float longitude, float distance,
                                  float distXPixel, float distYPixel) {
  ElevationProfile p;
  const float* offset = queries.heightMap().returnPixelValue(latitude, longitude, distXPixel, distYPixel);
  p.east = offset[0];
  p.north = offset[1];
  p.distance = distance;
  p.altitudes.assign(kProfileSamples, 0.0f);  // samples outside the height field stay 0
  // The straight line to the point in the height field's pixels (a pixel's metres change with
  // the latitude).
  const terrain::HeightMap& map = queries.heightMap();
  const auto [x, y] = map.blockCoordinates(latitude, longitude);
  const float n = static_cast<float>(kProfileSamples);
  queries.computeElevationArray((x - map.myXCoord) / n, (y - map.myYCoord) / n, kProfileSamples, p.altitudes.data());
  p.distances.resize(kProfileSamples);
  for (int i = 0; i < kProfileSamples; ++i)
    p.distances[static_cast<size_t>(i)] = static_cast<float>(i) * distance / static_cast<float>(kProfileSamples - 1);
  return p;
}

const std::array<const char*, 12>& monthKeys() {
  static const std::array<const char*, 12> keys = {"january",   "february", "march",    "april",
                                                   "may",       "june",     "july",     "august",
                                                   "september", "october",  "november", "december"};
  return keys;
}

YearSun yearSunFromCurve(const std::vector<float>& curve) {
  YearSun sun;
  for (size_t m = 0; m < 12 && m < curve.size(); ++m) sun.months[m] = curve[m];
  if (curve.size() > 12) sun.average = curve[12];
  return sun;
}

std::string yearSunExportText(const YearSun& sun, float latitude, float longitude, bool atOpeningPosition,
                              const std::string& nearestCity,
                              const std::function<std::string(const std::string&)>& translate) {
  using platform::format;
  const auto tr = [&](const char* key) { return translate ? translate(key) : platform::tr(key); };
  const std::string title = tr("year sun day"), relief = tr("computed with relief");
  std::string text = atOpeningPosition
                         ? format("%s (%s)\n\n%s (%.3f - %.3f)\n\n", title.c_str(), relief.c_str(), nearestCity.c_str(),
                                  static_cast<double>(latitude), static_cast<double>(longitude))
                         : format("%s (%s)\n\n%.3f - %.3f\n\n", title.c_str(), relief.c_str(),
                                  static_cast<double>(latitude), static_cast<double>(longitude));
  for (size_t m = 0; m < 12; ++m)
    text += format("%s: %.1f\n", tr(monthKeys()[m]).c_str(), static_cast<double>(sun.months[m]));
  text += format("\n%s: %.1f", tr("average").c_str(), static_cast<double>(sun.average));
  return text;
}

LineGraph profileGraph(const ElevationProfile& profile, int width, int height) {
  LineGraph graph;
  graph.width = width;
  graph.height = height;
  graph.stepX = 10;
  graph.unitX = "m";
  graph.valuesX = profile.distances;
  graph.unitY = "m";
  graph.formatY = " %.0f %s";
  graph.valuesY = profile.altitudes;
  return graph;
}

LineGraph yearSunGraph(const YearSun& sun, int width, int height) {
  LineGraph graph;
  graph.width = width;
  graph.height = height;
  graph.stepX = -1;
  for (size_t m = 0; m < sun.months.size(); ++m) {
    graph.legendsX.push_back(platform::tr(monthKeys()[m]));
    graph.valuesX.push_back(static_cast<float>(m + 1));
  }
  graph.unitY = "h";
  graph.formatY = " %.1f %s";
  graph.valuesY.assign(sun.months.begin(), sun.months.end());
  graph.drawMean = true;
  return graph;
}

}  // namespace info
