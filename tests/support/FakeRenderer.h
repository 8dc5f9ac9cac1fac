#pragma once
// A renderer that keeps the skies it is handed (what its frames show is the scene model's).
#include <vector>

#include "scene/PanoramaRenderer.h"

namespace testsupport {

struct FakeRenderer : scene::PanoramaRenderer {
  std::vector<scene::SkyUpdate> skies;
  void createLandscapeTexture(int, std::vector<uint8_t>, int, int, int) override {}
  void initVertexArray(int, std::vector<float>, int, std::vector<uint32_t>, int, const terrain::MeshBounds&) override {}
  void startRunLoop() override {}
  void stopRunLoop() override {}
  void computeShadowMap() override {}
  void updateSky(const scene::SkyUpdate& sky) override { skies.push_back(sky); }
};

}  // namespace testsupport
