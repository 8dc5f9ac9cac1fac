// `panorama --graph profile|year`: the detail view's graphs as PNG files. `profile`: the terrain
// heights on the straight line from the position to a point (--to LAT,LON, or the terrain met in
// the direction --yaw/--pitch). `year`: the monthly hours of direct sun at the position over the
// relief, with the export text of the detail view.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "astro/Illumination.h"
#include "info/DetailGraphs.h"
#include "info/LineGraph.h"
#include "info/PointInformation.h"
#include "places/NeighborSelection.h"
#include "places/PlaceKinds.h"
#include "platform/Localization.h"
#include "platform/Math.h"
#include "settings/Manager.h"
#include "terrain/Distance.h"
#include "terrain/TerrainQueries.h"
#include "terrain/TileGrid.h"

namespace {

std::string g_graph;
std::string g_to;
std::string g_out;
int g_width = 900, g_height = 500;
CLI::Option* g_yawOption = nullptr;
CLI::Option* g_pitchOption = nullptr;
std::optional<double> g_yaw, g_pitch;

int usage(const std::string& message) {
  std::fprintf(stderr, "error: %s\n", message.c_str());
  return app::kExitUsage;
}

// "LAT,LON" in degrees.
std::optional<std::pair<double, double>> parseLatLon(const std::string& text) {
  std::istringstream in(text);
  double lat = 0, lon = 0;
  char comma = 0;
  if (!(in >> lat >> comma >> lon) || comma != ',') return std::nullopt;
  in >> std::ws;
  if (!in.eof()) return std::nullopt;
  return std::pair{lat, lon};
}

// The text the loading screen gives the nearest city ("12.3 km from Thun"), "" without one.
std::string nearestCityText(terrain::HeightMap& map, float latitude, float longitude) {
  auto& manager = settings::Manager::sharedInstance();
  places::NeighborSelection selection(map);
  auto& view = selection.view;
  view.my_latitude = latitude;
  view.my_longitude = longitude;
  view.my_altitude = map.myAltitude();
  view.distXPixel = terrain::gridMetresPerPixelX();
  view.distYPixel = terrain::gridMetresPerPixelY();
  view.visibilityDistance = manager.visibilityDistance;
  view.neighboors = map.neighboors;
  places::TargetModeContext context;
  context.targetNumber = manager.targetNumber;
  context.catalogue = [](int kind) { return settings::Manager::sharedInstance().coordinatePath(kind); };
  selection.changeTargetMode(places::kCity, context);
  selection.findNeighborsArrays(true, true, false);
  if (selection.arrayLength <= 0) return "";
  return platform::format(platform::tr("near city").c_str(), selection.neighbor_distanceArray[0] / 1000.0,
                          selection.neighbor_nameArray[0].c_str());
}

int writeGraph(const info::LineGraph& graph) {
  if (auto error = info::writeGraphPng(info::drawMoreInfoGraph(graph), g_out)) return usage(*error);
  return app::kExitOk;
}

int runProfile(const app::CommonOptions& options, app::TerrainAround& terrain) {
  terrain::HeightMap& map = *terrain.map;
  terrain::TerrainQueries queries(map);
  const float mx = terrain::gridMetresPerPixelX(), my = terrain::gridMetresPerPixelY();
  float latitude = 0, longitude = 0, distance = 0;
  if (!g_to.empty()) {
    const auto to = parseLatLon(g_to);
    latitude = static_cast<float>(to->first);
    longitude = static_cast<float>(to->second);
    const float* offset = map.returnPixelValue(latitude, longitude, mx, my);
    distance = std::hypot(offset[0], offset[1]);
    if (distance < 0.5f * std::min(mx, my)) return usage("--to is the observer's own position: no profile to draw");
  } else {
    const double yaw =
        std::fmod(std::fmod(*app::optionNumber(g_yawOption), 360.0) + 360.0, 360.0) * math::kRadiansPerDegree;
    const double roll = (app::optionNumber(g_pitchOption).value_or(0.0) + 90.0) * math::kRadiansPerDegree;
    info::PointInformation point(queries, mx, my);
    point.computeCenterScreenInformation(static_cast<float>(yaw), static_cast<float>(roll));
    distance = point.findDistanceClicked();
    if (distance == -1) return usage("no terrain in the direction --yaw/--pitch: no point to draw a profile to");
    const auto latLong = point.findLatLongClicked();
    latitude = latLong[0];
    longitude = latLong[1];
    if (distance < 0.5f * std::min(mx, my))
      return usage("the terrain in that direction is at the observer's feet: no profile to draw");
  }
  const auto profile = info::elevationProfile(queries, latitude, longitude, distance, mx, my);
  const float targetAltitude = map.returnElevation(latitude, longitude);

  const info::LineGraph graph = info::profileGraph(profile, g_width, g_height);
  if (int status = writeGraph(graph)) return status;

  if (options.json) {
    nlohmann::ordered_json out;
    nlohmann::ordered_json samples = nlohmann::ordered_json::array();
    for (size_t i = 0; i < profile.altitudes.size(); ++i)
      samples.push_back(
          nlohmann::ordered_json{{"distance_m", profile.distances[i]}, {"altitude_m", profile.altitudes[i]}});
    out["samples"] = samples;
    out["distance_m"] = distance;
    out["target"] = {{"lat", latitude}, {"lon", longitude}, {"altitude_m", targetAltitude}};
    out["out"] = g_out;
    std::printf("%s\n", out.dump(2).c_str());
    return app::kExitOk;
  }
  const auto top = std::max_element(profile.altitudes.begin(), profile.altitudes.end());
  std::printf("profile to %.5f N, %.5f E (%.0f m), %.1f km: highest %.0f m at %.1f km\n", latitude, longitude,
              targetAltitude, distance / 1000.0, *top,
              profile.distances[static_cast<size_t>(top - profile.altitudes.begin())] / 1000.0);
  std::printf("written %s\n", g_out.c_str());
  return app::kExitOk;
}

int runYear(const app::CommonOptions& options, app::TerrainAround& terrain) {
  terrain::HeightMap& map = *terrain.map;
  astro::Illumination illumination(map);
  const auto sun = info::yearSunFromCurve(illumination.findSunIlluminationAllYear(
      settings::Manager::sharedInstance().myYear, terrain.latitude, terrain.longitude));
  // The position given is the panorama's opening position: the heading names the nearest city.
  const std::string city = nearestCityText(map, terrain.latitude, terrain.longitude);
  const std::string text = info::yearSunExportText(sun, terrain.latitude, terrain.longitude, true, city);

  const info::LineGraph graph = info::yearSunGraph(sun, g_width, g_height);
  if (int status = writeGraph(graph)) return status;

  if (options.json) {
    nlohmann::ordered_json out;
    nlohmann::ordered_json months = nlohmann::ordered_json::array();
    for (size_t m = 0; m < 12; ++m)
      months.push_back(nlohmann::ordered_json{{"month", m + 1}, {"sun_hours", sun.months[m]}});
    out["months"] = months;
    out["average_hours"] = sun.average;
    out["export"] = text;
    out["out"] = g_out;
    std::printf("%s\n", out.dump(2).c_str());
    return app::kExitOk;
  }
  std::printf("%s\n", text.c_str());
  std::printf("written %s\n", g_out.c_str());
  return app::kExitOk;
}

int runGraph(const app::CommonOptions& options) {
  if (g_graph != "profile" && g_graph != "year") return usage("--graph takes profile or year");
  if (g_out.empty()) return usage("--graph needs --out FILE.png");
  // Checked before the terrain is loaded; the write itself reports the remaining failures.
  if (auto status = app::checkOutputFile("--out", g_out)) return *status;
  if (g_width < 200 || g_height < 150 || g_width > 8000 || g_height > 8000)
    return usage("--graph-width and --graph-height must lie between 200 x 150 and 8000 x 8000");
  if (g_graph == "profile") {
    const bool hasTo = !g_to.empty(), hasYaw = app::optionNumber(g_yawOption).has_value();
    if (hasTo == hasYaw) return usage("--graph profile needs either --to LAT,LON or --yaw DEG (and --pitch DEG)");
    if (hasTo) {
      const auto to = parseLatLon(g_to);
      if (!to) return usage("--to takes LAT,LON in degrees, for example --to 46.3816,9.9077");
      if (!terrain::isInsideCoveredArea(to->first, to->second))
        return usage("--to " + g_to + " is outside the covered area (" + terrain::kCoveredAreaText + ")");
    }
    if (auto status = app::checkViewAngles(app::optionNumber(g_yawOption), app::optionNumber(g_pitchOption)))
      return *status;
  }
  app::TerrainAround terrain;
  if (auto status = app::loadTerrainAround(options, options.json, terrain)) return *status;
  return g_graph == "profile" ? runProfile(options, terrain) : runYear(options, terrain);
}

app::Registrar registrar{app::Command{
    "graph",
    [](CLI::App& cli) {
      auto* option = cli.add_option("--graph", g_graph,
                                    "Draw a graph of the detail view into --out FILE.png: 'profile' (terrain from the "
                                    "position to --to LAT,LON or to the terrain met along --yaw/--pitch) or 'year' "
                                    "(hours of direct sun per day at the position, month by month)");
      cli.add_option("--to", g_to, "With --graph profile: the end point, LAT,LON in degrees");
      cli.add_option("--out", g_out, "With --graph: the PNG file to write");
      cli.add_option("--graph-width", g_width, "With --graph: image width in pixels (default 900)");
      cli.add_option("--graph-height", g_height, "With --graph: image height in pixels (default 500)");
      g_yawOption = cli.get_option_no_throw("--yaw");
      if (!g_yawOption) g_yawOption = cli.add_option("--yaw", g_yaw, "View azimuth in degrees clockwise from north");
      g_pitchOption = cli.get_option_no_throw("--pitch");
      if (!g_pitchOption)
        g_pitchOption = cli.add_option("--pitch", g_pitch, "View elevation in degrees above the horizon");
      return option;
    },
    runGraph, 31}};

}  // namespace
