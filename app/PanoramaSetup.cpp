#include "app/PanoramaSetup.h"

#include <cstdio>

#include "net/ServiceRequests.h"
#include "platform/Log.h"
#include "settings/Refraction.h"
#include "terrain/FarField.h"
#include "terrain/TileGrid.h"

namespace app {

bool setUpManager(const CommonOptions& options, bool menuFollows) {
  if (checkTiles(options)) return false;
  auto env = settings::ManagerEnvironment::standard();
  if (!options.preset.empty()) {
    auto preset = settings::presetFromName(options.preset);
    if (!preset) {
      std::fprintf(stderr, "error: unknown preset '%s'\n", options.preset.c_str());
      return false;
    }
    env.presetOverride = preset;
  }
  settings::Manager::setSharedInstance(std::make_unique<settings::Manager>(env));
  auto& m = settings::Manager::sharedInstance();
  // The service's requests speak for this installation, with its service settings.
  net::ServiceRequests::shared().setAccount([] { return net::serviceAccount(settings::Manager::sharedInstance()); });
  if (const std::string wrong = m.settingOutOfRange(); !wrong.empty()) {
    std::fprintf(stderr, "error: %s\n", wrong.c_str());
    return false;
  }
  if (env.presetOverride) m.setDefaultSettings();
  if (!menuFollows) {
    m.defaults().setBool("firstTimeLaunch", false);
    m.defaults().synchronize();
  }
  if (options.tiles) {
    m.neighboorsImagesNumber = m.originalNeighboorsImagesNumber = *options.tiles;
    m.setVisibilityDistance();
    m.setFOVAndUpdateMotion();
  }
  if (options.fast) {
    m.setFastMode(true);
    m.enableFastMode();
    m.setFOVAndUpdateMotion();
  }
  m.checkVisibilityForPlaneGameModeAndDayLight();
  // The setting's refraction ("REFRACTION") or the option's, checked either way.
  if (options.refraction) m.refraction = *options.refraction;
  if (const std::string problem = settings::refractionProblem(m.refraction); !problem.empty()) {
    std::fprintf(stderr, "error: %s\n", problem.c_str());
    return false;
  }
  return true;
}

std::optional<int> loadTerrainAround(const CommonOptions& options, bool quiet, TerrainAround& out) {
  if (auto status = validatePosition(options)) return status;
  if (quiet) platform::setLogEnabled(false);
  if (!setUpManager(options)) return kExitUsage;
  bool dateError = false;
  auto date = parseDateOption(options.date, dateError);
  auto& manager = settings::Manager::sharedInstance();
  manager.checkDate(date);

  std::string error;
  if (!loadHeightMapAt(static_cast<float>(*options.latitude), static_cast<float>(*options.longitude), out, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return kExitFailure;
  }
  return std::nullopt;
}

bool loadHeightMapAt(float latitude, float longitude, TerrainAround& out, std::string& error) {
  auto& manager = settings::Manager::sharedInstance();
  out.latitude = latitude;
  out.longitude = longitude;
  const int tiles = manager.neighboorsImagesNumber;
  terrain::HeightMapSettings heightSettings = terrain::HeightMapSettings::from(manager);
  out.map = std::make_unique<terrain::HeightMap>(tiles, heightSettings);
  if (out.map->error()) {
    error = out.map->error()->message;
    out.map.reset();
    return false;
  }
  out.map->computeHeightMap(latitude, longitude,
                            terrain::neighbourTiles(terrain::lookForIndex(latitude, longitude), tiles));
  if (manager.farField) terrain::attachFarField(*out.map, manager.summerTexture);
  return true;
}

}  // namespace app
