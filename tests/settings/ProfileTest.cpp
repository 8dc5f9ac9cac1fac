#include <gtest/gtest.h>

#include <cmath>

#include "settings/Manager.h"
#include "tests/support/TileFixture.h"

using namespace settings;
using testsupport::TempDir;

namespace {

class Profile : public ::testing::Test {
 protected:
  void SetUp() override { platform::Resources::setSearchPath({testsupport::repositoryResources()}); }
  void TearDown() override { platform::Resources::resetSearchPath(); }
  std::unique_ptr<Manager> make(int width = 1280, int height = 720, bool phone = false) {
    ManagerEnvironment env;
    env.documents = dir.path() / "documents";
    env.caches = dir.path() / "caches";
    env.bundleVersion = "test";
    env.defaults = &defaults;
    env.screenWidth = width;
    env.screenHeight = height;
    env.phoneIdiom = phone;
    return std::make_unique<Manager>(env);
  }
  TempDir dir;
  platform::UserDefaults defaults{dir.path() / "defaults.plist"};
};

constexpr double kDeg = M_PI / 180;

}  // namespace

TEST(DeviceProfile, CapabilitiesMapOntoThePresets) {
  using R = DeviceCapabilities::Renderer;
  constexpr uint64_t G = 1ull << 30;
  struct Case {
    int cores;
    uint64_t memory;
    R renderer;
    GraphicsPreset preset;
  } cases[] = {
      {1, 16 * G, R::Hardware, GraphicsPreset::Minimal},  // too few cores
      {8, 1 * G, R::Hardware, GraphicsPreset::Minimal},   // too little memory
      {2, 24 * G, R::Software, GraphicsPreset::Low},      // llvmpipe
      {16, 64 * G, R::Unknown, GraphicsPreset::Low},      // not probed yet
      {2, 4 * G, R::Hardware, GraphicsPreset::Medium},   {4, 4 * G, R::Hardware, GraphicsPreset::High},
      {4, 8 * G, R::Hardware, GraphicsPreset::VeryHigh}, {8, 8 * G, R::Hardware, GraphicsPreset::MoreVeryHigh},
      {8, 16 * G, R::Hardware, GraphicsPreset::Extreme}, {16, 32 * G, R::Hardware, GraphicsPreset::Maximum},
  };
  for (const auto& c : cases) {
    DeviceCapabilities d{c.cores, c.memory, c.renderer};
    EXPECT_EQ(presetForDevice(d), c.preset) << c.cores << " cores, " << (c.memory >> 30) << " GiB";
  }
  EXPECT_EQ(DeviceCapabilities::rendererFromName("llvmpipe (LLVM 15.0.6, 256 bits)"), R::Software);
  EXPECT_EQ(DeviceCapabilities::rendererFromName("AMD Radeon RX 6600 (radeonsi)"), R::Hardware);
  EXPECT_EQ(presetFromName("more-very-high"), GraphicsPreset::MoreVeryHigh);
  EXPECT_FALSE(presetFromName("ultra"));
}

TEST_F(Profile, PresetRowsAreAppliedAndStored) {
  auto m = make();
  struct Case {
    void (Manager::*apply)();
    int angle, tiles, fastAdd, perf;
    bool effects;
  } cases[] = {
      {&Manager::setMinimalGraphics, 1, 25, 1, 1, false},  {&Manager::setLowGraphics, 2, 49, 1, 1, false},
      {&Manager::setMediumGraphics, 2, 81, 1, 1, true},    {&Manager::setHighGraphics, 3, 169, 1, 2, true},
      {&Manager::setVeryHighGraphics, 3, 169, 1, 3, true}, {&Manager::setMoreVeryHighGraphics, 3, 169, 1, 4, true},
      {&Manager::setExtremeGraphics, 3, 225, 1, 4, true},  {&Manager::setMaximumGraphics, 3, 289, 2, 5, true},
  };
  for (const auto& c : cases) {
    ((*m).*c.apply)();
    EXPECT_EQ(m->viewAngle, c.angle);
    EXPECT_EQ(m->neighboorsImagesNumber, c.tiles);
    EXPECT_EQ(m->originalNeighboorsImagesNumber, c.tiles);
    EXPECT_EQ(m->fastModeAdd, c.fastAdd);
    EXPECT_EQ(m->performances, c.perf);
    EXPECT_EQ(m->useAtmosphere, c.effects);
    EXPECT_FALSE(m->useShadows);
    auto stored = *platform::readPlist(m->settingPath);
    EXPECT_EQ(stored["IMAGE_NUMBER"].intValue(), c.tiles);
    EXPECT_EQ(stored["GRAIN"].boolValue(), c.effects);
  }
}

