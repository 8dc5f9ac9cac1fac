#include <gtest/gtest.h>

#include "platform/CivilTime.h"

using namespace platform;

TEST(CivilTime, SummerTimeBoundsOfKnownYears) {
  // Last Sundays of March and October at 01:00 UTC.
  EXPECT_EQ(utcFromInstant(summerTimeStart(2026)), (CivilDateTime{2026, 3, 29, 1, 0, 0}));
  EXPECT_EQ(utcFromInstant(summerTimeEnd(2026)), (CivilDateTime{2026, 10, 25, 1, 0, 0}));
  EXPECT_EQ(utcFromInstant(summerTimeStart(2024)), (CivilDateTime{2024, 3, 31, 1, 0, 0}));
}

TEST(CivilTime, ConversionsAroundTheChanges) {
  struct Case {
    CivilDateTime utc, civil;
  } cases[] = {
      {{2026, 1, 15, 11, 0, 0}, {2026, 1, 15, 12, 0, 0}},   // winter: UTC+1
      {{2026, 7, 1, 10, 0, 0}, {2026, 7, 1, 12, 0, 0}},     // summer: UTC+2
      {{2026, 3, 29, 0, 59, 0}, {2026, 3, 29, 1, 59, 0}},   // just before the change
      {{2026, 3, 29, 1, 0, 0}, {2026, 3, 29, 3, 0, 0}},     // 02:00 jumps to 03:00
      {{2026, 12, 31, 23, 30, 0}, {2027, 1, 1, 0, 30, 0}},  // new year in Switzerland first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(swissCivilFromInstant(instantFromUtc(c.utc)), c.civil);
    EXPECT_EQ(instantFromSwissCivil(c.civil), instantFromUtc(c.utc));
  }
}

TEST(CivilTime, ParsesDatesAndRejectsImpossibleOnes) {
  EXPECT_EQ(parseCivilDateTime("2026-07-01T12:00"), (CivilDateTime{2026, 7, 1, 12, 0, 0}));
  EXPECT_EQ(parseCivilDateTime("2026-07-01 08:05:30"), (CivilDateTime{2026, 7, 1, 8, 5, 30}));
  EXPECT_EQ(parseCivilDateTime("2024-02-29"), (CivilDateTime{2024, 2, 29, 0, 0, 0}));
  for (const char* bad :
       {"", "2026-02-29", "2026-13-01", "2026-07-01T25:00", "yesterday", "2026-07-01T12:00Z", "2026-7-1", "-"})
    EXPECT_FALSE(parseCivilDateTime(bad)) << bad;
  EXPECT_EQ(weekday(2026, 12, 13), 0);  // a Sunday
}
