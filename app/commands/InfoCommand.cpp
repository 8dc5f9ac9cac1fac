// `panorama --info --yaw DEG --pitch DEG`: what lies in a viewing direction from the position:
// distance and position of the first terrain hit, its altitude, ascent, descent and slope on the
// way, walking time, temperature difference and the information rows of the detail view.
// `--my-position` gives the rows of the ground under the observer instead.
#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "astro/DayLight.h"
#include "astro/Illumination.h"
#include "astro/MoonPhase.h"
#include "info/PointInformation.h"
#include "platform/Math.h"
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

constexpr double kRadians = math::kPi / 180.0;

// The view direction: azimuth clockwise from north, angle from straight down. "My position"
// looks almost straight down at the ground under the observer.
struct ViewDirection {
  float yaw = 0.005f, roll = 0.005f;
};
ViewDirection viewDirection(const std::optional<double>& yawDegrees, double pitchDegrees) {
  ViewDirection direction;
  if (!g_myPosition) {
    direction.yaw = static_cast<float>(std::fmod(std::fmod(*yawDegrees, 360.0) + 360.0, 360.0) * kRadians);
    direction.roll = static_cast<float>((pitchDegrees + 90.0) * kRadians);
  }
  return direction;
}

// The place the view direction meets the terrain: the observer's position when there is none.
struct Target {
  float latitude = 0, longitude = 0, altitude = 0;
  std::array<float, 3> deniv{0, 0, 0};  // ascent, descent and slope on the way
};

// The terrain hit: its position, altitude, ascent, descent and slope, given to `in` with the sky
// over the observer and the day light at the hit (computed by `illumination` when asked for).
Target describeHit(info::PointInformation& point, terrain::HeightMap& map, astro::Illumination& illumination,
                   const app::TerrainAround& terrain, info::MoreInfoInput& in) {
  auto& manager = settings::Manager::sharedInstance();
  Target target;
  const auto latLong = point.findLatLongClicked();
  target.latitude = latLong[0];
  target.longitude = latLong[1];
  target.altitude = map.returnElevation(target.latitude, target.longitude);
  target.deniv = point.findDenivPosNegAndSlopeClicked();
  in.detail_latitude = target.latitude;
  in.detail_longitude = target.longitude;
  in.detail_altitude = target.altitude;
  in.computeIlluminationDay = [&illumination](float lat, float lon, info::SkyFacts& facts) {
    const auto day = astro::dayLightFigures(
        illumination.findSunIlluminationAllDay(settings::Manager::sharedInstance().dateInstant(), lat, lon));
    facts.sunUpTime = day.sunUpTime;
    facts.sunDownTime = day.sunDownTime;
    facts.sunTotalTime = day.sunTotalTime;
  };
  const auto sun = illumination.getSunLight(manager.dateInstant(), terrain.latitude, terrain.longitude);
  const auto moon =
      illumination.getMoonPositionSizeAndPhase(manager.dateInstant(), terrain.latitude, terrain.longitude);
  in.sky.sunElevation = sun[0];
  in.sky.sunAzimut = sun[1];
  in.sky.moonElevation = moon[0];
  in.sky.moonAzimut = moon[1];
  in.sky.moonPhase = astro::getMoonPhaseText(moon[2]);
  return target;
}

// The figures of the hit (when there is one) and the information rows as JSON.
void printInfoJson(bool hit, const Target& target, info::PointInformation& point, const info::MoreInfoInput& in,
                   const std::vector<info::InfoRow>& rows) {
  nlohmann::ordered_json out;
  out["hit"] = hit;
  if (hit) {
    out["lat"] = target.latitude;
    out["lon"] = target.longitude;
    out["distance_m"] = point.distanceToTarget;
    out["altitude_m"] = target.altitude;
    out["ascent_m"] = target.deniv[0];
    out["descent_m"] = target.deniv[1];
    out["slope_pct"] = target.deniv[2];
    point.computeWalkingTimeClicked(point.distanceToTarget);
    out["walking_time"] = point.walkingTime;
    out["temperature_diff_c"] = (in.openingAltitude - target.altitude) / 100.0f * 0.6f;
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& row : rows) list.push_back({{"key", row.key}, {"title", row.title}, {"value", row.value}});
  out["rows"] = list;
  std::printf("%s\n", out.dump(2).c_str());
}

// The hit's position and the information rows as text.
void printInfoText(bool hit, const Target& target, const std::vector<info::InfoRow>& rows) {
  if (!hit) {
    std::printf("no terrain in this direction\n");
    return;
  }
  std::printf("hit: %.5f N, %.5f E\n", target.latitude, target.longitude);
  for (const auto& row : rows) std::printf("%s: %s\n", row.title.c_str(), row.value.c_str());
}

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

  const ViewDirection direction = viewDirection(yawDegrees, pitchDegrees);
  point.computeCenterScreenInformation(direction.yaw, direction.roll);
  point.distanceToTarget = point.findDistanceClicked();
  const bool hit = point.distanceToTarget != -1;

  astro::Illumination illumination(map);
  info::MoreInfoInput in;
  in.targetMode = 2;
  in.myPositionMode = g_myPosition;
  in.visibilityDistance = manager.visibilityDistance;
  in.openingAltitude = map.myAltitude();
  in.detail_azimut = static_cast<float>(direction.yaw / kRadians);
  Target target;
  target.latitude = terrain.latitude;
  target.longitude = terrain.longitude;
  if (hit) target = describeHit(point, map, illumination, terrain, in);
  const auto rows = g_myPosition ? point.currentPositionInformation(in) : point.computeMoreInfoInformationValue(in);

  if (options.json)
    printInfoJson(hit, target, point, in, rows);
  else
    printInfoText(hit, target, rows);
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