TEST_F(Profile, DerivedValues) {
  auto m = make();
  struct Case {
    int tiles;
    float visibility;
    int texSize;
  } cases[] = {{25, 21092.36f, 2048},  {49, 29204.80f, 2048},  {81, 37317.24f, 2048},
               {169, 53542.13f, 4096}, {289, 69767.02f, 4096}, {9, 12979.91f, 1024}};
  for (const auto& c : cases) {
    m->neighboorsImagesNumber = c.tiles;
    m->setVisibilityDistance();
    m->setFOVAndUpdateMotion();
    EXPECT_NEAR(m->visibilityDistance, c.visibility, 0.05f) << c.tiles;
    EXPECT_EQ(m->texSize, c.texSize) << c.tiles;
    EXPECT_EQ(m->texCount, 9);
  }
  struct Rate {
    int performances;
    float interval;
    int frames;
  } rates[] = {{1, 1 / 30.f, 3}, {2, 1 / 45.f, 2},  {3, 1 / 60.f, 1},
               {4, 1 / 90.f, 1}, {5, 1 / 120.f, 1}, {7, 1 / 60.f, 1}};
  for (const auto& r : rates) {
    m->performances = r.performances;
    m->setFOVAndUpdateMotion();
    EXPECT_FLOAT_EQ(m->updateMotionInterval, r.interval);
    EXPECT_EQ(m->frustumDetectionFrame, r.frames);
  }
}

TEST_F(Profile, FieldOfViewInPortraitAndLandscape) {
  auto phone = make(390, 844, true);
  phone->viewAngle = 3;
  phone->deviceOrientation = 1;
  phone->setFOVAndUpdateMotion();
  EXPECT_NEAR(phone->horizontalHalfFOV / kDeg, 17.5, 1e-4);
  EXPECT_NEAR(phone->verticalHalfFOV / kDeg, 37.87, 0.01);
  phone->viewAngle = 9;  // out of range: no field of view
  phone->setFOVAndUpdateMotion();
  EXPECT_EQ(phone->horizontalHalfFOV, 0.0f);

  auto desktop = make(1600, 900);
  desktop->viewAngle = 2;
  desktop->setFOVAndUpdateMotion();
  EXPECT_TRUE(desktop->isLandscape());
  EXPECT_NEAR(desktop->horizontalHalfFOV / kDeg, 22.5, 1e-4);
  EXPECT_NEAR(desktop->verticalHalfFOV / kDeg, 45.0 * 900 / 1600 / 2, 1e-4);
}

TEST_F(Profile, FastModeLadderAndDayLightCap) {
  auto m = make();
  struct Case {
    int tiles, add, expected;
  } cases[] = {{289, 2, 441}, {625, 1, 625}, {25, 1, 49}, {50, 1, 50}, {529, 4, 625}};
  for (const auto& c : cases) {
    m->originalNeighboorsImagesNumber = c.tiles;
    m->fastModeAdd = c.add;
    m->enableFastMode();
    EXPECT_EQ(m->neighboorsImagesNumber, c.expected) << c.tiles;
    EXPECT_TRUE(m->useLight);
    EXPECT_FALSE(m->useAtmosphere);
  }
  m->disableFastMode();  // back to the stored settings
  EXPECT_EQ(m->neighboorsImagesNumber, m->settingDictionary["IMAGE_NUMBER"].intValue());
  EXPECT_TRUE(m->useAtmosphere);

  m->settingDictionary["IMAGE_NUMBER"] = 169;
  m->neighboorsImagesNumber = 169;
  m->showDayLight = true;
  m->checkVisibilityForPlaneGameModeAndDayLight();
  EXPECT_EQ(m->neighboorsImagesNumber, 81);
  EXPECT_NEAR(m->visibilityDistance, 37317.24f, 0.05f);
  m->neighboorsImagesNumber = 169;
  m->planeGameMode = true;
  m->checkVisibilityForPlaneGameModeAndDayLight();
  EXPECT_EQ(m->neighboorsImagesNumber, 169);
}

TEST(DeviceProfile, TheLastRendererSeenIsRememberedForTheNextPreset) {
  TempDir dir;
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  auto& defaults = platform::UserDefaults::standard();
  std::string before = defaults.stringForKey("glRenderer");
  defaults.remove("glRenderer");
  EXPECT_EQ(DeviceCapabilities::rememberedRenderer(), DeviceCapabilities::Renderer::Unknown);
  DeviceCapabilities::rememberRenderer("llvmpipe (LLVM 15.0.6, 256 bits)");
  EXPECT_EQ(DeviceCapabilities::rememberedRenderer(), DeviceCapabilities::Renderer::Software);
  EXPECT_EQ(DeviceCapabilities::probe().renderer, DeviceCapabilities::Renderer::Software);
  DeviceCapabilities::rememberRenderer("AMD Radeon RX 6600 (radeonsi, navi23)");
  EXPECT_EQ(DeviceCapabilities::probe().renderer, DeviceCapabilities::Renderer::Hardware);
  DeviceCapabilities::rememberRenderer("");  // nothing known: the remembered one stays
  EXPECT_EQ(DeviceCapabilities::rememberedRenderer(), DeviceCapabilities::Renderer::Hardware);
  // Put the defaults back as they were for the other tests of this process.
  if (before.empty())
    defaults.remove("glRenderer");
  else
    defaults.setString("glRenderer", before);
  unsetenv("XDG_CONFIG_HOME");
}
