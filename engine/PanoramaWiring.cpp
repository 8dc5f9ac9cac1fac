/*
 * Builds the content and takes its stages before the move, which empties the local pointer.
 */
#include "engine/PanoramaWiring.h"

#include "engine/PanoramaContent.h"

namespace engine {

void wirePanoramaStages(EngineViewController& controller) {
  auto content = std::make_unique<PanoramaContent>(controller);
  controller.setStages(content->stages());
  controller.setContent(std::move(content));
}

}  // namespace engine
