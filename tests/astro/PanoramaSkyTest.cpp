#include <gtest/gtest.h>

#include <fstream>

#include "astro/MoonPhase.h"
#include "astro/PanoramaSky.h"
#include "tests/astro/AstroFixture.h"

namespace {

float openHorizon(float, float, float incA, float, float, float) { return incA > 0 ? 1.0f : 0.0f; }

class PanoramaSkyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope_.setDate(2026, 12, 13, 20, 15);
    const auto& dir = scope_.folder();
    std::ofstream(dir / "starCoord.txt") << "Vega\t18\t36\t38\t47\t0.03\t25\n";
    std::ofstream(dir / "linkedStarMesh.txt") << "18\t36\t38\t47\t0\n";
    std::ofstream(dir / "constellationImage.txt") << "18\t36\t38\t47\t0.1\t0.2\n";
    illumination_ = std::make_unique<astro::Illumination>(openHorizon);
    const auto& m = scope_.manager();
    sky_ = std::make_unique<astro::PanoramaSky>(
        *illumination_, astro::PanoramaSky::Settings{m.visibilityDistance, m.qualityResolution, m.isPlaneGameMode()},
        astro::StarField::Files{(dir / "starCoord.txt").string(), (dir / "linkedStarMesh.txt").string(),
                                (dir / "constellationImage.txt").string()});
    sky_->setObserver(46.5f, 7.5f, 1500);
    sky_->setTime(platform::instantFromSwissCivil({2026, 12, 13, 20, 15, 0}));
  }
  astrotest::ManagerScope scope_;
  std::unique_ptr<astro::Illumination> illumination_;
  std::unique_ptr<astro::PanoramaSky> sky_;
};

TEST_F(PanoramaSkyTest, LoadingCallKeepsTheTimeAndSetsTheMoonAgeOnly) {
  EXPECT_FALSE(sky_->getSunLight(-1));
  EXPECT_EQ(sky_->hour, 20);
  EXPECT_EQ(sky_->minute, 15);
  EXPECT_FLOAT_EQ(sky_->lighting, (20 * 60 + 15) / 1440.0f);
  EXPECT_EQ(sky_->sky.starSize, 0);    // the renderer is not touched and the sky not rebuilt
  EXPECT_LT(sky_->sunElevation, -20);  // a December night
  EXPECT_FLOAT_EQ(sky_->star_alpha, 2.0f);
  const float age = static_cast<float>(astro::Illumination::moonAge(2026, 12, 13));
  EXPECT_FLOAT_EQ(sky_->moonPhase, age);
  EXPECT_EQ(sky_->moonImage, astro::moonImageName(age));
  EXPECT_EQ(sky_->moonPhaseInfo, astro::getMoonPhaseText(age));
  ASSERT_EQ(sky_->moonVertices.size(), 4u);
  EXPECT_FLOAT_EQ(sky_->moonVertices[3], 30.0f * scope_.manager().qualityResolution);
  EXPECT_NEAR(std::hypot(sky_->moonX, sky_->moonY, sky_->moonZ), sky_->skyRadius(), 1);
}

TEST_F(PanoramaSkyTest, TimeChangesRebuildTheSkyButNotTheMoonAge) {
  sky_->getSunLight(-1);
  sky_->moonPhase = 3.0f;  // marks the loading value
  EXPECT_TRUE(sky_->getSunLight(605.7f));
  EXPECT_EQ(sky_->hour, 10);
  EXPECT_EQ(sky_->minute, 5);
  EXPECT_FLOAT_EQ(sky_->moonPhase, 3.0f);
  EXPECT_EQ(sky_->sky.starSize, 1 + 8 + 2);
  EXPECT_GT(sky_->sunElevation, 0);
  // The sun sprite is the light position.
  const float* sun = &sky_->sky.starVertices[9 * 4];
  EXPECT_FLOAT_EQ(sun[0], sky_->lightX);
  EXPECT_FLOAT_EQ(sun[1], sky_->lightY);
  EXPECT_FLOAT_EQ(sun[2], sky_->lightZ);
  EXPECT_FLOAT_EQ(sky_->sky.orbY, 1550);

  EXPECT_TRUE(sky_->getSunLight(-2));
  EXPECT_EQ(sky_->hour, 20);
  EXPECT_EQ(sky_->minute, 15);
  EXPECT_FLOAT_EQ(sky_->lighting, (20 * 60 + 15) / 1440.0f);

  EXPECT_TRUE(sky_->resetTime(7, 45));
  EXPECT_EQ(sky_->init_hour, 7);
  EXPECT_EQ(sky_->hour, 7);
  EXPECT_EQ(sky_->minute, 45);
  EXPECT_FLOAT_EQ(sky_->lighting, (7 * 60 + 45) / 1440.0f);
}

TEST_F(PanoramaSkyTest, EndOfTheHandleIsMidnightOfTheNextDay) {
  sky_->getSunLight(1440);
  EXPECT_EQ(sky_->hour, 24);
  EXPECT_EQ(sky_->minute, 0);
  const float elevation = sky_->sunElevation, azimuth = sky_->sunAzimut;
  sky_->setTime(platform::instantFromSwissCivil({2026, 12, 14, 0, 0, 0}));
  sky_->getSunLight(0);
  EXPECT_NEAR(sky_->sunElevation, elevation, 1e-3);
  EXPECT_NEAR(sky_->sunAzimut, azimuth, 1e-3);
}

TEST_F(PanoramaSkyTest, AfternoonTintFromOnePm) {
  sky_->getSunLight(13 * 60 + 5);
  EXPECT_FLOAT_EQ(sky_->sunSetColorY, 0.79f);
  EXPECT_FLOAT_EQ(sky_->sunSetColorZ, 0.52f);
  sky_->getSunLight(12 * 60 + 59);
  EXPECT_FLOAT_EQ(sky_->sunSetColorY, 1.2f);
  EXPECT_FLOAT_EQ(sky_->sunSetColorZ, 0.78f);
}

TEST_F(PanoramaSkyTest, DayLightTextsAndStats) {
  sky_->computeIlluminationDay(46.5f, 7.5f);
  // 13 December at 46.5° N: about 8 h 40 min between sunrise and sunset over an open horizon.
  EXPECT_NEAR(sky_->dayLight.sunnySamples, 52, 2);
  EXPECT_EQ(sky_->sunStats, sky_->sunUpTime + " / " + sky_->sunDownTime + " / " + sky_->sunTotalTime);
  EXPECT_EQ(sky_->sunUpTime.substr(0, 2), "8:");
}

TEST_F(PanoramaSkyTest, TorchFocusRelativeToTheObserver) {
  // A point north-east of the observer, 200 m higher.
  sky_->computeTorchLight(1700, 46.51f, 7.51f, 1500, 30, -40);
  EXPECT_GT(sky_->lightFocusX, 700);
  EXPECT_LT(sky_->lightFocusZ, -1000);
  EXPECT_FLOAT_EQ(sky_->lightFocusY, 200);
  EXPECT_FLOAT_EQ(sky_->torchX, sky_->lightFocusX + 30);
  EXPECT_FLOAT_EQ(sky_->torchY, 8700);
  EXPECT_FLOAT_EQ(sky_->torchZ, sky_->lightFocusZ - 40);
  sky_->computeTorchLight(1000, 46.49f, 7.49f, 1500);
  EXPECT_LT(sky_->lightFocusX, 0);
  EXPECT_GT(sky_->lightFocusZ, 0);
}

}  // namespace
