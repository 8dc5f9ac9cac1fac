// Pure parts of the renderer: shader texts, frame rate, noise and landscape texture images,
// block selection.
#include <gtest/gtest.h>

#include <set>

#include "render/BlockSelection.h"
#include "render/LandscapeTextureImage.h"
#include "render/MovingViewBlur.h"
#include "render/NoiseTexture.h"
#include "render/RendererSettings.h"
#include "render/ShaderText.h"

namespace {

using namespace render;

TEST(ShaderText, PrefixWithoutFlagsIsTheVersionLineOnly) {
  EXPECT_EQ(shaderText("void main(){}", {}), "#version 300 es\nvoid main(){}");
  EXPECT_EQ(shaderText("X", landscapeFlags(false, false, false, false)), "#version 300 es\nX");
}

TEST(ShaderText, FlagsBecomeDefineLines) {
  EXPECT_EQ(shaderText("SRC", {"A", "B"}), "#version 300 es\n #define A\n #define B\n SRC");
  EXPECT_EQ(shaderText("SRC", {"A"}), "#version 300 es\n #define A\n SRC");
}

TEST(ShaderText, LandscapeFlagsKeepTheirOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(landscapeFlags(true, true, true, true), (V{"USE_LIGHT", "USE_SHADOWS", "USE_GRAIN", "CAN_USE_AR"}));
  EXPECT_EQ(landscapeFlags(false, false, true, true), (V{"USE_GRAIN", "CAN_USE_AR"}));
  EXPECT_EQ(landscapeFlags(true, false, false, false), (V{"USE_LIGHT"}));
}

TEST(ShaderText, FinalProgramGetsExactlyOneVariantThenAR) {
  struct Row {
    bool blur, atmosphere, ar;
    std::vector<std::string> flags;
  };
  const Row rows[] = {
      {true, false, true, {"FIELD_BLUR", "CAN_USE_AR"}},
      {true, false, false, {"FIELD_BLUR"}},
      {false, true, false, {"ATMOSPHERE"}},
      {true, true, false, {"ATMOSPHERE_AND_FIELD_BLUR"}},
      {false, false, false, {"DEFAULT"}},
      {false, false, true, {"DEFAULT", "CAN_USE_AR"}},
  };
  for (const auto& r : rows) EXPECT_EQ(finalFlags(r.blur, r.atmosphere, r.ar), r.flags);
  EXPECT_EQ(shaderText("S", finalFlags(true, false, true)),
            "#version 300 es\n #define FIELD_BLUR\n #define CAN_USE_AR\n S");
}

TEST(RendererSettings, FrameRateIs60OnlyForSixtyUpdatesPerSecond) {
  struct Row {
    float interval;
    int fps;
  };
  const Row rows[] = {{1.0f / 60, 60}, {1.0f / 50, 30}, {1.0f / 30, 30}, {1.0f / 120, 60}, {1.0f, 30}, {0.0f, 30}};
  for (const auto& r : rows) EXPECT_EQ(preferredFPSForInterval(r.interval), r.fps) << r.interval;
}

TEST(RendererSettings, NoiseRatioIsIntegerDivisionBy256) {
  EXPECT_EQ(noiseRatioForTexSize(1024), 4.0f);
  EXPECT_EQ(noiseRatioForTexSize(300), 1.0f);
  EXPECT_EQ(noiseRatioForTexSize(200), 0.0f);
}

TEST(LandscapeTexture, FillByte) {
  EXPECT_EQ(landscapeFillByte(true, false, false), 128);
  EXPECT_EQ(landscapeFillByte(false, true, false), 128);
  EXPECT_EQ(landscapeFillByte(false, false, true), 128);
  EXPECT_EQ(landscapeFillByte(false, false, false), 255);
}

// A colour image whose pixel (r, c) is (r mod 251, c mod 251, 7, 255).
std::vector<uint8_t> patterned(int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      uint8_t* p = &rgba[(static_cast<size_t>(r) * w + c) * 4];
      p[0] = r % 251;
      p[1] = c % 251;
      p[2] = 7;
      p[3] = 255;
    }
  return rgba;
}

TEST(LandscapeTexture, WiderImageIsCroppedAndShorterOneLeavesTheFill) {
  const int tex = 1024;
  auto src = patterned(1200, 900);
  auto rgb = landscapeTextureImage(src.data(), 1200, 900, tex, 128, false);
  ASSERT_EQ(rgb.size(), size_t(tex) * tex * 3);
  auto at = [&](int r, int c) { return &rgb[(size_t(r) * tex + c) * 3]; };
  EXPECT_EQ(at(0, 0)[2], 7);
  EXPECT_EQ(at(899, 1023)[0], 899 % 251);
  EXPECT_EQ(at(899, 1023)[1], 1023 % 251);
  EXPECT_EQ(at(500, 700)[1], 700 % 251);
  for (int r : {900, 1000, 1023})
    for (int c : {0, 512, 1023})
      for (int k = 0; k < 3; ++k) EXPECT_EQ(at(r, c)[k], 128) << r << "," << c;
}

TEST(LandscapeTexture, SmallImageSitsTopLeftInTheFill) {
  auto src = patterned(10, 5);
  auto rgb = landscapeTextureImage(src.data(), 10, 5, 16, 255, false);
  EXPECT_EQ(rgb[(4 * 16 + 9) * 3 + 0], 4);
  EXPECT_EQ(rgb[(4 * 16 + 10) * 3 + 0], 255);
  EXPECT_EQ(rgb[(5 * 16 + 0) * 3 + 2], 255);
}

