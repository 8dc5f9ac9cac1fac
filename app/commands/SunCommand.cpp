// `panorama --sun`: the sun and the moon at the given civil time, the day's sun-up, sun-down and
// hours of direct sun over the relief, and the year curve of monthly sun hours.
// `panorama --planets`: the eight planet records for the given date and time.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "astro/DayLight.h"
#include "astro/Illumination.h"
#include "astro/MoonPhase.h"
#include "astro/PlanetsPositions.h"
#include "platform/Log.h"
#include "settings/Manager.h"
#include "terrain/HeightMap.h"
#include "terrain/TileGrid.h"

namespace {

bool g_sun = false;
bool g_planets = false;

double rounded(double value, double unit) { return std::round(value / unit) * unit; }

int runSun(const app::CommonOptions& options) {
  app::TerrainAround terrain;
  if (auto status = app::loadTerrainAround(options, options.json, terrain)) return *status;
  auto& manager = settings::Manager::sharedInstance();
  const float latitude = terrain.latitude, longitude = terrain.longitude;
  terrain::HeightMap& map = *terrain.map;

  astro::Illumination illumination(map);
  const auto sun = illumination.getSunLight(manager.dateInstant(), latitude, longitude);
  const auto moon = illumination.getMoonPositionSizeAndPhase(manager.dateInstant(), latitude, longitude);
  const std::string phase = astro::getMoonPhaseText(moon[2]);
  const auto day = astro::dayLightFigures(
      illumination.findSunIlluminationAllDay(settings::Manager::sharedInstance().dateInstant(), latitude, longitude));
  const auto year =
      illumination.findSunIlluminationAllYear(settings::Manager::sharedInstance().myYear, latitude, longitude);

  if (options.json) {
    nlohmann::ordered_json out;
    out["sun"] = {{"elevation_deg", rounded(sun[0], 0.01)}, {"azimuth_deg", rounded(sun[1], 0.01)}};
    out["moon"] = {{"elevation_deg", rounded(moon[0], 0.01)},
                   {"azimuth_deg", rounded(moon[1], 0.01)},
                   {"age_days", rounded(moon[2], 0.01)},
                   {"distance_factor", rounded(moon[3], 0.0001)},
                   {"phase", phase}};
    out["day"] = {{"up", day.sunUpTime}, {"down", day.sunDownTime}, {"total", day.sunTotalTime}};
    nlohmann::ordered_json curve = nlohmann::ordered_json::array();
    for (float hours : year) curve.push_back(rounded(hours, 0.01));
    out["year"] = curve;
    std::printf("%s\n", out.dump(2).c_str());
    return app::kExitOk;
  }

  std::printf("date: %04d-%02d-%02d %02d:%02d (%s)\n", manager.myYear, manager.myMonth, manager.myDay, manager.myHour,
              manager.myMinute, manager.summerDay ? "summer time" : "standard time");
  std::printf("position: %.5f N, %.5f E, ground %.0f m\n", latitude, longitude,
              map.myAltitude() - map.addedAltitudeViewElevation());
  std::printf("sun: elevation %.2f deg, azimuth %.2f deg\n", sun[0], sun[1]);
  std::printf("moon: elevation %.2f deg, azimuth %.2f deg, age %.2f days, distance factor %.4f, %s\n", moon[0], moon[1],
              moon[2], moon[3], phase.c_str());
  std::printf("day with relief: up %s, down %s, total %s\n", day.sunUpTime.c_str(), day.sunDownTime.c_str(),
              day.sunTotalTime.c_str());
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::printf("hours of sun per day:");
  for (int m = 0; m < 12; ++m) std::printf(" %s %.2f", kMonths[m], year[m]);
  std::printf(", year %.2f\n", year[12]);
  return app::kExitOk;
}

int runPlanets(const app::CommonOptions& options) {
  // The position is not needed; when given it must still be inside the area.
  if (options.latitude || options.longitude) {
    if (auto status = app::validatePosition(options)) return *status;
  }
  std::optional<long long> date;
  if (auto status = app::readDateOption(options, date)) return *status;
  platform::setLogEnabled(false);
  if (!app::setUpManager(options)) return app::kExitUsage;
  auto& manager = settings::Manager::sharedInstance();
  manager.checkDate(date);
  const auto records = astro::PlanetsPositions::computeWithDay(manager.myDay, manager.myMonth, manager.myYear,
                                                               manager.myHour, manager.myMinute, 0);
  if (options.json) {
    std::printf("%s\n", nlohmann::ordered_json(records).dump(2).c_str());
  } else {
    for (const auto& record : records) std::printf("%s\n", record.c_str());
  }
  return app::kExitOk;
}

app::Registrar sunRegistrar{app::Command{
    "sun",
    [](CLI::App& cli) {
      return cli.add_flag("--sun", g_sun,
                          "Print the sun and the moon at the date (default: now), sun-up, sun-down and hours of sun "
                          "with the relief, and the monthly hours of sun over the year");
    },
    runSun, 20}};

app::Registrar planetsRegistrar{app::Command{
    "planets",
    [](CLI::App& cli) {
      return cli.add_flag("--planets", g_planets,
                          "Print the eight planet records (name, right ascension h m, declination deg min, "
                          "magnitude, distance) for the date (default: now)");
    },
    runPlanets, 21}};

}  // namespace
