#include <gtest/gtest.h>

#include <cmath>

#include "astro/Illumination.h"
#include "astro/MoonPhase.h"
#include "platform/Localization.h"
#include "tests/astro/AstroFixture.h"

namespace {

using astro::Illumination;

TEST(MoonPosition, AbridgedTheoryAgainstThePublishedPlace) {
  // Astronomical Algorithms, example 47.a: 1992 April 12, 0h: α 134.688470°, δ 13.768368°,
  // distance 368409.7 km. The abridged theory keeps the largest terms only: a few tenths of a degree.
  auto q = Illumination::moonEquatorial(Illumination::day2000(1992, 4, 12, 0));
  EXPECT_NEAR((q.rightAscension - 134.688470) * std::cos(13.77 * M_PI / 180), 0, 0.3);
  EXPECT_NEAR(q.declination, 13.768368, 0.3);
  EXPECT_NEAR(q.distance, 368409.7, 1500);
}

TEST(MoonPosition, DistanceFactorAboveOneNearApogeeBelowNearPerigee) {
  astrotest::ManagerScope scope;
  Illumination moon([](float, float, float, float, float, float) { return 1.0f; });
  // Apogee of 1988 October 7 (406 000 km), perigee-side place of 1992 April 12 (368 410 km).
  auto far = moon.getMoonPositionSizeAndPhase(platform::instantFromUtc({1988, 10, 7, 20, 30, 0}), 46.5, 7.5);
  auto near = moon.getMoonPositionSizeAndPhase(platform::instantFromUtc({1992, 4, 12, 0, 0, 0}), 46.5, 7.5);
  EXPECT_GT(far[3], 1.04f);
  EXPECT_LT(near[3], 0.97f);
  for (auto r : {far, near}) {
    EXPECT_GE(r[0], -90);
    EXPECT_LE(r[0], 90);
    EXPECT_GE(r[1], 0);
    EXPECT_LE(r[1], 360);
  }
}

TEST(MoonPosition, DeclinationIsCutTowardZeroToArcMinutes) {
  EXPECT_NEAR(Illumination::truncateToArcMinutes(-20.9), -(20 + 54.0 / 60), 1e-9);
  EXPECT_NEAR(Illumination::truncateToArcMinutes(-20.91), -(20 + 54.0 / 60), 1e-9);
  EXPECT_NEAR(Illumination::truncateToArcMinutes(13.7689), 13 + 46.0 / 60, 1e-9);
  EXPECT_NEAR(Illumination::truncateToArcMinutes(-0.5), -0.5, 1e-9);
}

TEST(MoonAge, KnownNewAndFullMoons) {
  struct Row {
    int y, m, d;
    const char* phase;
  } rows[] = {
      {2024, 1, 11, "new moon"},   // new moon 11 January 2024 (January counts in the previous year)
      {2024, 1, 25, "full moon"},  // full moon 25 January 2024
      {2024, 2, 24, "full moon"},  // full moon 24 February 2024
      {2026, 3, 19, "new moon"},  {2026, 7, 29, "full moon"}, {2000, 1, 6, "new moon"},  // the reference new moon
  };
  for (const auto& r : rows) {
    double age = Illumination::moonAge(r.y, r.m, r.d);
    EXPECT_GE(age, 0);
    EXPECT_LT(age, 29.53);
    EXPECT_STREQ(astro::moonPhaseKey(static_cast<float>(age)), r.phase) << r.y << "-" << r.m << "-" << r.d;
  }
  // One day later is one day older.
  EXPECT_NEAR(Illumination::moonAge(2026, 7, 20) - Illumination::moonAge(2026, 7, 19), 29.53 / 29.530588853, 1e-6);
}

TEST(MoonPhase, NamesAndPictures) {
  struct Row {
    float age;
    const char* key;
    int picture;
  } rows[] = {
      {0.0f, "new moon", 49},       {1.8f, "new moon", 55},   {1.9f, "waxing crescent", 55},
      {7.38f, "first quarter", 74}, {14.7f, "full moon", 98}, {14.77f, "full moon", 0},
      {22.1f, "last quarter", 24},  {27.7f, "new moon", 43},  {29.5f, "new moon", 49},
  };
  for (const auto& r : rows) {
    EXPECT_STREQ(astro::moonPhaseKey(r.age), r.key) << r.age;
    EXPECT_EQ(astro::moonImageIndex(r.age), r.picture) << r.age;
  }
  EXPECT_EQ(astro::moonImageName(7.38f), "moon74.png");
  EXPECT_EQ(astro::moonImageIndex(-3.0f), 49);  // clamped
  EXPECT_EQ(astro::moonImageIndex(40.0f), 49);
}

TEST(MoonPhase, TextShowsTheAgeOutOfThirty) {
  platform::Localization::shared().setLanguage("en");
  EXPECT_EQ(astro::getMoonPhaseText(14.8f), platform::tr("full moon") + " (15/30)");
  EXPECT_EQ(astro::getMoonPhaseText(0.2f), platform::tr("new moon") + " (0/30)");
  platform::Localization::shared().setLanguage("de");
  EXPECT_EQ(astro::getMoonPhaseText(29.0f), platform::tr("new moon") + " (29/30)");
}

TEST(DegreeHelpers, Table) {
  EXPECT_DOUBLE_EQ(Illumination::normalize(1.5), 0.5);
  EXPECT_DOUBLE_EQ(Illumination::normalize(-0.25), 0.75);
  EXPECT_DOUBLE_EQ(Illumination::ipart(-2.7), -2);
  EXPECT_NEAR(Illumination::range(-30), 330, 1e-9);
  EXPECT_NEAR(Illumination::range(725), 5, 1e-9);
  EXPECT_NEAR(Illumination::dsin(30), 0.5, 1e-12);
  EXPECT_NEAR(Illumination::dasin(0.5), 30, 1e-12);
  struct Row {
    double y, x, angle;
  } rows[] = {{0, 0, 0}, {1, 1, 45}, {1, -1, 135}, {-1, -1, 225}, {-1, 1, 315}, {0, -1, 180}};
  for (const auto& r : rows) EXPECT_NEAR(Illumination::datan2(r.y, r.x), r.angle, 1e-9) << r.y << "," << r.x;
  // J2000.0 is day 0; dates before the Gregorian reform have no correction.
  EXPECT_DOUBLE_EQ(Illumination::day2000(2000, 1, 1, 12), 0.0);
  EXPECT_DOUBLE_EQ(Illumination::day2000(2000, 1, 2, 12), 1.0);
  EXPECT_DOUBLE_EQ(Illumination::day2000(1582, 10, 4, 12) - Illumination::day2000(1582, 10, 3, 12), 1.0);
}

}  // namespace
