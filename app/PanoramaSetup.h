#pragma once
#include "app/Command.h"
#include "settings/Manager.h"

namespace app {

// Creates the shared Manager for a command: the machine's profile, or the preset given with
// --preset, then the tile count of --tiles and fast mode of --fast (for this run only).
// Returns false (after printing the reason) when an option is invalid.
bool setUpManager(const CommonOptions& options);

}  // namespace app
