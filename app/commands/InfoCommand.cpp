// `panorama --info --yaw DEG --pitch DEG`: what lies in a viewing direction from the position:
// distance and position of the first terrain hit, its altitude, ascent, descent and slope on the
// way, walking time, temperature difference and the information rows of the detail view.
// `--my-position` gives the rows of the ground under the observer instead.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "astro/DayLight.h"
#include "astro/Illumination.h"
#include "astro/MoonPhase.h"
#include "info/PointInformation.h"
#include "settings/Manager.h"
#include "terrain/Distance.h"
#include "terrain/HeightMap.h"
#include "terrain/TerrainQueries.h"
#include "terrain/TileGrid.h"

namespace {

bool g_info = false;
bool g_myPosition = false;
// --yaw and --pitch are shared with --snapshot when it exists.
CLI::Option* g_yawOption = nullptr;
CLI::Option* g_pitchOption = nullptr;
std::optional<double> g_yaw, g_pitch;

constexpr double kRadians = M_PI / 180.0;

int runInfo(const app::CommonOptions& options) {
  const auto yawDegrees = app::optionNumber(g_yawOption);
  const double pitchDegrees = app::optionNumber(g_pitchOption).value_or(0.0);
  if (!g_myPosition && !yawDegrees) {
    std::fprintf(stderr, "error: --info needs the viewing direction: --yaw DEG (and --pitch DEG, default 0)\n");
    return app::kExitUsage;
  }
  if (auto status = app::checkViewAngles(yawDegrees, pitchDegrees)) return *status;
  app::TerrainAround terrain;
  if (auto status = app::loadTerrainAround(options, options.json, terrain)) return *status;
  auto& manager = settings::Manager::sharedInstance();
  terrain::HeightMap& map = *terrain.map;
  terrain::TerrainQueries queries(map);
  info::PointInformation point(queries, map.metresPerPixelX(), map.metresPerPixelY());

  // The view direction: azimuth clockwise from north, angle from straight down. "My position"
  // looks almost straight down at the ground under the observer.
  float yaw = 0.005f, roll = 0.005f;
  if (!g_myPosition) {
    yaw = static_cast<float>(std::fmod(std::fmod(*yawDegrees, 360.0) + 360.0, 360.0) * kRadians);
    roll = static_cast<float>((pitchDegrees + 90.0) * kRadians);
  }
  point.computeCenterScreenInformation(yaw, roll);
  point.distanceToTarget = point.findDistanceClicked();
  const bool hit = point.distanceToTarget != -1;

  astro::Illumination illumination(map);
  info::MoreInfoInput in;
  in.targetMode = 2;
  in.myPositionMode = g_myPosition;
  in.visibilityDistance = manager.visibilityDistance;
  in.openingAltitude = map.myAltitude();
  in.detail_azimut = static_cast<float>(yaw / kRadians);
  float latitude = terrain.latitude, longitude = terrain.longitude, altitude = 0;
  std::array<float, 3> deniv{0, 0, 0};
  if (hit) {
    const auto latLong = point.findLatLongClicked();
    latitude = latLong[0];
    longitude = latLong[1];
    altitude = map.returnElevation(latitude, longitude);
    deniv = point.findDenivPosNegAndSlopeClicked();
    in.detail_latitude = latitude;
    in.detail_longitude = longitude;
    in.detail_altitude = altitude;
    in.computeIlluminationDay = [&](float lat, float lon, info::SkyFacts& facts) {
      const auto day = astro::dayLightFigures(illumination.findSunIlluminationAllDay(lat, lon));
      facts.sunUpTime = day.sunUpTime;
      facts.sunDownTime = day.sunDownTime;
      facts.sunTotalTime = day.sunTotalTime;
    };
    const auto sun = illumination.getSunLight(static_cast<float>(manager.myHour), static_cast<float>(manager.myMinute),
                                              terrain.latitude, terrain.longitude);
    const auto moon =
        illumination.getMoonPositionSizeAndPhase(manager.myHour, manager.myMinute, terrain.latitude, terrain.longitude);
    in.sky.sunElevation = sun[0];
    in.sky.sunAzimut = sun[1];
    in.sky.moonElevation = moon[0];
    in.sky.moonAzimut = moon[1];
    in.sky.moonPhase = astro::getMoonPhaseText(moon[2]);
  }
  const auto rows = g_myPosition ? point.currentPositionInformation(in) : point.computeMoreInfoInformationValue(in);

  if (options.json) {
    nlohmann::ordered_json out;
    out["hit"] = hit;
    if (hit) {
      out["lat"] = latitude;
      out["lon"] = longitude;
      out["distance_m"] = point.distanceToTarget;
      out["altitude_m"] = altitude;
      out["ascent_m"] = deniv[0];
      out["descent_m"] = deniv[1];
      out["slope_pct"] = deniv[2];
      point.computeWalkingTimeClicked(point.distanceToTarget);
      out["walking_time"] = point.walkingTime;
      out["temperature_diff_c"] = (in.openingAltitude - altitude) / 100.0f * 0.6f;
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& row : rows) list.push_back({{"key", row.key}, {"title", row.title}, {"value", row.value}});
    out["rows"] = list;
    std::printf("%s\n", out.dump(2).c_str());
    return app::kExitOk;
  }
  if (!hit) {
    std::printf("no terrain in this direction\n");
    return app::kExitOk;
  }
  std::printf("hit: %.5f N, %.5f E\n", latitude, longitude);
  for (const auto& row : rows) std::printf("%s: %s\n", row.title.c_str(), row.value.c_str());
  return app::kExitOk;
}

app::Registrar registrar{app::Command{
    "info",
    [](CLI::App& cli) {
      auto* flag = cli.add_flag("--info", g_info,
                                "Print what lies in the direction --yaw/--pitch from the position: distance, position "
                                "and altitude of the terrain hit, ascent, descent, slope, walking time, temperature "
                                "difference and the information rows");
      cli.add_flag("--my-position", g_myPosition, "With --info: the information of the ground under the observer");
      g_yawOption = cli.get_option_no_throw("--yaw");
      if (!g_yawOption) g_yawOption = cli.add_option("--yaw", g_yaw, "View azimuth in degrees clockwise from north");
      g_pitchOption = cli.get_option_no_throw("--pitch");
      if (!g_pitchOption)
        g_pitchOption = cli.add_option("--pitch", g_pitch, "View elevation in degrees above the horizon");
      return flag;
    },
    runInfo, 30}};

}  // namespace
