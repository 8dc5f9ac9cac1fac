#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/EngineViewController.h"
#include "engine/PanoramaWiring.h"
#include "platform/RunLoop.h"
#include "settings/Manager.h"
#include "tests/support/FakeRenderer.h"
#include "tests/support/TileFixture.h"

using namespace engine;

namespace {

// A panorama with its real stages (sky, places) on a small generated terrain with three stars.
class TimeOfDay : public ::testing::Test {
 protected:
  void SetUp() override {
    loop.setManualClock(true);
    const auto folder = dir.path() / "resources";
    std::filesystem::create_directories(folder);
    testsupport::writeTerrainAround(folder, 46.5f, 7.5f, 9, [](double x, double y) { return 900 + 0.1 * x; });
    std::ofstream(folder / "starCoord.txt") << "Vega\t18\t36\t38\t47\t0.03\t25\n"
                                               "Deneb\t20\t41\t45\t17\t1.25\t25\n"
                                               "Altair\t19\t50\t8\t52\t0.77\t25\n";
    std::ofstream(folder / "cityCoord.txt") << "Thun\t46.7580000\t7.6280000\t3\t412\n";
    for (const char* name :
         {"peakCoord.txt", "cityCoord_all.txt", "userCoord.txt", "passCoord.txt", "glacierCoord.txt", "seeCoord.txt",
          "buildingCoord.txt", "constellationCoord.txt", "linkedStarMesh.txt", "constellationImage.txt"})
      std::ofstream(folder / name).flush();
    // 22:00 civil time on a December night.
    testsupport::installTestManager(dir.path(), 9, platform::instantFromUtc({2026, 12, 13, 21, 0, 0}));
    controller = std::make_unique<EngineViewController>(46.5f, 7.5f, std::nullopt, false, false);
    controller->setMemoryPressureSource([] { return false; });
    wirePanoramaStages(*controller);
    controller->setRendererFactory([this](const scene::RendererCreation& creation, scene::SceneModel&) {
      created = creation;
      auto r = std::make_unique<testsupport::FakeRenderer>();
      renderer = r.get();
      return r;
    });
    for (int i = 0; i < 100 && !controller->ready && loop.pendingCount() > 0; ++i) loop.runFor(0.1);
    ASSERT_TRUE(controller->ready);
  }
  void TearDown() override {
    controller.reset();
    while (loop.pendingCount() > 0) loop.runFor(1);
    settings::Manager::setSharedInstance(nullptr);
    platform::Resources::resetSearchPath();
  }

  static std::array<float, 3> star(const std::vector<float>& vertices, int i) {
    return {vertices[4 * i], vertices[4 * i + 1], vertices[4 * i + 2]};
  }
  static float angleBetween(std::array<float, 3> a, std::array<float, 3> b) {
    const float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const float c = dot / std::hypot(a[0], a[1], a[2]) / std::hypot(b[0], b[1], b[2]);
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * 180 / 3.14159265f;
  }

  platform::RunLoop& loop = platform::RunLoop::main();
  testsupport::TempDir dir;
  std::unique_ptr<EngineViewController> controller;
  scene::RendererCreation created;
  testsupport::FakeRenderer* renderer = nullptr;
};

}  // namespace

TEST_F(TimeOfDay, ChangingTheTimeMovesStarsMoonAndSunAndReachesTheRenderer) {
  ASSERT_GE(created.starsSize, 3);
  controller->changeLighting(22.0f / 24);
  controller->changeLighting(2.0f / 24);
  controller->changeLighting(12.0f / 24);
  ASSERT_EQ(renderer->skies.size(), 3u);
  const auto& at22 = renderer->skies[0];
  const auto& at2 = renderer->skies[1];
  const auto& at12 = renderer->skies[2];
  EXPECT_EQ(at22.hour, 22);
  EXPECT_EQ(at2.hour, 2);
  EXPECT_EQ(controller->hour, 12);
  EXPECT_EQ(controller->minute, 0);
  // The loaded sky is the 22:00 sky (to the single-precision sidereal time); four hours later every star has turned
  // about 60° with the sky (15° an hour about the pole; less for the stars near it).
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(angleBetween(star(created.stars, i), star(at22.stars, i)), 0.1f) << i;
    EXPECT_GT(angleBetween(star(at22.stars, i), star(at2.stars, i)), 25.0f) << i;
  }
  // The moon moves with the time, the sun rises by noon, the stars fade.
  ASSERT_EQ(at22.moonVertices.size(), 4u);
  EXPECT_GT(angleBetween({at22.moonVertices[0], at22.moonVertices[1], at22.moonVertices[2]},
                         {at2.moonVertices[0], at2.moonVertices[1], at2.moonVertices[2]}),
            25.0f);
  EXPECT_LT(at22.lightY, 0);
  EXPECT_GT(at12.lightY, 0);
  EXPECT_GT(at22.star_alpha, at12.star_alpha);
  EXPECT_LT(at22.luminosity, at12.luminosity);
}

TEST_F(TimeOfDay, TheCurrentSkyCanBeHandedOverAgainWithoutChangingTheTime) {
  controller->changeLighting(-1);
  ASSERT_EQ(renderer->skies.size(), 1u);
  EXPECT_EQ(renderer->skies[0].hour, 22);
  EXPECT_NEAR(renderer->skies[0].lighting, 22.0f / 24, 1e-6);
  EXPECT_EQ(renderer->skies[0].stars, created.stars);
}
