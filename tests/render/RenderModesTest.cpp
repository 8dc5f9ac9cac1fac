// Lighting and render modes: the value table, the animated change, the variant cycle, label
// colours, the handle texts and star visibility.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Localization.h"
#include "platform/RunLoop.h"
#include "render/RenderModes.h"

namespace {

using render::RenderModes;
using scene::FrameState;

struct ModesFixture : ::testing::Test {
  ModesFixture() {
    loop.setManualClock(true);
    modes.light.lightX = 100;
    modes.light.lightY = 200;
    modes.light.lightZ = 300;
    modes.light.luminosity = 0.6f;
    modes.light.skyLuminosity = 0.7f;
    modes.light.star_alpha = 0.5f;
    modes.hooks.showAction = [this](const std::string& text) { actions.push_back(text); };
    modes.hooks.hideLabels = [this] { ++hidden; };
  }
  // Runs the change timer until it stops; returns the number of ticks.
  int runChange() {
    int ticks = 0;
    while (modes.changeRunning() && ticks < 1000) {
      loop.runFor(0.005);
      ++ticks;
    }
    return ticks;
  }
  platform::RunLoop loop;
  scene::FrameState r;
  RenderModes modes{r, loop};
  std::vector<std::string> actions;
  int hidden = 0;
};

TEST_F(ModesFixture, RealAndDesignValues) {
  modes.yaw = 0;
  modes.glOriginX = 10;
  modes.glOriginY = 20;
  modes.observerAltitude = 1500;
  modes.displayMode = modes.newDisplayMode = 0;
  modes.setGlRenderValues();
  EXPECT_FLOAT_EQ(r.light_x, 100);
  EXPECT_FLOAT_EQ(r.light_y, 200);
  EXPECT_FLOAT_EQ(r.light_lum, 0.6f);
  EXPECT_FLOAT_EQ(r.sky_lum, 0.7f);
  EXPECT_FLOAT_EQ(r.edgeIntensity, 1.0f);
  EXPECT_FLOAT_EQ(r.star_color_alpha, 0.5f);
  EXPECT_FLOAT_EQ(r.shadowAmount, 0.4f);

  modes.displayMode = modes.newDisplayMode = 1;
  modes.setGlRenderValues();
  EXPECT_FLOAT_EQ(r.light_x, 10 + 25000);
  EXPECT_FLOAT_EQ(r.light_y, 1500 + 5000);
  EXPECT_NEAR(r.light_z, 20, 1e-3);
  EXPECT_FLOAT_EQ(r.light_lum, 0.75f);
  EXPECT_FLOAT_EQ(r.light_specular, 0);
  EXPECT_FLOAT_EQ(r.sky_lum, 5);
  EXPECT_FLOAT_EQ(r.edgeIntensity, 2.2f);
  EXPECT_FLOAT_EQ(r.star_color_x, 0.8f);
  EXPECT_FLOAT_EQ(r.sunset_color_x, 0);
  EXPECT_NEAR(r.shadowAmount, 0.01f, 1e-6);
  EXPECT_FLOAT_EQ(r.fogIntensity, 0.6f);
}

TEST_F(ModesFixture, DayLightShadingRemovesRealEdgesOnly) {
  modes.showDayLight = true;
  modes.setGlRenderValues();
  EXPECT_FLOAT_EQ(r.edgeIntensity, 0);
  modes.displayMode = modes.newDisplayMode = 1;
  modes.setGlRenderValues();
  EXPECT_FLOAT_EQ(r.edgeIntensity, 2.2f);
}

TEST_F(ModesFixture, ChangeTakesAHundredStepsAndEndsExactly) {
  modes.renderingButtonPressed();
  ASSERT_TRUE(modes.changeRunning());
  EXPECT_FALSE(modes.displayTarget);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(actions, std::vector<std::string>{platform::tr("design")});
  // Halfway the renderer is between the two modes.
  for (int i = 0; i < 49; ++i) loop.runFor(0.005);
  EXPECT_NEAR(r.displayMode, 0.5f, 0.011f);
  EXPECT_GT(r.light_lum, 0.6f);
  EXPECT_LT(r.light_lum, 0.75f);
  int ticks = 49 + runChange();
  EXPECT_GE(ticks, 98);
  EXPECT_LE(ticks, 101);
  EXPECT_EQ(modes.displayMode, 1.0f);
  EXPECT_TRUE(modes.displayTarget);
  // Finished: further updates keep it exactly on design.
  modes.setGlRenderValues();
  EXPECT_EQ(modes.displayMode, 1.0f);
  EXPECT_FLOAT_EQ(r.displayMode, 1.0f);
}

TEST_F(ModesFixture, ButtonDoesNothingDuringAChangeOrWithGesturesDisabled) {
  modes.renderingButtonPressed();
  loop.runFor(0.05);
  const float during = modes.displayMode;
  modes.renderingButtonPressed();
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_EQ(modes.newDisplayMode, 1.0f);
  EXPECT_EQ(modes.displayMode, during);
  runChange();
  modes.disableGesture = true;
  modes.renderingButtonPressed();
  EXPECT_EQ(actions.size(), 1u);
}

TEST_F(ModesFixture, CycleRealDesignNightReal) {
  modes.renderingButtonPressed();
  runChange();
  EXPECT_FLOAT_EQ(r.edgeColor, 0);
  EXPECT_FLOAT_EQ(r.designColor_x, 1);

  modes.renderingButtonPressed();  // to night design
  EXPECT_FALSE(modes.changeRunning());
  EXPECT_EQ(actions.back(), platform::tr("design") + " " + platform::tr("night"));
  EXPECT_FLOAT_EQ(r.edgeColor, 0.7f);
  EXPECT_FLOAT_EQ(r.designColor_x, 0.25f);
  EXPECT_FLOAT_EQ(r.fogIntensity, 0);
  EXPECT_FLOAT_EQ(r.sky_lum, -100);
  EXPECT_FLOAT_EQ(r.star_color_alpha, 1);
  EXPECT_EQ(modes.labelTextColour, 1.0f);  // white labels on the dark model

  modes.renderingButtonPressed();  // back to real through the white variant
  EXPECT_EQ(actions.back(), platform::tr("real"));
  EXPECT_TRUE(modes.changeRunning());
  runChange();
  EXPECT_EQ(modes.displayMode, 0.0f);
  EXPECT_FLOAT_EQ(r.edgeColor, 0);
  EXPECT_FLOAT_EQ(r.designColor_x, 1);
  EXPECT_FLOAT_EQ(r.light_lum, 0.6f);
}

TEST_F(ModesFixture, FastModeSwapsBetweenTheTwoDesigns) {
  modes.fastMode = true;
  modes.applyStartMode(0);
  EXPECT_EQ(modes.displayMode, 1.0f);
  modes.renderingButtonPressed();
  EXPECT_EQ(actions.back(), platform::tr("design") + " " + platform::tr("night"));
  modes.renderingButtonPressed();
  EXPECT_EQ(actions.back(), platform::tr("design"));
  EXPECT_EQ(modes.displayMode, 1.0f);
  EXPECT_FALSE(modes.changeRunning());
}

TEST_F(ModesFixture, StartModeTwoIsNightDesign) {
  modes.applyStartMode(2);
  EXPECT_EQ(modes.displayMode, 1.0f);
  EXPECT_FLOAT_EQ(r.edgeColor, 0.7f);
  EXPECT_FLOAT_EQ(r.designColor_x, 0.25f);
  EXPECT_FALSE(modes.changeRunning());
}

TEST_F(ModesFixture, LabelColoursFollowTheScene) {
  struct Row {
    bool summer;
    float luminosity;
    float text;
  };
  for (const Row& row : {Row{true, 0.8f, 1}, Row{false, 0.8f, 0}, Row{false, 0.3f, 1}}) {
    modes.summerTexture = row.summer;
    modes.light.luminosity = row.luminosity;
    modes.changeAllUILight();
    EXPECT_EQ(modes.labelTextColour, row.text);
    EXPECT_EQ(modes.labelShadowColour, 1 - row.text);
  }
  modes.displayMode = modes.newDisplayMode = 1;
  modes.setGlRenderValues();  // white design
  EXPECT_EQ(modes.labelTextColour, 0.0f);
}

TEST_F(ModesFixture, HandleTexts) {
  EXPECT_EQ(RenderModes::timeText(9, 5), "09h05");
  EXPECT_EQ(RenderModes::timeText(13, 30), "13h30");
  EXPECT_EQ(modes.setLightingLabel(0, 0), "00h00");
  r.minY = 400;
  r.maxY = 2400;
  modes.fogAltitude = 0.25f;
  EXPECT_EQ(modes.setFogLabel(), platform::tr("fog") + " 900 m");
  EXPECT_FLOAT_EQ(r.fogAltitude, 900);
  modes.disableGesture = true;
  EXPECT_EQ(modes.setLightingLabel(12, 0), "");
  EXPECT_EQ(modes.switchTimelapseFog(), "pan3Handle.png");
  EXPECT_FLOAT_EQ(modes.handleCentreY(100, 400), 100 + 0.75f * 400);
  EXPECT_EQ(modes.switchTimelapseFog(), "pan2Handle.png");
}

TEST_F(ModesFixture, StarVisibilitySwitch) {
  modes.showHideStarsTargetButtonPressed(2);  // not a star kind: nothing
  EXPECT_TRUE(actions.empty());
  modes.showHideStarsTargetButtonPressed(4);
  EXPECT_EQ(actions.back(), platform::tr("star visible"));
  EXPECT_FLOAT_EQ(r.constellation_alpha, 0.6f);
  modes.showHideStarsTargetButtonPressed(4);
  EXPECT_EQ(actions.back(), platform::tr("star hide"));
  EXPECT_FLOAT_EQ(r.constellation_alpha, 0);
}

}  // namespace
