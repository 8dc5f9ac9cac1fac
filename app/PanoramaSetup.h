#pragma once
#include <memory>
#include <string>

#include "app/Command.h"
#include "settings/Manager.h"
#include "terrain/HeightMap.h"

namespace app {

// Creates the shared Manager for a command: the machine's profile, or the preset given with
// --preset, then the tile count of --tiles and fast mode of --fast (for this run only).
// The preset applied at the first launch, and one given with --preset, is stored like a choice on
// the settings screen: the first-launch flag is cleared so that later starts keep it. The main
// menu clears that flag itself with its welcome message (`menuFollows`).
// Returns false (after printing the reason) when an option is invalid.
bool setUpManager(const CommonOptions& options, bool menuFollows = false);

// For the commands that answer from the terrain around the position: checks the options, quiets
// the log for machine-readable output, sets up the Manager with the date of --date, and loads the
// height field of the profile's tile count around the position. Returns the exit status instead
// when an option is wrong.
struct TerrainAround {
  float latitude = 0, longitude = 0;
  std::unique_ptr<terrain::HeightMap> map;
};
std::optional<int> loadTerrainAround(const CommonOptions& options, bool quiet, TerrainAround& out);
// The height field of the shared Manager's tile count around a position, with the Manager as it
// is (the window's); false and `error` when the data cannot be read.
bool loadHeightMapAt(float latitude, float longitude, TerrainAround& out, std::string& error);

}  // namespace app
