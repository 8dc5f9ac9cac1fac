#include <gtest/gtest.h>

#include <cmath>

#include "astro/PlanetsPositions.h"
#include "astro/StarCatalog.h"

namespace {

using astro::PlanetsPositions;

TEST(PlanetsPositions, EightRecordsInOrderWithZeroDistance) {
  auto records = PlanetsPositions::computeWithDay(13, 12, 2026, 20, 0, 0);
  const char* names[] = {"MERCURY", "VENUS", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUNE", "PLUTO"};
  ASSERT_EQ(records.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    auto star = astro::parseStarLine(records[i]);
    EXPECT_EQ(star.name, names[i]);
    EXPECT_EQ(records[i].substr(records[i].rfind('\t')), "\t0") << records[i];
    EXPECT_GE(star.raHours, 0);
    EXPECT_LT(star.raHours, 24);
    EXPECT_LT(star.raMinutes, 60);
    EXPECT_LT(std::fabs(star.decDegrees), 90);
    EXPECT_LT(star.decMinutes, 60);
  }
}

TEST(PlanetsPositions, VenusAgainstThePublishedPlace) {
  // Astronomical Algorithms, examples 32.a and 33.a: Venus on 1992 December 20 at 0h:
  // α 316.17291°, δ −18.88801°, distance 0.910947 AU, radius vector 0.724603 AU.
  auto venus = PlanetsPositions::places(20, 12, 1992, 0, 0, 0)[1];
  EXPECT_NEAR((venus.rightAscension - 316.17291) * std::cos(18.888 * M_PI / 180), 0, 0.02);
  EXPECT_NEAR(venus.declination, -18.88801, 0.02);
  EXPECT_NEAR(venus.distance, 0.910947, 0.0005);
  EXPECT_NEAR(venus.heliocentricDistance, 0.724603, 0.0001);
  EXPECT_EQ(PlanetsPositions::computeWithDay(20, 12, 1992, 0, 0, 0)[1], "VENUS\t21\t4\t-18\t53\t-4.10\t0");
}

TEST(PlanetsPositions, OuterPlanetsAgainstPublishedPlaces) {
  // Apparent places on 2000 January 1 at 0h from a full (VSOP87-based) ephemeris, to 0.1 minute of
  // time and 1 arc minute: Jupiter α 1h35.4m δ +8°35′, Saturn α 2h35.1m δ +12°37′. The method is
  // good to an arc minute or two.
  auto list = PlanetsPositions::places(1, 1, 2000, 0, 0, 0);
  struct Row {
    int index;
    double ra, dec;
  } rows[] = {{3, 15 * (1 + 35.4 / 60), 8 + 35.0 / 60}, {4, 15 * (2 + 35.1 / 60), 12 + 37.0 / 60}};
  for (const auto& r : rows) {
    EXPECT_NEAR((list[r.index].rightAscension - r.ra) * std::cos(r.dec * M_PI / 180), 0, 0.04) << r.index;
    EXPECT_NEAR(list[r.index].declination, r.dec, 0.04) << r.index;
  }
}

TEST(PlanetsPositions, MinusZeroDeclinationSurvivesTheRecord) {
  astro::PlanetPlace place;
  place.rightAscension = 15 * 3.5;
  place.declination = -0.5;
  place.magnitude = -4.46;
  place.distance = 0.7;
  auto record = PlanetsPositions::formatRecord("VENUS", place);
  EXPECT_EQ(record, "VENUS\t3\t30\t-0\t30\t-4.46\t0");
  auto star = astro::parseStarLine(record);
  EXPECT_TRUE(std::signbit(star.decDegrees));
  EXPECT_FLOAT_EQ(star.decMinutes, 30);
  EXPECT_FLOAT_EQ(star.magnitude, -4.4f);  // the reader keeps four characters
}

TEST(PlanetsPositions, VenusNearGreatestBrilliancy) {
  // Greatest brilliancy of 2023 July 10: about magnitude −4.7; the formula rounds up to 0.1.
  auto venus = PlanetsPositions::places(10, 7, 2023, 0, 0, 0)[1];
  EXPECT_LE(venus.magnitude, -4.3);
  EXPECT_GE(venus.magnitude, -4.8);
  EXPECT_NEAR(venus.magnitude * 10, std::round(venus.magnitude * 10), 1e-9);
}

TEST(PlanetsPositions, JulianDayTable) {
  struct Row {
    int d, m, y, h, mi;
    double jd;
  } rows[] = {
      {1, 1, 2000, 12, 0, 2451545.0},  {4, 10, 1957, 19, 26, 2436116.30972},  // example 7.a: 1957 October 4.81
      {15, 10, 1582, 0, 0, 2299160.5},                                        // first Gregorian day
      {4, 10, 1582, 0, 0, 2299159.5},                                         // last Julian day
      {1, 1, 1900, 12, 0, 2415021.0},
  };
  for (const auto& r : rows) EXPECT_NEAR(PlanetsPositions::julianDay(r.d, r.m, r.y, r.h, r.mi, 0), r.jd, 1e-4);
  EXPECT_DOUBLE_EQ(PlanetsPositions::tronque(-2.7), -2);
  EXPECT_NEAR(PlanetsPositions::mod2pi(-0.5), 2 * M_PI - 0.5, 1e-12);
}

TEST(PlanetsPositions, FromTwentyTwentyOneTheTimeArgumentGainsDeltaT) {
  // ΔT of 2021 is about 80 s: the fast-moving Moon is not here, but Mercury moves ~4°/day,
  // so 80 s shift it by ~0.004°; before 2021 no shift. Compare both sides of New Year 2021.
  auto before = PlanetsPositions::places(31, 12, 2020, 23, 59, 59)[0];
  auto after = PlanetsPositions::places(1, 1, 2021, 0, 0, 0)[0];
  auto later = PlanetsPositions::places(1, 1, 2021, 0, 1, 20)[0];
  // One second apart on the clock, but ~80 s apart in the computation: the step across New Year
  // is much larger than one second's motion and close to 80 s of it.
  double step = after.rightAscension - before.rightAscension;
  double eighty = later.rightAscension - after.rightAscension;
  EXPECT_NEAR(step, eighty, std::fabs(eighty) * 0.1);
}

}  // namespace
