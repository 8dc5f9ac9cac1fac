#pragma once
#include <memory>
#include <optional>

#include "engine/EngineViewController.h"

namespace astro {
class Illumination;
class PanoramaSky;
}  // namespace astro
namespace places {
class NeighborSelection;
struct LoadingFacts;
}  // namespace places
namespace terrain {
class ColorMap;
class MeshBuilder;
}  // namespace terrain

namespace engine {

// What a panorama is made of beyond its height field: the sun and sky, the places of the
// current kind, the colour textures and the mesh builder. Created with the controller's height
// field (lazily, at the first stage that needs it) and released before it.
class PanoramaContent {
 public:
  explicit PanoramaContent(EngineViewController& controller);
  ~PanoramaContent();

  // Loading stages of the controller, each bound to this content.
  PanoramaStages stages();

  astro::PanoramaSky* sky() { return sky_.get(); }
  places::NeighborSelection* places() { return places_.get(); }

 private:
  bool ensureSky();
  bool ensurePlaces();
  const places::LoadingFacts& loadingFacts();
  void syncPlacesView();

  EngineViewController& controller_;
  std::unique_ptr<astro::Illumination> illumination_;
  std::unique_ptr<astro::PanoramaSky> sky_;
  std::unique_ptr<places::NeighborSelection> places_;
  std::unique_ptr<places::LoadingFacts> facts_;
  std::unique_ptr<terrain::ColorMap> colors_;
  std::unique_ptr<terrain::MeshBuilder> mesh_;
};

}  // namespace engine
