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

// The panorama's view of its renderer. The GL renderer implements it; headless loading runs
// without one. Arrays handed over belong to the renderer from then on.
class PanoramaRenderer {
 public:
  virtual ~PanoramaRenderer() = default;

  virtual void createLandscapeTexture(int textureIndex, std::vector<uint8_t> rgba, int width, int height,
                                      int neighboorsImagesNumber) = 0;
  virtual void initVertexArray(int block, std::vector<float> vertices, int vertexCount, std::vector<uint32_t> indices,
                               int indexCount, const terrain::MeshBounds& meshFrustum) = 0;
  virtual void setFovx(float fovx) = 0;
  virtual void setFovy(float fovy) = 0;
  virtual void startRunLoop() = 0;
  virtual void stopRunLoop() = 0;
  virtual void computeShadowMap() = 0;
  virtual void setAltitude(float altitude) = 0;
  virtual void setYaw(float yaw) = 0;
  virtual void setRoll(float roll) = 0;
  virtual void setZFar(float zFar) = 0;
  virtual void updateGL() = 0;
  // View control (the camera's picture rotation, zoom factor and vignette) and the sky of a new
  // time of day. Renderers without these ignore them.
  virtual void setPitch(float pitch) {}
  virtual void setZoom(float zoom) {}
  virtual void setVignetteIntensity(float intensity) {}
  // Camera position in scene metres (x east, y up, z south) and drawing every block without
  // culling: the camera animations' share.
  virtual void setX(float x) {}
  virtual void setY(float y) {}
  virtual void setZ(float z) {}
  virtual void setDrawFullLandscape(bool full) {}
  // The far field beyond the loaded blocks: its mesh blocks, its colour texture (RGB rows of
  // `width` × `height`) and how far it reaches from the start position (metres: nothing beyond is
  // drawn). Renderers without one ignore it.
  virtual void initFarField(std::vector<terrain::FarFieldBlock> blocks, std::vector<uint8_t> rgb, int width, int height,
                            float reach) {}
  virtual void updateSky(const SkyUpdate& sky) {}
};

}  // namespace scene
