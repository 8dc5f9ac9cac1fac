#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "terrain/FarField.h"
#include "terrain/HeightMap.h"

namespace scene {

// What the renderer is given when the panorama creates it.
struct RendererCreation {
  int meshSize = 0;          // tile count = number of mesh blocks
  std::vector<float> stars;  // star vertex array
  int starsSize = 0;
  std::vector<float> linkedStars;  // constellation line vertices
  int linkedStarsSize = 0;
  std::vector<float> constellationImage;  // constellation drawing vertices
  int constellationImageSize = 0;
  std::vector<float> moonVertices;
  std::string moonImage;  // e.g. "moon42.png"
  float moonSizeFactor = 1;
};

// The sky of a new time of day: star, constellation and moon arrays and the light values.
struct SkyUpdate {
  std::vector<float> stars;
  int starsSize = 0;
  std::vector<float> linkedStars;
  int linkedStarsSize = 0;
  std::vector<float> constellationImage;
  int constellationImageSize = 0;
  std::vector<float> moonVertices;
  // Sun light in scene coordinates and the values derived from the sun's elevation.
  float lightX = 0, lightY = 0, lightZ = 0;
  float luminosity = 0, skyLuminosity = 0, lightSpecular = 0, sunsetIntensity = 0, star_alpha = 0;
  float sunSetColorX = 0, sunSetColorY = 0, sunSetColorZ = 0;
  float lighting = 0;  // fraction of the day
  int hour = 0, minute = 0;
};

// The panorama's view of its renderer: what it uploads and when frames are drawn. What a frame
// shows the renderer reads from the panorama's scene model (scene/SceneModel.h), one copy a
// frame. The GL renderer implements it; headless loading runs without one. Arrays handed over
// belong to the renderer from then on.
class PanoramaRenderer {
 public:
  virtual ~PanoramaRenderer() = default;

  virtual void createLandscapeTexture(int textureIndex, std::vector<uint8_t> rgba, int width, int height,
                                      int neighboorsImagesNumber) = 0;
  virtual void initVertexArray(int block, std::vector<float> vertices, int vertexCount, std::vector<uint32_t> indices,
                               int indexCount, const terrain::MeshBounds& meshFrustum) = 0;
  // The frame clock: frames drawn from start to stop.
  virtual void startRunLoop() = 0;
  virtual void stopRunLoop() = 0;
  // The flight game's shadow map for the light of the scene model.
  virtual void computeShadowMap() = 0;
  // The sky arrays of a new time of day (stars, constellations, the moon).
  virtual void updateSky(const SkyUpdate& sky) = 0;
  // The far field beyond the loaded blocks: its mesh blocks, its colour texture (RGB rows of
  // `width` × `height`) and how far it reaches from the start position (metres: nothing beyond is
  // drawn). Renderers without one ignore it.
  virtual void initFarField(std::vector<terrain::FarFieldBlock> blocks, std::vector<uint8_t> rgb, int width, int height,
                            float reach) {}
};

}  // namespace scene
