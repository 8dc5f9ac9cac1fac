#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "flight/MeshLoader.h"
#include "plane_model.h"
#include "sounds.h"
#include "tests/support/TileFixture.h"
#include "wav.h"

namespace {

TEST(FlightAssets, TheJetReadsBackAsALowPolyModelInThePlaneAxes) {
  testsupport::TempDir dir;
  const auto file = dir.path() / "F-18.obj";
  std::ofstream(file) << fa::toObj(fa::buildJet());
  flight::Mesh mesh;
  std::string error;
  ASSERT_TRUE(flight::MeshLoader::loadObjFile(file, mesh, error)) << error;
  const int triangles = mesh.vertexCount / 3;
  EXPECT_GE(triangles, 200);
  EXPECT_LE(triangles, 4000);

  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (size_t i = 0; i < mesh.positions.size(); i += 3) {
    minX = std::min(minX, mesh.positions[i]), maxX = std::max(maxX, mesh.positions[i]);
    minY = std::min(minY, mesh.positions[i + 1]), maxY = std::max(maxY, mesh.positions[i + 1]);
    minZ = std::min(minZ, mesh.positions[i + 2]), maxZ = std::max(maxZ, mesh.positions[i + 2]);
  }
  // A fighter: about 17 m long along Y with the nose forward, 12 m of span along X, fins up along Z.
  EXPECT_NEAR(maxY - minY, 17, 1.5);
  EXPECT_GT(maxY, -minY);  // the nose is the far end on +Y
  EXPECT_NEAR(maxX, 6.2, 0.3);
  EXPECT_NEAR(minX, -6.2, 0.3);
  EXPECT_GT(maxZ, 3);
  EXPECT_GT(maxZ, -2 * minZ);  // fins on top
  for (float n : mesh.normals) EXPECT_TRUE(std::isfinite(n));
  for (float t : mesh.textureCoords) EXPECT_TRUE(t >= 0 && t <= 1) << t;

  // Faces point outward: the normal at the nose tip region looks forward, on the wing tips sideways or up.
  int outward = 0, faces = 0;
  for (int f = 0; f < mesh.vertexCount; f += 3) {
    const float* p = &mesh.positions[static_cast<size_t>(f) * 3];
    const float* n = &mesh.normals[static_cast<size_t>(f) * 3];
    if (p[1] > 7.5f && p[4] > 7.5f && p[7] > 7.5f) {  // nose cone
      ++faces;
      outward += n[1] > 0;
    }
  }
  EXPECT_GT(faces, 0);
  EXPECT_EQ(outward, faces);
}

TEST(FlightAssets, TenSoundsAndTheEngineLoopsJoinWithoutAClick) {
  const auto sounds = fa::buildSounds();
  std::set<std::string> keys;
  for (const auto& s : sounds) keys.insert(s.key);
  EXPECT_EQ(keys, (std::set<std::string>{"far", "near", "gaz", "gazPostComb", "boost", "start", "sonicBang", "crash",
                                         "orb", "stall"}));
  for (const auto& s : sounds) {
    SCOPED_TRACE(s.key);
    ASSERT_GT(s.samples.size(), static_cast<size_t>(fa::kSampleRate / 4));
    float peak = 0;
    for (float v : s.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f);
    if (!s.loop) {
      EXPECT_LT(std::fabs(s.samples.back()), 0.05f);  // one-shots end in silence
      continue;
    }
    // The jump from the last sample back to the first is no larger than the steps inside the loop.
    std::vector<float> steps;
    for (size_t i = 1; i < s.samples.size(); ++i) steps.push_back(std::fabs(s.samples[i] - s.samples[i - 1]));
    std::sort(steps.begin(), steps.end());
    const float typicalLargeStep = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::fabs(s.samples.front() - s.samples.back()), typicalLargeStep);
  }
}

TEST(FlightAssets, WavFilesAre16BitMonoAt22050Hz) {
  testsupport::TempDir dir;
  const auto file = dir.path() / "t.wav";
  std::string error;
  ASSERT_TRUE(fa::writeWav(file.string(), {0.0f, 1.0f, -1.0f, 0.5f, 2.0f}, error)) << error;
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(b.size(), 44u + 10u);
  auto u16 = [&](size_t o) { return b[o] | (b[o + 1] << 8); };
  auto u32 = [&](size_t o) { return static_cast<uint32_t>(u16(o) | (u16(o + 2) << 16)); };
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(u16(20), 1);       // PCM
  EXPECT_EQ(u16(22), 1);       // mono
  EXPECT_EQ(u32(24), 22050u);  // rate
  EXPECT_EQ(u16(34), 16);      // bits
  EXPECT_EQ(u32(40), 10u);     // data bytes
  EXPECT_EQ(static_cast<int16_t>(u16(46)), 32767);
  EXPECT_EQ(static_cast<int16_t>(u16(48)), -32767);
  EXPECT_EQ(static_cast<int16_t>(u16(52)), 32767);  // clipped
}

}  // namespace
