#include "app/PanoramaSetup.h"

#include <cstdio>

namespace app {

bool setUpManager(const CommonOptions& options) {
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
  if (env.presetOverride) m.setDefaultSettings();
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
  return true;
}

}  // namespace app
