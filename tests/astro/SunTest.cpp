#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "astro/DayLight.h"
#include "astro/Illumination.h"
#include "astro/ReliefSunTest.h"
#include "terrain/TerrainQueries.h"
#include "tests/astro/AstroFixture.h"

namespace {

using astro::Illumination;

// A relief test that sees the sun whenever it is above the astronomical horizon.
float openHorizon(float, float, float incA, float, float, float) { return incA > 0 ? 1.0f : 0.0f; }

TEST(SunPosition, NoonElevationMatchesThePublishedDeclination) {
  // Astronomical Algorithms, example 25.a: 1992 October 13, 0h: declination −7.78507°. At a longitude
  // where that instant is local noon, the highest elevation is 90° − (φ − δ).
  astrotest::ManagerScope scope;
  scope.setDate(1992, 10, 13);
  Illumination sun(openHorizon);
  float best = -90, bestAzimuth = 0;
  for (int minute = 0; minute < 60; ++minute) {
    auto p = sun.getSunLight(platform::instantFromUtc({1992, 10, 13, 0, minute, 0}), 45.0f, 176.6f);
    if (p[0] > best) best = p[0], bestAzimuth = p[1];
  }
  EXPECT_NEAR(best, 90.0 - (45.0 + 7.78507), 0.03);
  EXPECT_NEAR(bestAzimuth, 180.0, 1.0);
}

// The civil clock is two hours ahead of universal time in summer and one in winter: civil 14:30
// on 1 July and 13:30 on 15 January are 12:30 universal time.
TEST(SunPosition, ACivilTimeIsTheMomentItNamesInSummerAndInWinter) {
  Illumination sun(openHorizon);
  const struct {
    platform::CivilDateTime civil, utc;
  } cases[] = {{{2026, 7, 1, 14, 30, 0}, {2026, 7, 1, 12, 30, 0}},
               {{2026, 1, 15, 13, 30, 0}, {2026, 1, 15, 12, 30, 0}}};
  for (const auto& c : cases) {
    const auto civil = sun.getSunLight(platform::instantFromSwissCivil(c.civil), 46.5f, 7.5f);
    const auto utc = sun.getSunLight(platform::instantFromUtc(c.utc), 46.5f, 7.5f);
    EXPECT_FLOAT_EQ(civil[0], utc[0]) << c.civil.month;
    EXPECT_FLOAT_EQ(civil[1], utc[1]) << c.civil.month;
  }
}

TEST(SunPosition, AzimuthRunsClockwiseFromNorthThroughTheDay) {
  astrotest::ManagerScope scope;
  scope.setDate(2026, 3, 20);
  Illumination sun(openHorizon);
  auto at = [&sun](int hour, int minute) {
    return sun.getSunLight(platform::instantFromSwissCivil({2026, 3, 20, hour, minute, 0}), 46.5f, 7.5f);
  };
  auto morning = at(8, 0), noon = at(12, 30), evening = at(17, 0), night = at(0, 30);
  EXPECT_GT(morning[1], 90);
  EXPECT_LT(morning[1], 135);
  EXPECT_NEAR(noon[1], 180, 5);
  EXPECT_GT(evening[1], 225);
  EXPECT_LT(evening[1], 270);
  EXPECT_LT(night[0], -30);
  for (auto p : {morning, noon, evening, night}) {
    EXPECT_GE(p[1], 0);
    EXPECT_LT(p[1], 360);
  }
}

TEST(SunPosition, DaySamplesAreTenMinutesApartInRadians) {
  astrotest::ManagerScope scope;
  scope.setDate(2026, 6, 21);
  Illumination sun(openHorizon);
  sun.findAllDaySunPosition(platform::instantFromSwissCivil({2026, 6, 21, 15, 0, 0}), 46.5f, 7.5f);
  // Sample 45 is 07:30 of the civil day.
  auto p = sun.getSunLight(platform::instantFromSwissCivil({2026, 6, 21, 7, 30, 0}), 46.5f, 7.5f);
  EXPECT_NEAR(sun.daySunElevation[45], (p[0] + 90) * M_PI / 180, 1e-5);
  EXPECT_NEAR(sun.daySunAzimut[45], p[1] * M_PI / 180, 1e-5);
}

TEST(SunPosition, DayNumberRollsOverPastTheEndOfTheMonth) {
  // The year curve samples 30 days in every month: 29 and 30 February are days of March.
  EXPECT_EQ(astro::julianDayNumber(2024, 2, 30), astro::julianDayNumber(2024, 3, 1));
  EXPECT_EQ(astro::julianDayNumber(2023, 2, 29), astro::julianDayNumber(2023, 3, 1));
  EXPECT_EQ(astro::julianDayNumber(2024, 2, 29) + 1, astro::julianDayNumber(2024, 3, 1));
  EXPECT_EQ(astro::julianDayNumber(2000, 1, 1), 2451545);
}

// ---- summer time --------------------------------------------------------------------------------

TEST(SummerTime, LimitsAreTheLastSundaysAtThreeUniversalTime) {
  astrotest::ManagerScope scope;
  auto& m = scope.manager();
  const platform::Instant start = platform::instantFromUtc({2026, 3, 29, 3, 0, 0});
  const platform::Instant end = platform::instantFromUtc({2026, 10, 25, 3, 0, 0});
  EXPECT_EQ(m.getSummerTime(1, platform::instantFromUtc({2026, 7, 1, 0, 0, 0})), start);
  EXPECT_EQ(m.getSummerTime(0, platform::instantFromUtc({2026, 7, 1, 0, 0, 0})), end);
  struct Row {
    platform::Instant t;
    bool summer;
  } rows[] = {
      {start - 61, false}, {start, false}, {start + 1, true}, {end - 1, true}, {end, false}, {end + 1, false},
  };
  for (const auto& r : rows) {
    m.checkDate(r.t);
    EXPECT_EQ(m.summerDay, r.summer) << r.t - start;
  }
}

// ---- day figures --------------------------------------------------------------------------------

TEST(DayLightFigures, UpDownAndTotalTexts) {
  struct Row {
    int first, last;  // sunny samples first … last, or none when first < 0
    const char *up, *down, *total;
  } rows[] = {
      {45, 101, "7:30", "16:50", "9:30"},  // 57 samples
      {-1, -1, "-", "-", "0:00"},
      {0, 0, "0:00", "0:00", "0:10"},  // a last sunny sample at index 0 reads as 0:00
      {0, 143, "0:00", "23:50", "24:00"},
      {71, 71, "11:50", "11:50", "0:10"},
  };
  for (const auto& r : rows) {
    std::vector<float> curve(astro::kDaySamples, 0.0f);
    for (int k = r.first; r.first >= 0 && k <= r.last; ++k) curve[k] = 1.0f;
    auto f = astro::dayLightFigures(curve);
    EXPECT_EQ(f.sunUpTime, r.up) << r.first;
    EXPECT_EQ(f.sunDownTime, r.down) << r.first;
    EXPECT_EQ(f.sunTotalTime, r.total) << r.first;
  }
  std::vector<float> curve(astro::kDaySamples, 0.0f);
  std::fill(curve.begin() + 45, curve.begin() + 102, 1.0f);
  EXPECT_EQ(astro::dayLightFigures(curve).sunStats(), "7:30 / 16:50 / 9:30");
}

// ---- day and year curves over the relief ----------------------------------------------------------

struct Relief {
  const char* name;
  std::function<double(unsigned, unsigned)> metres;
};

// 200 × 200 pixels of 1000 m ground; the tested point is (100, 100).
astro::DayLightFigures dayAt(const Relief& relief, int month, int day) {
  astrotest::ManagerScope scope;
  scope.setDate(2026, month, day);
  astrotest::ReliefField field(200, 200, relief.metres);
  Illumination sun(*field.map);
  auto [lat, lon] = field.latLong(100, 100);
  return astro::dayLightFigures(
      sun.findSunIlluminationAllDay(platform::instantFromSwissCivil({2026, month, day, 12, 0, 0}), lat, lon));
}

TEST(SunIlluminationAllDay, ReliefDecidesSunUpAndDown) {
  Relief flat{"flat", [](unsigned, unsigned) { return 1000.0; }};
  Relief eastWall{"wall 2000 m high 20 px east", [](unsigned x, unsigned) { return x == 120 ? 3000.0 : 1000.0; }};
  Relief pit{"pit", [](unsigned x, unsigned y) { return (x > 95 && x < 105 && y > 95 && y < 105) ? 500.0 : 4500.0; }};
  // Equinox, standard time: the open horizon gives about twelve hours.
  auto open = dayAt(flat, 3, 20);
  EXPECT_GE(open.sunnySamples, 70);
  EXPECT_LE(open.sunnySamples, 76);
  EXPECT_EQ(open.upSample / 6, 6);     // 6:xx
  EXPECT_EQ(open.downSample / 6, 18);  // 18:xx

  // The wall hides the sun until it stands high enough in the south-east, hours after sunrise;
  // the afternoon is as on open ground.
  auto walled = dayAt(eastWall, 3, 20);
  EXPECT_GE(walled.upSample, open.upSample + 6 * 4);
  EXPECT_LT(walled.upSample, 6 * 13);
  EXPECT_EQ(walled.downSample, open.downSample);

  // The pit never sees the sun.
  auto hidden = dayAt(pit, 3, 20);
  EXPECT_EQ(hidden.sunnySamples, 0);
  EXPECT_EQ(hidden.sunUpTime, "-");
  EXPECT_EQ(hidden.sunDownTime, "-");
  EXPECT_EQ(hidden.sunTotalTime, "0:00");
}

TEST(SunIlluminationAllYear, MonthlyHoursFollowTheSeasons) {
  astrotest::ManagerScope scope;
  scope.setDate(2024, 5, 5);  // a leap year: February still has 30 sampled days
  Illumination sun(openHorizon);
  auto year = sun.findSunIlluminationAllYear(2024, 46.5f, 7.5f);
  ASSERT_EQ(year.size(), 13u);
  EXPECT_GT(year[5], 15.0f);  // June
  EXPECT_LT(year[11], 9.0f);  // December
  EXPECT_NEAR(year[2], 12.0f, 0.6f);
  EXPECT_NEAR(year[12], std::accumulate(year.begin(), year.begin() + 12, 0.0f) / 12, 1e-4);
}

}  // namespace

