#pragma once
#include <future>
#include <memory>
#include <optional>

#include "engine/EngineViewController.h"
#include "terrain/FarField.h"

namespace astro {
class Illumination;
class PanoramaSky;
}  // namespace astro
namespace info {
class PointInformation;
}
namespace labels {
class LabelOverlay;
}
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
  // The places of the current kind with the label records (the only copy of them), the point
  // information of the centre ray and the label overlay; made with the places (null before).
  places::NeighborSelection* places() { return places_.get(); }
  info::PointInformation* pointInformation() { return point_.get(); }
  labels::LabelOverlay* overlay() { return overlay_.get(); }
  // Makes the places, the point information and the overlay when the height field exists.
  bool ensurePlaces();

 private:
  bool ensureSky();
  const places::LoadingFacts& loadingFacts();
  void syncPlacesView();
  // The bodies of the stages that do more than one call.
  void fillRendererCreation(scene::RendererCreation& creation) const;
  bool skyForLighting(float lighting, scene::SkyUpdate& out);
  std::optional<std::string> sunStats();  // also sets the controller's sun-up, sun-down and total times
  bool computeColorMap(int k, std::vector<uint8_t>& rgba, int& width, int& height);  // texture k
  bool meshBlock(int block, std::vector<float>& vertices, int& vertexCount, std::vector<uint32_t>& indices,
                 int& indexCount, terrain::MeshBounds& bounds);

  EngineViewController& controller_;
  std::unique_ptr<astro::Illumination> illumination_;
  std::unique_ptr<astro::PanoramaSky> sky_;
  std::unique_ptr<places::NeighborSelection> places_;
  std::unique_ptr<info::PointInformation> point_;
  std::unique_ptr<labels::LabelOverlay> overlay_;
  std::unique_ptr<places::LoadingFacts> facts_;
  std::unique_ptr<terrain::ColorMap> colors_;
  std::unique_ptr<terrain::MeshBuilder> mesh_;
  // The far field being made on a thread of its own from the height field, which outlives it (the
  // controller ends its content first; a future of std::async waits for its thread when it ends).
  std::future<terrain::PreparedFarField> farField_;
};

}  // namespace engine
