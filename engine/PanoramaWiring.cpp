#include "engine/PanoramaWiring.h"

namespace engine {

void wirePanoramaStages(EngineViewController& controller) {
  PanoramaStages stages;
  controller.setStages(std::move(stages));
}

}  // namespace engine