// The day curve's relief test stops early once the line toward the sun is above the highest
// ground; its answers must be those of the terrain queries' full march.
TEST(ReliefSunTest, AnswersAsTheFullMarch) {
  astrotest::ManagerScope scope;
  auto metres = [](unsigned x, unsigned y) {
    return 1500 + 900 * std::sin(x / 17.0) * std::cos(y / 13.0) + (x == 150 ? 1200 : 0);
  };
  astrotest::ReliefField field(300, 260, metres);
  astro::ReliefSunTest fast(*field.map);
  terrain::TerrainQueries full(*field.map);
  double top = 0;
  for (unsigned y = 0; y < 260; ++y)
    for (unsigned x = 0; x < 300; ++x) top = std::max(top, metres(x, y));
  EXPECT_NEAR(fast.highestGround(), top, 0.1);
  int compared = 0, lit = 0;
  for (unsigned px = 20; px < 300; px += 37) {
    for (unsigned py = 15; py < 260; py += 41) {
      auto [lat, lon] = field.latLong(static_cast<float>(px), static_cast<float>(py));
      for (int a = 0; a < 360; a += 15) {
        for (float elevation : {-2.0f, 0.5f, 3.0f, 10.0f, 25.0f, 60.0f}) {
          const float el = elevation * static_cast<float>(M_PI) / 180, az = a * static_cast<float>(M_PI) / 180;
          const float east = std::cos(el) * std::sin(az), north = std::cos(el) * std::cos(az);
          float dx, dy, rise;
          if (std::fabs(east) > std::fabs(north)) {
            dx = east < 0 ? -1.0f : 1.0f, dy = -north / std::fabs(east), rise = 37.7f * std::sin(el) / std::fabs(east);
          } else {
            dx = east / std::fabs(north), dy = north > 0 ? -1.0f : 1.0f, rise = 37.7f * std::sin(el) / std::fabs(north);
          }
          const float expected = full.computeSunVisibility(dx, dy, rise, rise, lat, lon);
          ASSERT_EQ(fast(dx, dy, rise, rise, lat, lon), expected)
              << px << "," << py << " az " << a << " el " << elevation;
          ++compared;
          lit += expected == 1.0f;
        }
      }
    }
  }
  // Both answers occur often enough for the comparison to mean something.
  EXPECT_GT(lit, compared / 5);
  EXPECT_LT(lit, compared * 4 / 5);
}
