#pragma once
#include "engine/EngineViewController.h"

namespace engine {

// Connects the loading stages of a panorama to the subsystems that do their work
// (astronomy, places, colour textures, mesh).
void wirePanoramaStages(EngineViewController& controller);

}  // namespace engine
