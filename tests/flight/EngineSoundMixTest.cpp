#include <gtest/gtest.h>

#include "flight/EngineSoundMix.h"

namespace {

struct Case {
  const char* what;
  float distance, throttle, boost, attenuation;
  float gaz, gazPostComb, near, far, boostGain;  // expected gains; −1: only "greater than 0"
};

TEST(EngineSoundMix, LoopGainsForDistanceThrottleBoostAndView) {
  const Case cases[] = {
      {"at the camera, idle", 0, 0, 0, 1, 0.105f, 0, 0, 0, 0},
      {"at the camera, full throttle", 0, 1, 0, 1, 0, 0.45f, 1.5f, 0, 0},
      {"cockpit, full throttle", 0, 1, 0, 0.4f, -1, 0, 0.24f, 0, 0},
      {"full boost at the camera", 0, 0.3f, 1, 1, -1, 0, -1, 0, 0.75f},
      {"30 km away", 30000, 1, 1, 1, 0, 0, 0, 1, 0},
      {"45 km away", 45000, 1, 1, 1, 0, 0, 0, 1.5f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    flight::EngineSoundMix mix;
    auto m = mix.update(100, false, c.distance, c.throttle, c.boost, c.attenuation);
    auto check = [](float actual, float expected) {
      if (expected < 0)
        EXPECT_GT(actual, 0);
      else
        EXPECT_NEAR(actual, expected, 1e-5);
    };
    check(m.gaz.gain, c.gaz);
    check(m.gazPostComb.gain, c.gazPostComb);
    check(m.near.gain, c.near);
    check(m.far.gain, c.far);
    check(m.boost.gain, c.boostGain);
  }
}

TEST(EngineSoundMix, GainFallsWithDistanceToAboutAThirdAtOneKilometre) {
  flight::EngineSoundMix mix;
  mix.update(0, false, 1000, 1, 0, 1);
  EXPECT_NEAR(mix.gain / 1.5f, 0.36f, 0.01f);
  mix.update(0, false, 3000, 1, 0, 1);
  EXPECT_NEAR(mix.gain / 1.5f, 0.042f, 0.002f);
}

TEST(EngineSoundMix, PitchRisesForAnApproachingPlaneAndFallsForARecedingOne) {
  struct P {
    bool approaching;
    float limit;
  } cases[] = {{true, 340.0f / 306.0f}, {false, 340.0f / 374.0f}};
  for (const auto& c : cases) {
    flight::EngineSoundMix mix;
    auto first = mix.update(340, c.approaching, 0, 0, 0, 1);
    EXPECT_LT(first.near.pitch, 0.5f);  // eased in from 0
    for (int i = 0; i < 100; ++i) mix.update(340, c.approaching, 0, 0, 0, 1);
    EXPECT_NEAR(mix.freq, c.limit, 1e-4) << c.approaching;
  }
}

}  // namespace
