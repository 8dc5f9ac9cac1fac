// `panorama --list`: loads the height field around a position and prints the neighbour arrays of
// one place kind after a rebuild with sorting and visibility: name, catalogue index, distance,
// azimuth, elevation angle above the horizon and visibility, nearest first (sky kinds: lowest
// first).
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "app/PlacesAround.h"
#include "places/NeighborSelection.h"
#include "places/PlaceKinds.h"
#include "platform/Log.h"
#include "platform/Math.h"

namespace {

bool g_list = false;
bool g_visibleOnly = false;
bool g_csv = false;

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

int runList(const app::CommonOptions& options) {
  if (auto status = app::validatePosition(options)) return *status;
  const std::string kindName = options.kind.empty() ? "peak" : options.kind;
  const int kind = places::placeKindFromName(kindName.c_str());
  if (kind < 0 || kind == places::kDynamic) {
    std::fprintf(stderr,
                 "error: unknown place kind '%s' (peak, city, city-all, pass, glacier, lake, building, user, star, "
                 "constellation)\n",
                 kindName.c_str());
    return app::kExitUsage;
  }
  app::TerrainAround terrain;
  if (auto status = app::loadTerrainAround(options, options.json || g_csv, terrain)) return *status;
  app::PlacesAround around(terrain);
  places::NeighborSelection& selection = around.selection;
  selection.changeTargetMode(kind, around.context);
  selection.findNeighborsArrays(false, true, true);
  if (around.fileError) return app::kExitFailure;

  nlohmann::ordered_json json = nlohmann::ordered_json::array();
  if (g_csv)
    std::printf("name,index,distance_m,azimuth_deg,elevation_deg,visibility\n");
  else if (!options.json)
    std::printf("%-32s %6s %10s %8s %8s %6s\n", "name", "index", "dist (m)", "azim", "elev", "vis");
  for (int i = 0; i < selection.arrayLength; ++i) {
    const float visibility = selection.neighbor_visibilityArray[i];
    if (g_visibleOnly && visibility <= 0) continue;
    const std::string& name = selection.neighbor_nameArray[i];
    const int index = selection.neighbor_indexArray[i];
    const double distance = selection.neighbor_distanceArray[i];
    const double azimuth = selection.neighbor_horizAngleArray[i] * math::kDegreesPerRadian;
    const double elevation = (selection.neighbor_vertAngleArray[i] - math::kPi / 2) * math::kDegreesPerRadian;
    if (options.json) {
      json.push_back({{"name", name},
                      {"index", index},
                      {"distance_m", std::round(distance * 10) / 10},
                      {"azimuth_deg", std::round(azimuth * 1000) / 1000},
                      {"elevation_deg", std::round(elevation * 1000) / 1000},
                      {"visibility", std::round(static_cast<double>(visibility) * 1000) / 1000}});
    } else if (g_csv) {
      std::printf("%s,%d,%.1f,%.3f,%.3f,%.3f\n", csvField(name).c_str(), index, distance, azimuth, elevation,
                  visibility);
    } else {
      std::printf("%-32s %6d %10.0f %8.2f %8.2f %6.2f\n", name.c_str(), index, distance, azimuth, elevation,
                  visibility);
    }
  }
  if (options.json) std::printf("%s\n", json.dump(2).c_str());
  return app::kExitOk;
}

app::Registrar registrar{app::Command{
    "list",
    [](CLI::App& cli) {
      auto* flag = cli.add_flag("--list", g_list,
                                "Print the places of one kind around the position with distance, azimuth, elevation "
                                "angle and visibility, nearest first");
      cli.add_flag("--visible-only", g_visibleOnly, "With --list: only the places that can be seen");
      cli.add_flag("--csv", g_csv, "With --list: comma-separated output");
      return flag;
    },
    runList, 20}};

}  // namespace