TEST(LandscapeTexture, FastModeCopiesNothing) {
  auto src = patterned(16, 16);
  auto rgb = landscapeTextureImage(src.data(), 16, 16, 16, 128, true);
  ASSERT_EQ(rgb.size(), 16u * 16 * 3);
  EXPECT_EQ(std::set<uint8_t>(rgb.begin(), rgb.end()).count(7), 0u);
}

TEST(NoiseTexture, TexelsFollowThePermutationAndGradients) {
  auto px = noiseTextureImage();
  ASSERT_EQ(px.size(), 256u * 256 * 4);
  const uint8_t* P = perlinPermutation();
  EXPECT_EQ(P[0], 151);
  EXPECT_EQ(P[5], 15);
  // Row 0, column 0: v = P[(151 + 0) mod 256] = P[151].
  EXPECT_EQ(px[3], P[151]);
  const int gradients[16][3] = {{0, 1, 1},  {0, 1, -1},  {0, -1, 1}, {0, -1, -1}, {1, 0, 1},  {1, 0, -1},
                                {-1, 0, 1}, {-1, 0, -1}, {1, 1, 0},  {1, -1, 0},  {-1, 1, 0}, {-1, -1, 0},
                                {1, 0, -1}, {-1, 0, -1}, {0, -1, 1}, {0, 1, 1}};
  for (auto [i, j] : {std::pair{0, 0}, {3, 250}, {255, 255}, {128, 17}}) {
    const uint8_t* t = &px[(size_t(i) * 256 + j) * 4];
    int v = P[(P[i] + j) % 256];
    EXPECT_EQ(t[3], v);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t[k], gradients[v % 16][k] * 64 + 64);
  }
}

TEST(BlockSelection, CentralFiveByFive) {
  auto b49 = centralBlocks(49, 5);
  ASSERT_EQ(b49.size(), 25u);
  for (int i : b49) {
    EXPECT_GE(i / 7, 1);
    EXPECT_LE(i / 7, 5);
    EXPECT_GE(i % 7, 1);
    EXPECT_LE(i % 7, 5);
  }
  EXPECT_EQ(centralBlocks(25, 5).size(), 25u);
  EXPECT_EQ(centralBlocks(16, 5).size(), 16u);
  EXPECT_TRUE(centralBlocks(0, 5).empty());
}

TEST(BlockSelection, FrustumRebuildFrames) {
  // The caller resets the count on a rebuild and adds one per frame.
  auto rebuildFrames = [](int every) {
    std::vector<int> frames;
    int count = 0;
    for (int frame = 1; frame <= 8; ++frame) {
      if (frustumRebuildDue(count, every)) {
        frames.push_back(frame);
        count = 0;
      }
      ++count;
    }
    return frames;
  };
  EXPECT_EQ(rebuildFrames(1), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(rebuildFrames(3), (std::vector<int>{1, 4, 7}));
  EXPECT_EQ(rebuildFrames(0), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The depth blur's share, frame by frame: none while the camera moves (projection or model-view
// changed), back linearly over a quarter of a second once it rests, whole after a jump; and whether
// the frame moved (a resting frame during the fade did not).
TEST(MovingViewBlur, LeftOutWhileTheCameraMovesAndFadedBackInOnceItRests) {
  float a[16] = {}, b[16] = {}, zoomed[16] = {};
  for (int i = 0; i < 16; i += 5) a[i] = b[i] = zoomed[i] = 1;
  b[12] = 3;          // the eye moved
  zoomed[0] = 1.25f;  // the same eye, a narrower projection
  const float* identity = a;
  struct Step {
    const float* projection;
    const float* modelView;
    double now;
    float weight;
    bool moved;  // the camera differs from the frame's before
    const char* what;
  };
  const Step steps[] = {
      {identity, a, 10.0, 1, false, "first frame"},
      {identity, a, 10.1, 1, false, "still"},
      {identity, b, 10.2, 0, true, "moved"},
      {identity, b, 10.2, 0, false, "rests, no time gone by"},
      {identity, b, 10.2625, 0.25f, false, "a quarter of the fade"},
      {identity, b, 10.325, 0.5f, false, "half the fade"},
      {identity, b, 10.45, 1, false, "the fade is over"},
      {identity, b, 11.0, 1, false, "still"},
      {zoomed, b, 11.1, 0, true, "zoomed"},
      {zoomed, b, 11.2, 0.4f, false, "resting after the zoom"},
      {identity, b, 11.2, 0, true, "zoomed out during the fade"},
  };
  MovingViewBlur blur;
  for (const Step& s : steps) {
    EXPECT_NEAR(blur.blurWeight(s.projection, s.modelView, s.now), s.weight, 1e-6) << s.what;
    EXPECT_EQ(blur.moved(), s.moved) << s.what;
  }
  // A jump: the next frame counts as still, whatever the camera and the time.
  blur.forget();
  EXPECT_FALSE(blur.moved());
  EXPECT_EQ(blur.blurWeight(identity, a, 11.2), 1.0f);
  EXPECT_FALSE(blur.moved());
  EXPECT_EQ(blur.blurWeight(identity, a, 11.3), 1.0f);
}

}  // namespace
