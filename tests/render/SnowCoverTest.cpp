// The seasonal snow line over the year, against the Alps' climatology.
#include <gtest/gtest.h>

#include "platform/CivilTime.h"
#include "render/RendererSettings.h"
#include "render/SnowCover.h"
#include "settings/Manager.h"
#include "tests/support/TileFixture.h"

namespace {

using render::seasonalSnowLine;

TEST(SnowCover, TheLineIsLowInWinterAndNearTwentyEightHundredMetresInJuly) {
  // Seasonal snow cover in the northern Alps: down to the lower valleys (800–1200 m) in January
  // and February, near 2700–3000 m in July, highest (about 3000 m) in August, back down towards
  // 1500–2000 m by mid-November.
  struct Row {
    int month, day;
    float low, high;
  };
  const Row rows[] = {
      {1, 15, 800, 1200}, {2, 15, 800, 1100}, {7, 15, 2650, 3000}, {8, 15, 2850, 3050}, {11, 15, 1400, 2100}};
  for (const Row& r : rows) {
    EXPECT_GE(seasonalSnowLine(r.month, r.day), r.low) << r.month;
    EXPECT_LE(seasonalSnowLine(r.month, r.day), r.high) << r.month;
  }
  // Rising through spring, falling through autumn.
  for (int m = 3; m < 8; ++m) EXPECT_LT(seasonalSnowLine(m, 15), seasonalSnowLine(m + 1, 15)) << m;
  for (int m = 9; m < 12; ++m) EXPECT_GT(seasonalSnowLine(m, 15), seasonalSnowLine(m + 1, 15)) << m;
}

TEST(SnowCover, TheRendererTakesTheLineOfTheDateAndNoneOverAnalysisOrWhiteColours) {
  platform::Resources::setSearchPath({testsupport::repositoryResources()});
  testsupport::TempDir dir;
  platform::UserDefaults defaults{dir.path() / "defaults.plist"};
  settings::ManagerEnvironment env;
  env.documents = dir.path() / "documents";
  env.caches = dir.path() / "caches";
  env.bundleVersion = "test";
  env.defaults = &defaults;
  settings::Manager m(env);
  m.checkDate(platform::instantFromSwissCivil({2026, 7, 15, 15, 0, 0}));
  const float july = render::RendererSettings::from(m).snowLine;
  m.checkDate(platform::instantFromSwissCivil({2026, 1, 15, 10, 0, 0}));
  const float january = render::RendererSettings::from(m).snowLine;
  EXPECT_GT(july, 2600);
  EXPECT_LT(january, 1300);
  // The slope and day-light shadings and the white colours of fast mode show no snow: its line
  // lies above every summit.
  m.showSlope = true;
  EXPECT_GT(render::RendererSettings::from(m).snowLine, 9000);
  m.showSlope = false;
  m.showDayLight = true;
  EXPECT_GT(render::RendererSettings::from(m).snowLine, 9000);
  m.showDayLight = false;
  m.setFastMode(true);
  EXPECT_GT(render::RendererSettings::from(m).snowLine, 9000);
  platform::Resources::resetSearchPath();
}

}  // namespace
