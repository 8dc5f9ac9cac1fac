#pragma once
// Small resources and a synthetic terrain for the renderer's tests: sky faces, star sprite, moon
// and constellation images written into a temporary folder, and mesh blocks of a known shape.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/Paths.h"
#include "render/RendererSettings.h"
#include "scene/PanoramaRenderer.h"
#include "scene/SceneModel.h"
#include "terrain/HeightMap.h"
#include "tests/support/TileFixture.h"

namespace rendertest {

namespace fs = std::filesystem;

inline fs::path repositoryShaders() { return fs::path(PANORAMA_TEST_SOURCE_DIR) / "shaders"; }

// Sky faces of a plain sky blue (the top a deeper blue), a round white star sprite, a grey moon
// disc and a grey constellation atlas; the search path is the folder, then the shaders.
inline void writeRenderResources(const fs::path& folder, bool withSky = true) {
  const int n = 16;
  std::vector<uint8_t> face(n * n * 3);
  for (int i = 0; i < n * n; ++i) {
    face[i * 3] = 110;
    face[i * 3 + 1] = 160;
    face[i * 3 + 2] = 225;
  }
  if (withSky)
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "t.jpg", "b.jpg"})
      platform::writeJpeg(folder / name, face.data(), n, n, 3);
  std::vector<uint8_t> sprite(n * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      double r = std::hypot(x - 7.5, y - 7.5) / 8.0;
      uint8_t a = static_cast<uint8_t>(std::max(0.0, 1.0 - r) * 255);
      uint8_t* p = &sprite[(y * n + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = a;
    }
  platform::writePng(folder / "particle.tif", sprite.data(), n, n, 4);
  platform::writePng(folder / "moon3.png", sprite.data(), n, n, 4);
  std::vector<uint8_t> grey(n * n, 90);
  platform::writePng(folder / "texture.png", grey.data(), n, n, 1);
  platform::Resources::setSearchPath({folder, repositoryShaders()});
}

// What the window needs besides the terrain: the place catalogues not written yet (empty), the
// renderer's pictures and a moon picture for every age; the search path is then the default one.
inline void writeWindowResources(const fs::path& folder) {
  for (const char* name : {"cityCoord.txt", "cityCoord_all.txt", "peakCoord.txt", "userCoord.txt", "passCoord.txt",
                           "glacierCoord.txt", "seeCoord.txt", "buildingCoord.txt", "starCoord.txt",
                           "constellationCoord.txt", "linkedStarMesh.txt", "constellationImage.txt"})
    if (!fs::exists(folder / name)) std::ofstream(folder / name).flush();
  writeRenderResources(folder);
  for (int age = 0; age < 100; ++age)
    if (age != 3)
      fs::copy_file(folder / "moon3.png", folder / ("moon" + std::to_string(age) + ".png"),
                    fs::copy_options::overwrite_existing);
  platform::Resources::resetSearchPath();
}

// Settings for a small, plain renderer.
inline render::RendererSettings plainSettings() {
  render::RendererSettings s;
  s.resolution = 1;
  s.useLight = true;
  s.texSize = 64;
  s.texCount = 1;
  s.zFar = 30000;
  s.frustumDetection = 1;
  return s;
}

inline scene::RendererCreation smallSky() {
  scene::RendererCreation c;
  c.meshSize = 0;
  // Two stars (the last one is the orb marker), one line, one drawing triangle, the moon.
  c.stars = {0, 20000, -15000, 3, 5000, 20000, -15000, 3};
  c.starsSize = 2;
  c.linkedStars = {0, 20000, -15000, 5000, 20000, -15000};
  c.linkedStarsSize = 2;
  c.constellationImage = {0, 20000, -15000, 0, 0, 5000, 20000, -15000, 1, 0, 0, 24000, -15000, 0, 1};
  c.constellationImageSize = 3;
  c.moonVertices = {-5000, 15000, -20000, 12};
  c.moonImage = "moon3.png";
  c.moonSizeFactor = 1;
  return c;
}

struct Block {
  std::vector<float> vertices;
  std::vector<uint32_t> indices;
  terrain::MeshBounds bounds;
};

// A square block of n × n vertices centred on (cx, cz) with side `size` metres, heights from
// `height(x, z)`, texture 0 over the whole block.
inline Block makeBlock(float cx, float cz, float size, int n, const std::function<float(float, float)>& height) {
  Block b;
  const float step = size / (n - 1);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      float x = cx - size / 2 + c * step, z = cz - size / 2 + r * step;
      b.vertices.insert(b.vertices.end(), {x, height(x, z), z, c / float(n - 1), r / float(n - 1), -1, -1});
    }
  // Same turning sense as the terrain mesh: seen from above, counter-clockwise in (x, −z).
  for (int r = 0; r + 1 < n; ++r)
    for (int c = 0; c + 1 < n; ++c) {
      uint32_t a = r * n + c, d = (r + 1) * n + c;
      b.indices.insert(b.indices.end(), {a, d, d + 1, a, d + 1, a + 1});
    }
  b.bounds.centre[0] = cx;
  b.bounds.centre[1] = height(cx, cz);
  b.bounds.centre[2] = cz;
  b.bounds.radius = size / std::sqrt(2.0f);
  b.bounds.textureIndex = 0;
  return b;
}

// A 7 × 7 grid of blocks of 216 × 216 vertices, one tile (215 × 37.73 m) apart, centred on the
// observer, handed to the renderer with the nine colour textures taken in turn.
inline void uploadBlockGrid(scene::PanoramaRenderer& view, scene::SceneModel& scene,
                            const std::function<float(float, float)>& height) {
  const float block = 215 * 37.73f;
  for (int b = 0; b < 49; ++b) {
    const float cx = (b % 7 - 3) * block, cz = (b / 7 - 3) * block;
    auto mesh = makeBlock(cx, cz, block, 216, height);
    mesh.bounds.textureIndex = b % 9;
    scene.includeMeshHeights(mesh.vertices, 216 * 216);
    view.initVertexArray(b, std::move(mesh.vertices), 216 * 216, std::move(mesh.indices),
                         static_cast<int>(mesh.indices.size()), mesh.bounds);
  }
}

// A green colour image of w × h.
inline std::vector<uint8_t> greenImage(int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 70;
    rgba[i + 1] = 140;
    rgba[i + 2] = 60;
    rgba[i + 3] = 255;
  }
  return rgba;
}

}  // namespace rendertest
