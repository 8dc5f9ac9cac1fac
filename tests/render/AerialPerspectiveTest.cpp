// The air's pure parts: the horizon colour by the light of the hour and the haze, the air's share
// by graphics preset (also as the renderer reads it from the settings), and its extinction.
#include <gtest/gtest.h>

#include <cmath>

#include "astro/LightValues.h"
#include "render/AerialPerspective.h"
#include "render/RendererSettings.h"
#include "settings/Manager.h"
#include "tests/support/TileFixture.h"

namespace {

using namespace render;
using settings::GraphicsPreset;

float luma(const std::array<float, 3>& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

SkyLight noon() { return SkyLight{0.85f, 0.1f, {1, 1, 1}, 2.5f}; }

TEST(AerialPerspective, TheHorizonIsPaleBlueByDayWarmAtSunsetAndDarkAtNight) {
  // The light the sun gives at noon, 2° below the horizon in the evening and deep below at night.
  const auto at = [](float elevation, int hour) {
    const astro::LightValues v = astro::computeLightValues(elevation, 270, hour, 27000);
    return SkyLight{v.luminosity, v.sunsetIntensity, {v.sunSetColorX, v.sunSetColorY, v.sunSetColorZ}, 2.5f};
  };
  const auto day = horizonColour(at(60, 13)), sunset = horizonColour(at(-2, 19)), night = horizonColour(at(-30, 23));
  EXPECT_GT(day[2], day[0] + 0.1f);  // blue over red
  EXPECT_GT(luma(day), 0.6f);        // and bright: the pale rim of a clear sky
  EXPECT_GT(sunset[0], sunset[2]);   // red over blue
  EXPECT_LT(luma(night), luma(day) / 4);
  for (const auto& c : {day, sunset, night})
    for (float v : c) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1.0f);
    }
}

TEST(AerialPerspective, HazeWhitensTheHorizonAndThickensTheAirWithoutTintingIt) {
  SkyLight clear = noon(), hazy = noon();
  clear.turbidity = 1.5f;
  hazy.turbidity = 6.0f;
  const auto c = horizonColour(clear), h = horizonColour(hazy);
  EXPECT_LT(h[2] - h[0], (c[2] - c[0]) / 2) << "the blue cast of the horizon at least halved";
  const AirUniforms a = airUniforms(clear, 1), b = airUniforms(hazy, 1);
  // Haze is grey; the molecules scatter blue most, red least, whatever the haze.
  EXPECT_EQ(b.mie[0], b.mie[2]);
  EXPECT_GT(b.mie[0], 4 * a.mie[0]);
  EXPECT_EQ(a.rayleigh, b.rayleigh);
  EXPECT_GT(a.rayleigh[2], 4 * a.rayleigh[0]);
  // The haze lies low: most of it under 1.5 km, the molecules' up to some 8 km.
  EXPECT_LT(a.mieScaleHeight, 1500);
  EXPECT_GT(a.rayleighScaleHeight, 6000);
}

// Extinction of green light per metre at `altitude` in an exponential atmosphere.
float extinctionAt(const AirUniforms& a, float altitude) {
  return a.rayleigh[1] * std::exp(-altitude / a.rayleighScaleHeight) +
         a.mie[1] * std::exp(-altitude / a.mieScaleHeight);
}

TEST(AerialPerspective, TheAlpsShowFromTheLowlandsOnAClearDayAndHazeShortensTheView) {
  // Koschmieder: an object stays seen while its contrast is above 2 %, up to 3.9 / extinction.
  // On a clear day the Alps are seen some 100 km and more from the lowlands' 500 m; a hazy summer
  // day keeps 30–60 km there; the clean air at 3000 m shows 200 km and more.
  SkyLight light = noon();
  light.turbidity = 2.0f;
  const AirUniforms clear = airUniforms(light, 1);
  EXPECT_GT(3.9f / extinctionAt(clear, 500), 100000);
  EXPECT_GT(3.9f / extinctionAt(clear, 3000), 200000);
  light.turbidity = 4.0f;
  const float hazy = 3.9f / extinctionAt(airUniforms(light, 1), 500);
  EXPECT_GT(hazy, 30000);
  EXPECT_LT(hazy, 60000);
}

TEST(AerialPerspective, TheShareScalesTheAirAndNoneLeavesTheTerrainAsItIs) {
  const AirUniforms whole = airUniforms(noon(), 1), half = airUniforms(noon(), 0.5f), none = airUniforms(noon(), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(half.rayleigh[i], whole.rayleigh[i] / 2);
    EXPECT_FLOAT_EQ(half.mie[i], whole.mie[i] / 2);
    EXPECT_EQ(none.rayleigh[i], 0.0f);
    EXPECT_EQ(none.mie[i], 0.0f);
  }
  EXPECT_EQ(none.strength, 0.0f);
  EXPECT_EQ(airUniforms(noon(), 3).strength, 1.0f);
}

TEST(AerialPerspective, TheAirIsOffOnMinimalReducedOnLowAndWholeAbove) {
  struct Row {
    std::optional<GraphicsPreset> preset;
    bool fast, atmosphere;
    float share;
  };
  const Row rows[] = {
      {GraphicsPreset::Minimal, false, true, 0},
      {GraphicsPreset::Low, false, false, 0.5f},
      {GraphicsPreset::Medium, false, true, 1},
      {GraphicsPreset::Maximum, false, true, 1},
      {GraphicsPreset::Medium, true, true, 0},  // fast mode draws no air
      {std::nullopt, false, true, 1},           // choices changed one by one: the switch decides
      {std::nullopt, false, false, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(aerialPerspectiveFor(r.preset, r.fast, r.atmosphere), r.share)
        << (r.preset ? settings::presetName(*r.preset) : "custom") << " fast " << r.fast;
}

TEST(AerialPerspective, TheRendererTakesTheShareOfThePresetChosen) {
  platform::Resources::setSearchPath({testsupport::repositoryResources()});
  testsupport::TempDir dir;
  platform::UserDefaults defaults{dir.path() / "defaults.plist"};
  settings::ManagerEnvironment env;
  env.documents = dir.path() / "documents";
  env.caches = dir.path() / "caches";
  env.bundleVersion = "test";
  env.defaults = &defaults;
  settings::Manager m(env);
  m.setMinimalGraphics();
  EXPECT_EQ(RendererSettings::from(m).aerialPerspective, 0.0f);
  // The low preset turns the other effects off; the air stays, at half.
  m.setLowGraphics();
  EXPECT_EQ(RendererSettings::from(m).aerialPerspective, 0.5f);
  m.setMediumGraphics();
  EXPECT_EQ(RendererSettings::from(m).aerialPerspective, 1.0f);
  m.setFastMode(true);
  EXPECT_EQ(RendererSettings::from(m).aerialPerspective, 0.0f);
  platform::Resources::resetSearchPath();
}

}  // namespace
