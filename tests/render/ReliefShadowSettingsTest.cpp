// Which renderers draw the relief's shadows: from the stored preset and the display choices.
#include <gtest/gtest.h>

#include "render/RendererSettings.h"
#include "settings/Manager.h"
#include "tests/support/TileFixture.h"

namespace {

using settings::GraphicsPreset;

TEST(ReliefShadowSettings, OffOnTheMinimalPresetInFastModeTheFlightGameUnlitAndOverAnalysisShadings) {
  struct Case {
    const char* what;
    std::optional<GraphicsPreset> preset;
    bool fast, lit, analysis, plane, expected;
  };
  const Case cases[] = {
      {"medium", GraphicsPreset::Medium, false, true, false, false, true},
      {"low", GraphicsPreset::Low, false, true, false, false, true},
      {"choices one by one", std::nullopt, false, true, false, false, true},
      {"minimal", GraphicsPreset::Minimal, false, true, false, false, false},
      {"fast mode", GraphicsPreset::Maximum, true, true, false, false, false},
      {"unlit", GraphicsPreset::Medium, false, false, false, false, false},
      {"slope or day-light shading", GraphicsPreset::Medium, false, true, true, false, false},
      {"flight game", GraphicsPreset::Medium, false, true, false, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render::reliefShadowsFor(c.preset, c.fast, c.lit, c.analysis, c.plane), c.expected) << c.what;
}

TEST(ReliefShadowSettings, TheRendererTakesThemFromTheSharedSettings) {
  platform::Resources::setSearchPath({testsupport::repositoryResources()});
  testsupport::TempDir dir;
  platform::UserDefaults defaults{dir.path() / "defaults.plist"};
  settings::ManagerEnvironment env;
  env.documents = dir.path() / "documents";
  env.caches = dir.path() / "caches";
  env.bundleVersion = "test";
  env.defaults = &defaults;
  settings::Manager m(env);
  m.applyPreset(GraphicsPreset::Medium);
  EXPECT_TRUE(render::RendererSettings::from(m).reliefShadows);
  m.showDayLight = true;
  EXPECT_FALSE(render::RendererSettings::from(m).reliefShadows);
  m.showDayLight = false;
  m.applyPreset(GraphicsPreset::Minimal);
  EXPECT_FALSE(render::RendererSettings::from(m).reliefShadows);
  m.applyPreset(GraphicsPreset::Medium);
  m.setFastMode(true);
  EXPECT_FALSE(render::RendererSettings::from(m).reliefShadows);
  platform::Resources::resetSearchPath();
}

}  // namespace
