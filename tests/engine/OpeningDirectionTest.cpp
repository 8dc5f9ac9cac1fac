// The opening view direction of a wired panorama: the direction whose screen centre meets the
// farthest terrain inside the visibility distance, measured by the centre ray.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/EngineViewController.h"
#include "engine/PanoramaWiring.h"
#include "platform/RunLoop.h"
#include "settings/Manager.h"
#include "tests/support/TileFixture.h"

namespace {

constexpr float kLatitude = 46.5f, kLongitude = 7.5f;
constexpr double kPixel = 37.7323;

// Grid position of the observer (x east, y south in pixels of the whole grid).
double observerX() { return (kLongitude - 5.9) * 9460.0 / 4.6; }
double observerY() { return (47.85 - kLatitude) * 6048.0 / 2.05; }

// A plain at 1200 m with two walls 800 m high: one 3 km out between azimuths 30° and 60°, one
// 6 km out between 197.5° and 222.5° (the search's 5° grid meets it from 200° to 220°).
double twoWalls(double gx, double gy) {
  const double east = (gx - observerX()) * kPixel, north = (observerY() - gy) * kPixel;
  const double distance = std::hypot(east, north);
  double azimuth = std::atan2(east, north) * 180 / M_PI;
  if (azimuth < 0) azimuth += 360;
  if (distance > 3000 && azimuth > 30 && azimuth < 60) return 2000;
  if (distance > 6000 && azimuth > 197.5 && azimuth < 222.5) return 2000;
  return 1200;
}

TEST(OpeningDirection, FacesTheFarthestTerrainWithinSight) {
  auto& loop = platform::RunLoop::main();
  loop.setManualClock(true);
  testsupport::TempDir dir;
  testsupport::writeTerrainAround(dir.path(), kLatitude, kLongitude, 9, twoWalls);
  for (const char* name : {"cityCoord.txt", "cityCoord_all.txt", "peakCoord.txt", "userCoord.txt", "passCoord.txt",
                           "glacierCoord.txt", "seeCoord.txt", "buildingCoord.txt", "starCoord.txt",
                           "constellationCoord.txt", "linkedStarMesh.txt", "constellationImage.txt"})
    std::ofstream(dir.path() / name).flush();
  auto& manager = testsupport::installTestManager(dir.path(), 9, platform::instantFromUtc({2026, 7, 1, 10, 0, 0}));
  manager.fastMode = true;
  {
    engine::EngineViewController controller(kLatitude, kLongitude, std::nullopt, false, false);
    controller.setMemoryPressureSource([] { return false; });
    engine::wirePanoramaStages(controller);
    for (int i = 0; i < 100 && !controller.ready && loop.pendingCount() > 0; ++i) loop.runFor(0.1);
    ASSERT_TRUE(controller.ready);
    ASSERT_GT(controller.opening().visibilityDistance, 6500);
    // The far wall, seen level or just above (both meet its face at the same distance).
    const float degrees = controller.yaw * 180 / static_cast<float>(M_PI);
    EXPECT_GT(degrees, 199.9f);
    EXPECT_LT(degrees, 220.1f);
    const float elevation = (controller.roll - static_cast<float>(M_PI / 2)) * 180 / static_cast<float>(M_PI);
    EXPECT_GT(elevation, -0.01f);
    EXPECT_LT(elevation, 5.01f);
    controller.removeAll();
  }
  while (loop.pendingCount() > 0) loop.runFor(1);
  settings::Manager::setSharedInstance(nullptr);
  platform::Resources::resetSearchPath();
}

}  // namespace
