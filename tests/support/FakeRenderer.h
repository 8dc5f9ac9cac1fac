#pragma once
// A renderer that keeps the last value of every property the view control writes.
#include <vector>

#include "scene/PanoramaRenderer.h"

namespace testsupport {

struct FakeRenderer : scene::PanoramaRenderer {
  float fovx = 0, fovy = 0, yaw = 0, roll = 0, pitch = 0, zoom = 1, zFar = 0, altitude = 0, vignette = 0;
  float x = 0, y = 0, z = 0;
  bool drawFullLandscape = false;
  std::vector<scene::SkyUpdate> skies;
  void createLandscapeTexture(int, std::vector<uint8_t>, int, int, int) override {}
  void initVertexArray(int, std::vector<float>, int, std::vector<uint32_t>, int, const terrain::MeshBounds&) override {}
  void setFovx(float v) override { fovx = v; }
  void setFovy(float v) override { fovy = v; }
  void startRunLoop() override {}
  void stopRunLoop() override {}
  void computeShadowMap() override {}
  void setAltitude(float v) override { altitude = v; }
  void setYaw(float v) override { yaw = v; }
  void setRoll(float v) override { roll = v; }
  void setZFar(float v) override { zFar = v; }
  void updateGL() override {}
  void setPitch(float v) override { pitch = v; }
  void setZoom(float v) override { zoom = v; }
  void setVignetteIntensity(float v) override { vignette = v; }
  void updateSky(const scene::SkyUpdate& sky) override { skies.push_back(sky); }
  void setX(float v) override { x = v; }
  void setY(float v) override { y = v; }
  void setZ(float v) override { z = v; }
  void setDrawFullLandscape(bool v) override { drawFullLandscape = v; }
};

}  // namespace testsupport
