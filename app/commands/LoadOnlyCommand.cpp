// `panorama --load-only`: runs the loading pipeline to "Ready" without a window and prints
// every progress report, the observer's tile, altitudes and the loading-screen facts.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/Command.h"
#include "app/PanoramaSetup.h"
#include "engine/EngineViewController.h"
#include "engine/PanoramaWiring.h"
#include "platform/CivilTime.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "settings/Manager.h"
#include "terrain/TileGrid.h"

namespace {

bool g_loadOnly = false;

// A single-precision value as the decimal it stands for (0.1f prints as 0.1).
double decimal(float value, double unit) { return std::round(static_cast<double>(value) / unit) * unit; }

// The panorama's moment in ISO 8601, in the country's civil time with its offset from UTC.
std::string isoCivilDate(platform::Instant t) {
  const auto c = platform::swissCivilFromInstant(t);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%s", c.year, c.month, c.day, c.hour, c.minute,
                c.second, platform::isSummerTime(t) ? "+02:00" : "+01:00");
  return text;
}

int runLoadOnly(const app::CommonOptions& options) {
  if (auto status = app::validatePosition(options)) return *status;
  if (options.json) platform::setLogEnabled(false);
  if (!app::setUpManager(options)) return app::kExitUsage;
  bool dateError = false;
  auto date = app::parseDateOption(options.date, dateError);

  auto& loop = platform::RunLoop::main();
  loop.setManualClock(true);
  auto lat = static_cast<float>(*options.latitude), lon = static_cast<float>(*options.longitude);
  engine::EngineViewController controller(lat, lon, date, false, false);
  controller.setFatalErrorHandler([](const std::string& message) { app::endForMissingResource(message); });
  engine::wirePanoramaStages(controller);
  while (!controller.ready && !controller.ended() && loop.pendingCount() > 0) loop.runFor(0.5);
  if (!controller.ready) {
    std::fprintf(stderr, "error: the panorama did not finish loading\n");
    return app::kExitFailure;
  }

  auto tile = terrain::lookForIndex(lat, lon);
  auto* map = controller.heightMap();
  // The observer's eye as loading found it (the view then waits at the top of the descent, with the
  // height field's observer up there).
  const float eye = controller.newAltitude;
  float ground = eye - map->addedAltitudeViewElevation();
  nlohmann::ordered_json facts;
  auto addFact = [&](const char* key, const std::string& value) {
    if (!value.empty()) facts[key] = value;
  };
  addFact("altitude", controller.loadingTexts().altitude);
  addFact("nearest_city", controller.loadingTexts().nearestCity);
  addFact("highest_peak", controller.loadingTexts().upperNearestPeak);
  addFact("sun", controller.loadingTexts().sunStats);
  addFact("moon_phase", controller.loadingTexts().moonPhase);
  addFact("user_places", controller.loadingTexts().userPlaces);

  if (options.json) {
    nlohmann::ordered_json out;
    const auto& manager = settings::Manager::sharedInstance();
    const platform::Instant moment = date ? *date : manager.daySelected ? *manager.daySelected : manager.now();
    const auto preset = manager.storedPreset();
    out["lat"] = decimal(lat, 1e-6);
    out["lon"] = decimal(lon, 1e-6);
    out["date"] = isoCivilDate(moment);
    out["preset"] = preset ? settings::presetName(*preset) : "custom";
    out["tile"] = {{"x", tile.x}, {"y", tile.y}, {"k", tile.number()}};
    out["ground_m"] = decimal(ground, 0.01);
    out["eye_m"] = decimal(eye, 0.01);
    out["tiles"] = controller.opening().neighboorsImagesNumber;
    out["visibility_m"] = decimal(controller.opening().visibilityDistance, 0.01);
    nlohmann::ordered_json progress = nlohmann::ordered_json::array();
    for (size_t i = 0; i < controller.progressLog().size(); ++i) {
      const auto& [stage, fraction] = controller.progressLog()[i];
      progress.push_back({{"stage", stage},
                          {"fraction", decimal(fraction, 0.001)},
                          {"elapsed_s", decimal(static_cast<float>(controller.progressSeconds()[i]), 0.001)}});
    }
    out["progress"] = progress;
    out["facts"] = facts.is_null() ? nlohmann::ordered_json::object() : facts;
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    for (size_t i = 0; i < controller.progressLog().size(); ++i)
      std::printf("%-45s %5.2f %8.3f s\n", controller.progressLog()[i].first.c_str(),
                  controller.progressLog()[i].second, controller.progressSeconds()[i]);
    std::printf("tile: column %d, row %d, number %d (%d tiles loaded)\n", tile.x, tile.y, tile.number(),
                controller.opening().neighboorsImagesNumber);
    std::printf("ground altitude: %.1f m\neye altitude: %.1f m\n", ground, eye);
    for (const auto& [label, value] : controller.loadingScreen.values)
      if (!value.empty()) std::printf("%s: %s\n", label.c_str(), value.c_str());
  }
  controller.removeAll();
  return app::kExitOk;
}

app::Registrar registrar{app::Command{
    "load-only",
    [](CLI::App& cli) {
      return cli.add_flag("--load-only", g_loadOnly,
                          "Load the panorama without a window and print each loading stage, the observer's tile, "
                          "ground and eye altitude and the loading-screen facts");
    },
    runLoadOnly, 10}};

}  // namespace
